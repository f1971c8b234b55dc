# Benchmarks of the watcher's small pieces; run by hand
# (build/*/tests/watcher_benchmark --benchmark_repetitions=10).
find_package(benchmark REQUIRED)
add_executable(watcher_benchmark ${CMAKE_CURRENT_LIST_DIR}/WatcherBenchmark.cpp)
target_include_directories(watcher_benchmark PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_compile_options(watcher_benchmark PRIVATE ${PEEKLID_WARNINGS})
target_link_libraries(watcher_benchmark PRIVATE peeklid_watcher peeklid_fakes benchmark::benchmark)
