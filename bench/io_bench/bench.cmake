# The reference implementations the io benchmarks measure against (OpenSSL's MD5).
find_package(OpenSSL REQUIRED)
target_link_libraries(${name} PRIVATE OpenSSL::Crypto)
