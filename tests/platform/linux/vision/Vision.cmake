# The vision backends' unit tests; the real detectors on real photos (one test
# program, so the models load once), the calibration tool and the detector benchmark.
peeklid_tests(vision_tests platform/linux/vision peeklid_vision)

set(vision_test_detectors ${CMAKE_CURRENT_LIST_DIR}/detectors)
add_executable(detector_tests ${vision_test_detectors}/DetectorTestMain.cpp ${vision_test_detectors}/DetectorModels.cpp
               ${vision_test_detectors}/Photos.cpp ${vision_test_detectors}/RealDetectorsTest.cpp ${vision_test_detectors}/NeuralNetLoadTest.cpp
               ${vision_test_detectors}/RuntimesAgreeTest.cpp ${vision_test_detectors}/SceneSweepTest.cpp
               ${vision_test_detectors}/PastedFaces.cpp ${vision_test_detectors}/FarLooksTest.cpp
               ${vision_test_detectors}/hands/HandPhotos.cpp ${vision_test_detectors}/hands/HandSearchTest.cpp
               ${vision_test_detectors}/eyes/EyeClips.cpp ${vision_test_detectors}/eyes/EyeClipsTest.cpp)
target_include_directories(detector_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_options(detector_tests PRIVATE ${PEEKLID_WARNINGS})
target_link_libraries(detector_tests PRIVATE peeklid_vision peeklid_watcher GTest::gtest)
# Every detector test on each runtime the build has; the ONNX Runtime run also
# compares the two runtimes' results, so the slow judging of pasted far and turned faces
# and the eye clips (which read the eyes, never the runtimes) run on it alone
# when there is one.
set(opencv_skipped "RuntimesAgree.*")
if(TARGET peeklid_onnxruntime)
  add_test(NAME detector_tests COMMAND detector_tests --runtime=onnxruntime)
  set(opencv_skipped "RuntimesAgree.*:FarLooks.*:TurnedHeads.*:EyeClips.*")
endif()
add_test(NAME detector_tests_opencv COMMAND detector_tests --runtime=opencv --gtest_filter=-${opencv_skipped})

add_executable(peeklid-print-calibration ${vision_test_detectors}/PrintCalibration.cpp)
target_compile_options(peeklid-print-calibration PRIVATE ${PEEKLID_WARNINGS})
target_link_libraries(peeklid-print-calibration PRIVATE peeklid_vision)

find_package(benchmark REQUIRED)
add_executable(detector_benchmark ${vision_test_detectors}/DetectorBenchmark.cpp ${vision_test_detectors}/Photos.cpp)
target_include_directories(detector_benchmark PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_options(detector_benchmark PRIVATE ${PEEKLID_WARNINGS})
target_link_libraries(detector_benchmark PRIVATE peeklid_vision benchmark::benchmark)

add_executable(scene_benchmark ${vision_test_detectors}/SceneBenchmark.cpp ${vision_test_detectors}/Photos.cpp)
target_include_directories(scene_benchmark PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_options(scene_benchmark PRIVATE ${PEEKLID_WARNINGS})
target_link_libraries(scene_benchmark PRIVATE peeklid_vision peeklid_watcher benchmark::benchmark)

add_executable(peeklid-face-acceptance ${vision_test_detectors}/FaceAcceptance.cpp ${vision_test_detectors}/Photos.cpp)
target_include_directories(peeklid-face-acceptance PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_options(peeklid-face-acceptance PRIVATE ${PEEKLID_WARNINGS})
target_link_libraries(peeklid-face-acceptance PRIVATE peeklid_vision peeklid_watcher)

add_executable(peeklid-far-face-readings ${vision_test_detectors}/FarFaceReadings.cpp ${vision_test_detectors}/Photos.cpp
               ${vision_test_detectors}/PastedFaces.cpp)
target_include_directories(peeklid-far-face-readings PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_options(peeklid-far-face-readings PRIVATE ${PEEKLID_WARNINGS})
target_link_libraries(peeklid-far-face-readings PRIVATE peeklid_vision peeklid_watcher)
