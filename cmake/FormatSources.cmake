# Run by the targets format and format-check (BrevixFormat.cmake) with CLANG_FORMAT, MODE
# (format or check) and SOURCE_DIR. Files are listed when the target runs, so new ones count.
file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)
# Build folders and the repository's own data are not sources.
list(FILTER sources EXCLUDE REGEX "^(build[^/]*|\\.git)/")
list(SORT sources)
if(MODE STREQUAL check)
    set(arguments --dry-run --Werror)
else()
    set(arguments -i)
endif()
execute_process(COMMAND ${CLANG_FORMAT} ${arguments} ${sources}
                WORKING_DIRECTORY ${SOURCE_DIR}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "clang-format ${MODE} failed")
endif()
