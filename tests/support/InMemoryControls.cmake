# The window held in memory (InMemoryControls) that the logic's tests and the benchmarks drive.
# Included from both, so that the benchmarks build without the test suite.
if(NOT TARGET brevix_test_controls)
    add_library(brevix_test_controls STATIC ${CMAKE_CURRENT_LIST_DIR}/InMemoryControls.cpp)
    target_include_directories(brevix_test_controls PUBLIC ${CMAKE_CURRENT_LIST_DIR})
    target_link_libraries(brevix_test_controls PUBLIC brevix_app)
endif()
