# brevix_add_plugin(NAME SOURCES <files...> [LIBS <targets...>] [OUTPUT_DIR <dir>])
# Builds the plug-in NAME.dll, a shared library that exports only UrlAPI, into OUTPUT_DIR
# (by default the program's plug-in folder, and then it is installed into the installed
# program's plug-in folder as well). The sources define brevix::plugin::InfoText and
# brevix::plugin::ShortenUrl; the sdk supplies UrlAPI itself.
set(BREVIX_PLUGIN_EXPORT_MAP ${CMAKE_CURRENT_LIST_DIR}/../plugins/sdk/UrlApi.map)

function(brevix_add_plugin name)
    cmake_parse_arguments(ARG "" "OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
    add_library(${name} MODULE ${ARG_SOURCES})
    # Plug-ins built elsewhere (test fixtures, benchmarks) are not part of the program.
    if(NOT ARG_OUTPUT_DIR)
        set(ARG_OUTPUT_DIR ${BREVIX_PLUGIN_DIR})
        install(TARGETS ${name} LIBRARY DESTINATION ${BREVIX_INSTALL_PLUGIN_DIR})
    endif()
    target_link_libraries(${name} PRIVATE brevix_plugin_sdk ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES
        PREFIX ""
        SUFFIX ".dll"
        LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR}
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        LINK_DEPENDS ${BREVIX_PLUGIN_EXPORT_MAP})
    # A missing symbol fails the build here instead of the host's dlopen later.
    target_link_options(${name} PRIVATE
        "LINKER:--version-script=${BREVIX_PLUGIN_EXPORT_MAP}"
        "LINKER:--no-undefined")
endfunction()
