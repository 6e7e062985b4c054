# The engine benchmarks measure the package verification against OpenSSL's MD5.
find_package(OpenSSL REQUIRED)
target_link_libraries(${name} PRIVATE app_engine OpenSSL::Crypto)
