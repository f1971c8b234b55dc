# The camera-test window's picture: the frame side's copy of each frame and the
# window's conversion of the newest; run by hand
# (build/*/tests/preview_benchmark --benchmark_repetitions=10).
find_package(benchmark REQUIRED)
add_executable(preview_benchmark ${CMAKE_CURRENT_LIST_DIR}/PreviewBenchmark.cpp)
target_include_directories(preview_benchmark PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_compile_options(preview_benchmark PRIVATE ${PEEKLID_WARNINGS})
target_link_libraries(preview_benchmark PRIVATE peeklid_watcher benchmark::benchmark)
