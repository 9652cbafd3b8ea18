# `cmake --build BUILD --target format` formats every C++ source of the tree with the repo's
# .clang-format; the target format-check only reports what would change (and fails then).
find_program(BREVIX_CLANG_FORMAT NAMES clang-format)
if(BREVIX_CLANG_FORMAT)
    foreach(mode format check)
        set(target format)
        if(mode STREQUAL check)
            set(target format-check)
        endif()
        add_custom_target(${target}
            COMMAND ${CMAKE_COMMAND} -DCLANG_FORMAT=${BREVIX_CLANG_FORMAT} -DMODE=${mode}
                    -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                    -P ${CMAKE_CURRENT_LIST_DIR}/FormatSources.cmake
            COMMENT "clang-format (${mode}) over the sources"
            VERBATIM)
    endforeach()
endif()
