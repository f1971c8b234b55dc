# The GStreamer camera backend: reading device descriptions, the real pipeline
# on test sources and files, the watcher's camera session on top of it, and a
# benchmark of the frame path.
file(GLOB camera_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/camera/*Test.cpp)
add_executable(camera_tests ${camera_test_sources} ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
target_include_directories(camera_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_options(camera_tests PRIVATE ${PEEKLID_WARNINGS})
target_link_libraries(camera_tests PRIVATE peeklid_camera peeklid_watcher peeklid_fakes
                                           GTest::gtest GTest::gmock)
gtest_discover_tests(camera_tests DISCOVERY_TIMEOUT 60)

# Run by hand for the numbers, e.g.
#   camera_benchmark --benchmark_repetitions=20 --benchmark_report_aggregates_only=true
# ctest only checks that it still runs.
find_package(benchmark REQUIRED)
add_executable(camera_benchmark ${CMAKE_CURRENT_LIST_DIR}/camera/CaptureBenchmark.cpp)
target_compile_options(camera_benchmark PRIVATE ${PEEKLID_WARNINGS})
target_link_libraries(camera_benchmark PRIVATE peeklid_camera peeklid_watcher peeklid_fakes benchmark::benchmark)
add_test(NAME camera_benchmark COMMAND camera_benchmark --benchmark_min_time=0.05)
