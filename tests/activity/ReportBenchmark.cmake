# Benchmarks of the activity report; run by hand (build/*/tests/report_benchmark).
find_package(benchmark REQUIRED)
add_executable(report_benchmark ${CMAKE_CURRENT_LIST_DIR}/ReportBenchmark.cpp)
target_compile_options(report_benchmark PRIVATE ${PEEKLID_WARNINGS})
target_compile_definitions(report_benchmark PRIVATE PEEKLID_BINARY="$<TARGET_FILE:peeklid>")
target_link_libraries(report_benchmark PRIVATE peeklid_activity benchmark::benchmark)
add_dependencies(report_benchmark peeklid)
