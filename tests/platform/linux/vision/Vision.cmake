# The vision backends' unit tests; the real detectors on real photos (one test
# program, so the models load once), the calibration tool and the detector benchmark.
peeklid_tests(vision_tests platform/linux/vision peeklid_vision)

add_executable(detector_tests ${CMAKE_CURRENT_LIST_DIR}/detectors/RealDetectorsTest.cpp
               ${CMAKE_CURRENT_LIST_DIR}/detectors/Photos.cpp)
target_include_directories(detector_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_options(detector_tests PRIVATE ${PEEKLID_WARNINGS})
target_link_libraries(detector_tests PRIVATE peeklid_vision GTest::gtest GTest::gtest_main)
add_test(NAME detector_tests COMMAND detector_tests)

add_executable(peeklid-print-calibration ${CMAKE_CURRENT_LIST_DIR}/detectors/PrintCalibration.cpp)
target_compile_options(peeklid-print-calibration PRIVATE ${PEEKLID_WARNINGS})
target_link_libraries(peeklid-print-calibration PRIVATE peeklid_vision)

find_package(benchmark REQUIRED)
add_executable(detector_benchmark ${CMAKE_CURRENT_LIST_DIR}/detectors/DetectorBenchmark.cpp
               ${CMAKE_CURRENT_LIST_DIR}/detectors/Photos.cpp)
target_include_directories(detector_benchmark PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_options(detector_benchmark PRIVATE ${PEEKLID_WARNINGS})
target_link_libraries(detector_benchmark PRIVATE peeklid_vision benchmark::benchmark)
