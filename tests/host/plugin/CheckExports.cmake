# cmake -DNM=<nm> -DPLUGIN=<file> -P CheckExports.cmake
# Fails unless the plug-in's dynamic symbol table defines UrlAPI and nothing else.
execute_process(COMMAND ${NM} -D --defined-only --format=just-symbols ${PLUGIN}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
string(STRIP "${symbols}" symbols)
if(NOT status EQUAL 0 OR NOT symbols STREQUAL "UrlAPI")
    message(FATAL_ERROR "${PLUGIN} exports:\n${symbols}\n(expected only UrlAPI)")
endif()
