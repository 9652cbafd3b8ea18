# brevix_add_test(NAME SOURCES <files...> LIBS <targets...>)
# Builds one GoogleTest program and registers each of its test cases with CTest as
# NAME.Suite.Case, so that `ctest -R NAME` runs the program's cases and `ctest -N` lists them.
include(GoogleTest)

# Window tests make their QApplication before GoogleTest starts, also when CTest asks the
# program for its list of cases at build time: every test program runs offscreen, both then
# and when its cases run.
set(BREVIX_TEST_LAUNCHER ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen)

function(brevix_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
    set_target_properties(${name} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
        CROSSCOMPILING_EMULATOR "${BREVIX_TEST_LAUNCHER}")
    # Listing the cases starts the program once; a sanitizer build starts slowly. Disabled
    # cases are helpers that another case of the program runs itself.
    gtest_discover_tests(${name}
        TEST_PREFIX "${name}."
        TEST_FILTER "-*.DISABLED_*"
        DISCOVERY_TIMEOUT 60
        NO_PRETTY_VALUES
        PROPERTIES TIMEOUT 120)
endfunction()
