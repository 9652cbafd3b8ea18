# Where `cmake --install` puts Brevix, laid out as a package is:
#   lib/brevix/brevix                   the programs, side by side
#   lib/brevix/DLL/NAME.dll             the plug-in folder, beside the programs as they expect
#   bin/brevix -> ../lib/brevix/brevix  the programs a user starts by name
# The program finds its DLL folder through /proc/self/exe, which names the real file behind
# the link in bin/.
include(GNUInstallDirs)
set(BREVIX_INSTALL_PROGRAM_DIR lib/brevix)
set(BREVIX_INSTALL_PLUGIN_DIR ${BREVIX_INSTALL_PROGRAM_DIR}/DLL)

# brevix_install_program(TARGET [LINK])
# Installs the executable TARGET beside the others; LINK also puts a link to it into bin/.
function(brevix_install_program target)
    cmake_parse_arguments(ARG "LINK" "" "" ${ARGN})
    install(TARGETS ${target} RUNTIME DESTINATION ${BREVIX_INSTALL_PROGRAM_DIR})
    if(NOT ARG_LINK)
        return()
    endif()
    get_target_property(name ${target} OUTPUT_NAME)
    if(NOT name)
        set(name ${target})
    endif()
    # A relative link, so that the installed tree can be moved (DESTDIR, dpkg -x).
    file(RELATIVE_PATH target_from_bin /prefix/${CMAKE_INSTALL_BINDIR}
         /prefix/${BREVIX_INSTALL_PROGRAM_DIR}/${name})
    set(link ${CMAKE_BINARY_DIR}/install-links/${name})
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-links)
    file(CREATE_LINK ${target_from_bin} ${link} SYMBOLIC)
    install(FILES ${link} DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# brevix_install_plugin_files(FILES...)
# Installs data files that belong in the plug-in folder (descriptions, sample settings).
function(brevix_install_plugin_files)
    install(FILES ${ARGN} DESTINATION ${BREVIX_INSTALL_PLUGIN_DIR})
endfunction()
