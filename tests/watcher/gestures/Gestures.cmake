peeklid_tests(gestures_tests watcher/gestures peeklid_gestures peeklid_fakes)

# The hand shape tests on real photos run with the other real-detector tests,
# in their program, so the models load once.
target_sources(detector_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/linux/vision/detectors/HandShapesOnPhotosTest.cpp)
target_link_libraries(detector_tests PRIVATE peeklid_gestures)
