# Benchmarks of recognising the user; run by hand
# (build/*/tests/identity_benchmark --benchmark_repetitions=10).
find_package(benchmark REQUIRED)
add_executable(identity_benchmark ${CMAKE_CURRENT_LIST_DIR}/IdentityBenchmark.cpp)
target_include_directories(identity_benchmark PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../..)
target_compile_options(identity_benchmark PRIVATE ${PEEKLID_WARNINGS})
target_link_libraries(identity_benchmark PRIVATE peeklid_identity peeklid_fakes benchmark::benchmark)
