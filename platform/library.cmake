# System libraries of the platform layer beyond curl and threads (linked at the top level).
target_link_libraries(${name} PUBLIC OpenSSL::SSL OpenSSL::Crypto)
