# Helpers that give every target the project flags, so no target drops one.

# quor_library(NAME SOURCES... [LIBS lib...])
#   A static library of one subsystem, linked by its plug-in and its tests.
function(quor_library name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_UNPARSED_ARGUMENTS})
  target_compile_options(${name} PRIVATE ${QUOR_COMPILE_FLAGS})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(ARG_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  endif()
endfunction()

# quor_plugin(NAME SOURCES... [LIBS lib...])
#   A host plug-in: a shared object without the "lib" prefix in build/plugins.
function(quor_plugin name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_UNPARSED_ARGUMENTS})
  target_compile_options(${name} PRIVATE ${QUOR_COMPILE_FLAGS})
  target_link_options(${name} PRIVATE ${QUOR_LINK_FLAGS} -Wl,-Bsymbolic -Wl,--no-undefined)
  set_target_properties(${name} PROPERTIES
      PREFIX ""
      LIBRARY_OUTPUT_DIRECTORY ${QUOR_PLUGIN_DIR})
  if(ARG_LIBS)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  endif()
endfunction()

# quor_executable(NAME SOURCES... [LIBS lib...])
function(quor_executable name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_compile_options(${name} PRIVATE ${QUOR_COMPILE_FLAGS})
  target_link_options(${name} PRIVATE ${QUOR_LINK_FLAGS})
  if(ARG_LIBS)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  endif()
endfunction()

# quor_test(NAME SOURCES... [LIBS lib...])
#   One GoogleTest binary per subsystem, registered with CTest. Tests in one
#   binary run serially: the compiler keeps process-wide state.
function(quor_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  quor_executable(${name} ${ARG_UNPARSED_ARGUMENTS}
      LIBS ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# quor_valgrind_test(NAME TARGET)
#   Runs a test binary under valgrind as well: nothing leaked, nothing freed
#   twice. Left out of sanitizer builds, which valgrind cannot run.
find_program(VALGRIND valgrind)
function(quor_valgrind_test name target)
  if(VALGRIND AND NOT QUOR_ASAN)
    add_test(NAME ${name}
        COMMAND ${VALGRIND} -q --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite
                $<TARGET_FILE:${target}>
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
endfunction()
