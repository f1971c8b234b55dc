# The camera-test window opened and closed many times on the real capture of a
# test source: each opening's camera and picture are given back at closing.
file(GLOB watch_test_lifecycle_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/lifecycle/*Test.cpp)
add_executable(watch_test_lifecycle_tests ${watch_test_lifecycle_sources} ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
target_include_directories(watch_test_lifecycle_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_options(watch_test_lifecycle_tests PRIVATE ${PEEKLID_WARNINGS})
target_link_libraries(watch_test_lifecycle_tests PRIVATE peeklid_windows peeklid_camera peeklid_fakes
                                                         GTest::gtest GTest::gmock)
gtest_discover_tests(watch_test_lifecycle_tests DISCOVERY_TIMEOUT 60)
