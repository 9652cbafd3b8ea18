# The program's version in the forms it is shown in, from project(VERSION major.minor.patch.tweak)
# and BREVIX_RELEASE_DATE, as the header BrevixVersion.h of the target brevix_version.
#   BREVIX_FILE_VERSION     2.0.3.25   the four-part version (package, desktop metadata)
#   BREVIX_DISPLAY_VERSION  2.0.0325   the window title's and About page's form: patch and
#                                      tweak as two digits each
function(brevix_two_digits out value)
    if(value LESS 10)
        set(value "0${value}")
    endif()
    set(${out} ${value} PARENT_SCOPE)
endfunction()

if(NOT PROJECT_VERSION_TWEAK)
    set(PROJECT_VERSION_TWEAK 0)
endif()
brevix_two_digits(brevix_patch ${PROJECT_VERSION_PATCH})
brevix_two_digits(brevix_tweak ${PROJECT_VERSION_TWEAK})
set(BREVIX_FILE_VERSION
    "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${PROJECT_VERSION_TWEAK}")
set(BREVIX_DISPLAY_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${brevix_patch}${brevix_tweak}")

# The program's id on the desktop: the names of its desktop entry, icon and metadata.
set(BREVIX_APP_ID org.example.brevix)

configure_file(${CMAKE_CURRENT_LIST_DIR}/BrevixVersion.h.in
               ${CMAKE_BINARY_DIR}/generated/BrevixVersion.h @ONLY)
add_library(brevix_version INTERFACE)
target_include_directories(brevix_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
