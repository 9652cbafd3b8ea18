# Runs TOOL once per page with the plug-ins in PLUGINS; each run must save a PNG in OUT_DIR.
file(REMOVE_RECURSE ${OUT_DIR})
file(MAKE_DIRECTORY ${OUT_DIR})
set(number 0)
foreach(page 生成 插件 设定 关于)
    math(EXPR number "${number} + 1")
    set(picture ${OUT_DIR}/page-${number}.png)
    execute_process(
        COMMAND ${TOOL} --page ${page} --plugins ${PLUGINS} --out ${picture}
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE errors
        TIMEOUT 60)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "page ${page}: exit ${result}\n${output}${errors}")
    endif()
    file(READ ${picture} signature LIMIT 8 HEX)
    if(NOT signature STREQUAL "89504e470d0a1a0a")
        message(FATAL_ERROR "page ${page}: ${picture} is no PNG file")
    endif()
endforeach()
# A page that does not exist is refused.
execute_process(COMMAND ${TOOL} --page none --plugins ${PLUGINS} --out ${OUT_DIR}/none.png
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
if(NOT result EQUAL 2 OR EXISTS ${OUT_DIR}/none.png)
    message(FATAL_ERROR "an unknown page gave exit ${result}")
endif()
