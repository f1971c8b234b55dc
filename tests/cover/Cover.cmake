# The cover on a real X server: Xvfb, started by each test command.
find_package(benchmark REQUIRED)
find_program(XVFB Xvfb REQUIRED)

add_executable(cover_x11_tests ${CMAKE_CURRENT_LIST_DIR}/x11/CoverX11Test.cpp
                               ${CMAKE_CURRENT_SOURCE_DIR}/support/TestMain.cpp)
target_include_directories(cover_x11_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(cover_x11_tests PRIVATE ${PEEKLID_WARNINGS})
target_link_libraries(cover_x11_tests PRIVATE peeklid_cover peeklid_linux peeklid_fakes
                                              GTest::gtest GTest::gmock)
add_test(NAME cover_x11
         COMMAND ${PROJECT_SOURCE_DIR}/tests/support/with-xvfb.sh 1920x1080x24 $<TARGET_FILE:cover_x11_tests>)
set_tests_properties(cover_x11 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" TIMEOUT 120)

# Run by hand for the numbers, e.g.
#   tests/support/with-xvfb.sh 3840x2160x24 cover_benchmark --benchmark_repetitions=30
# ctest only checks that it still runs.
add_executable(cover_benchmark ${CMAKE_CURRENT_LIST_DIR}/x11/CoverBenchmark.cpp)
target_include_directories(cover_benchmark PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(cover_benchmark PRIVATE ${PEEKLID_WARNINGS})
target_link_libraries(cover_benchmark PRIVATE peeklid_cover peeklid_linux peeklid_fakes
                                              benchmark::benchmark)
add_test(NAME cover_benchmark
         COMMAND ${PROJECT_SOURCE_DIR}/tests/support/with-xvfb.sh 3840x2160x24 $<TARGET_FILE:cover_benchmark>
                 --benchmark_repetitions=2)
set_tests_properties(cover_benchmark PROPERTIES TIMEOUT 120)
