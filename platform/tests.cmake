# The lazy-library test looks at the stubs of two of the platform's libraries.
if(QUARRIO_LAZY_LIBRARIES)
  target_compile_definitions(${name}_tests PRIVATE QUARRIO_LAZY_LIBRARIES=1)
endif()
