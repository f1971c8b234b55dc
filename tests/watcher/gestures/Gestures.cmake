peeklid_tests(gestures_tests watcher/gestures peeklid_gestures peeklid_fakes)

# The hand shape tests on real photos run with the other real-detector tests,
# in their program, so the models load once.
target_sources(detector_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/linux/vision/detectors/hands/HandShapesOnPhotosTest.cpp)
target_link_libraries(detector_tests PRIVATE peeklid_gestures)

# The per-frame gesture checks with the real detectors; run by hand
# (build/release/tests/gestures_benchmark).
find_package(benchmark REQUIRED)
add_executable(gestures_benchmark ${CMAKE_CURRENT_LIST_DIR}/GesturesBenchmark.cpp
               ${PROJECT_SOURCE_DIR}/tests/platform/linux/vision/detectors/Photos.cpp
               ${PROJECT_SOURCE_DIR}/tests/platform/linux/vision/detectors/hands/HandPhotos.cpp)
target_include_directories(gestures_benchmark PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_options(gestures_benchmark PRIVATE ${PEEKLID_WARNINGS})
target_link_libraries(gestures_benchmark PRIVATE peeklid_watcher peeklid_vision benchmark::benchmark)
