# Helpers shared by every directory's CMakeLists.txt.
#
# A directory's sources are its *.cc files; *_test.cc files are its tests. Globbing keeps a new
# file from needing an edit of a shared list; CONFIGURE_DEPENDS re-globs on every build.

# vyn_sources(<out-var> <dir>...): the non-test sources of the given directories.
function(vyn_sources out)
  set(all "")
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cc")
    list(FILTER found EXCLUDE REGEX "_(test|fuzz|bench)\\.cc$")
    list(APPEND all ${found})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# vyn_test_sources(<out-var> <dir>...): the *_test.cc files of the given directories.
function(vyn_test_sources out)
  set(all "")
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS "${dir}/*_test.cc")
    list(APPEND all ${found})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# vyn_add_tests(<target> SOURCES ... LIBS ...): one GoogleTest program, its cases registered with
# CTest when the tests run (so a sanitizer build does not run discovery at build time).
function(vyn_add_tests target)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  # A fuzz build only runs the fuzz targets; its tests would be built for nothing.
  if(NOT T_SOURCES OR VYN_FUZZ)
    return()
  endif()
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "VYN_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()
