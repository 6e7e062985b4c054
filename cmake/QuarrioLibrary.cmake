# quarrio_library(<name> DIR <folder> [USES <lower library>])
#
# Sources are the folder's *.cpp files (not recursing into sub-folders that are libraries of
# their own); *_test.cpp files form the library's one GoogleTest program. A folder whose sources
# lie in sub-folders adds them in its library.cmake (and their tests in its tests.cmake); such a
# folder is a library even without files of its own. A library links the
# nearest library below it that exists, so every folder reaches all folders beneath it.
set(QUARRIO_LOWEST_EXISTING "" CACHE INTERNAL "")
set_property(GLOBAL PROPERTY QUARRIO_LAST_LIBRARY "")

function(quarrio_library name)
  cmake_parse_arguments(Q "" "DIR;USES" "" ${ARGN})
  file(GLOB all_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${Q_DIR}/*.cpp")
  set(sources "")
  set(tests "")
  foreach(f IN LISTS all_sources)
    if(f MATCHES "_test\\.cpp$")
      list(APPEND tests "${f}")
    else()
      list(APPEND sources "${f}")
    endif()
  endforeach()
  get_property(below GLOBAL PROPERTY QUARRIO_LAST_LIBRARY)
  if(NOT sources AND NOT EXISTS "${CMAKE_SOURCE_DIR}/${Q_DIR}/library.cmake")
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  if(below)
    target_link_libraries(${name} PUBLIC ${below})
  endif()
  set_property(GLOBAL PROPERTY QUARRIO_LAST_LIBRARY ${name})
  # Optional per-folder additions (system libraries, generated files).
  if(EXISTS "${CMAKE_SOURCE_DIR}/${Q_DIR}/library.cmake")
    include("${CMAKE_SOURCE_DIR}/${Q_DIR}/library.cmake")
  endif()
  if(QUARRIO_TESTS AND NOT QUARRIO_FUZZ AND (tests OR EXISTS "${CMAKE_SOURCE_DIR}/${Q_DIR}/tests.cmake"))
    add_executable(${name}_tests ${tests})
    # Tests may compare with OpenSSL (MD5, Blowfish, signatures); the program itself never does.
    target_link_libraries(${name}_tests PRIVATE ${name} GTest::gtest GTest::gmock GTest::gtest_main OpenSSL::Crypto)
    if(TARGET testsupport)
      target_link_libraries(${name}_tests PRIVATE testsupport)
    endif()
    target_compile_definitions(${name}_tests PRIVATE
      QUARRIO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QUARRIO_BINARY_DIR="${CMAKE_BINARY_DIR}")
    if(EXISTS "${CMAKE_SOURCE_DIR}/${Q_DIR}/tests.cmake")
      include("${CMAKE_SOURCE_DIR}/${Q_DIR}/tests.cmake")
    endif()
    quarrio_discover_suites(${name}_tests "${tests}")
  endif()
endfunction()

# quarrio_discover_tests(<program> [TEST_FILTER <filter>] [<property> <value>]...)
#
# One CTest entry per test case of the GoogleTest program (those the filter selects), found when
# ctest starts and run in the build folder, each with the properties given. A value may be a
# list ("A=unset:;B=unset:", "lock-a;lock-b"). gtest_discover_tests itself would pass each item
# of a list as a word of its own, so that the items after the first became property names and
# every property after the list took the wrong value: the properties are set instead by a file of
# this folder's test files, read after the one that adds the cases, on the cases it found.
function(quarrio_discover_tests target)
  set(filter "")
  set(first 1)
  if(ARGC GREATER 2 AND ARGV1 STREQUAL "TEST_FILTER")
    set(filter "${ARGV2}")
    set(first 3)
  endif()
  math(EXPR pairs "(${ARGC} - ${first}) % 2")
  if(NOT pairs EQUAL 0)
    message(FATAL_ERROR "quarrio_discover_tests(${target}): a property without a value")
  endif()
  set(properties "")
  math(EXPR last "${ARGC} - 1")
  if(first LESS_EQUAL last)
    foreach(i RANGE ${first} ${last} 2)
      math(EXPR j "${i} + 1")
      # Each value in a bracket argument of its own, so that a list stays one value.
      string(APPEND properties " ${ARGV${i}} [==[${ARGV${j}}]==]")
    endforeach()
  endif()
  get_property(count TARGET ${target} PROPERTY QUARRIO_DISCOVERIES)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR count "${count} + 1")
  set_property(TARGET ${target} PROPERTY QUARRIO_DISCOVERIES ${count})
  set(found "quarrio_${target}_cases_${count}")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST TEST_FILTER "${filter}" TEST_LIST ${found}
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
  if(properties)
    set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}[${count}]_properties.cmake")
    file(WRITE "${file}" "if(${found})\n  set_tests_properties(\${${found}} PROPERTIES${properties})\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
  endif()
endfunction()

# The CTest entries of a GoogleTest program whose sources are <tests>, by the suite-name rules
# below; quarrio_library and the test-only programs (tests/controls) use it.
function(quarrio_discover_suites target tests)
  # Test suites whose name begins with "Keyring" use a real desktop keyring: they carry the
  # label "keyring" and run one at a time (they share it); scripts/test.sh runs them beside a
  # private one (scripts/with-keyring.sh). Test suites whose name ends in "Display" need an X
  # display: they carry the label "display", which scripts/test.sh runs under Xvfb. Those whose
  # name ends in "ClipboardDisplay" share the display's one clipboard, those ending in
  # "InputDisplay" its one pointer and keyboard focus (input sent by XTest), those ending in
  # "DropDisplay" its one drag-and-drop selection: each group runs one at a time. A window shown
  # by any test on the shared display may take the keyboard focus, so the input, drop and plain
  # display tests also run one at a time among each other. Those ending in "NoGlxDisplay" need a
  # display without GLX: they carry the label
  # "noglx" instead, which scripts/test.sh runs on an Xvfb started with "-extension GLX".
  #
  # A test program whose display suites each start X servers of their own
  # (testsupport/PrivateXServer.h; the styled display checks, whose fixture sets the root
  # window's properties, and the xdotool runs against those servers) says so by setting
  # display_suites_on_private_servers before this runs (in its tests.cmake). Nothing of the shared
  # display is theirs, so they carry the label "private-x" instead of "display", take no lock and
  # run side by side, once for each preset, without a DISPLAY. Every other test runs without a
  # session bus.
  #
  # The display tests exercise the OpenGL drawer on Mesa's software renderer, the only OpenGL
  # of a server of their own or of Xvfb, which the window system counts as no GPU unless
  # QUARRIO_ALLOW_SOFTWARE_GL=1 asks for it: every display test runs with it set, and a test of
  # what the product does with a software rasteriser unsets it.
  set(software_gl ENVIRONMENT "QUARRIO_ALLOW_SOFTWARE_GL=1")
  quarrio_discover_tests(${target} TEST_FILTER "-Keyring*:*Display.*"
    TIMEOUT 300 ENVIRONMENT_MODIFICATION "DBUS_SESSION_BUS_ADDRESS=unset:")
  set(keyring_suites "")
  set(display_suites "")
  foreach(f IN LISTS tests)
    file(STRINGS "${f}" found REGEX "^TEST(_F)?\\(Keyring")
    list(APPEND keyring_suites ${found})
    file(STRINGS "${f}" found REGEX "^TEST(_F)?\\([A-Za-z0-9_]*Display,")
    list(APPEND display_suites ${found})
  endforeach()
  if(keyring_suites)
    quarrio_discover_tests(${target} TEST_FILTER "Keyring*" TIMEOUT 300 LABELS keyring RESOURCE_LOCK keyring)
  endif()
  if(display_suites AND display_suites_on_private_servers)
    quarrio_discover_tests(${target} TEST_FILTER "*Display.*" TIMEOUT 300 LABELS private-x ${software_gl}
      ENVIRONMENT_MODIFICATION "DISPLAY=unset:;DBUS_SESSION_BUS_ADDRESS=unset:")
  elseif(display_suites)
    quarrio_discover_tests(${target}
      TEST_FILTER "*Display.*:-*ClipboardDisplay.*:*InputDisplay.*:*DropDisplay.*:*NoGlxDisplay.*"
      TIMEOUT 300 LABELS display ${software_gl} RESOURCE_LOCK x-input)
    quarrio_discover_tests(${target} TEST_FILTER "*NoGlxDisplay.*" TIMEOUT 300 LABELS noglx ${software_gl})
    quarrio_discover_tests(${target} TEST_FILTER "*ClipboardDisplay.*"
      TIMEOUT 300 LABELS display ${software_gl} RESOURCE_LOCK x-clipboard)
    quarrio_discover_tests(${target} TEST_FILTER "*InputDisplay.*"
      TIMEOUT 300 LABELS display ${software_gl} RESOURCE_LOCK x-input)
    quarrio_discover_tests(${target} TEST_FILTER "*DropDisplay.*"
      TIMEOUT 300 LABELS display ${software_gl} RESOURCE_LOCK "x-drop;x-input")
  endif()
endfunction()
