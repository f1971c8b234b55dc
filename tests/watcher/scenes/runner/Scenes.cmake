# The scene harness: scripted scenes played against the real watcher. A
# library, the command-line tool peeklid-scene, and the tests that play every
# scene of the folder above and try the tool on broken files. script/ reads and
# writes the scene files.
get_filename_component(scene_files ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
file(GLOB scene_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/Scene*.cpp ${CMAKE_CURRENT_LIST_DIR}/script/Scene*.cpp)
list(FILTER scene_sources EXCLUDE REGEX "(SceneTool|Test)\\.cpp$")
add_library(peeklid_scenes STATIC ${scene_sources})
target_include_directories(peeklid_scenes PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_compile_options(peeklid_scenes PRIVATE ${PEEKLID_WARNINGS})
target_link_libraries(peeklid_scenes PUBLIC peeklid_watcher peeklid_fakes)

# Prints of faces in the fixture photos, made by the real printer: only the
# tool and the real-print scene test link it, the plain scenes need no models.
add_library(peeklid_scene_photos STATIC ${CMAKE_CURRENT_LIST_DIR}/photos/ScenePhotoPrinter.cpp
            ${PROJECT_SOURCE_DIR}/tests/platform/linux/vision/detectors/Photos.cpp)
target_compile_options(peeklid_scene_photos PRIVATE ${PEEKLID_WARNINGS})
target_link_libraries(peeklid_scene_photos PUBLIC peeklid_scenes peeklid_vision)

add_executable(peeklid-scene ${CMAKE_CURRENT_LIST_DIR}/SceneTool.cpp)
target_compile_options(peeklid-scene PRIVATE ${PEEKLID_WARNINGS})
target_link_libraries(peeklid-scene PRIVATE peeklid_scene_photos)

file(GLOB scene_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*Test.cpp ${CMAKE_CURRENT_LIST_DIR}/script/*Test.cpp)
add_executable(scene_tests ${scene_tests} ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
target_compile_options(scene_tests PRIVATE ${PEEKLID_WARNINGS})
target_compile_definitions(scene_tests PRIVATE PEEKLID_SCENES="${scene_files}")
target_link_libraries(scene_tests PRIVATE peeklid_scenes GTest::gtest GTest::gmock)
gtest_discover_tests(scene_tests DISCOVERY_TIMEOUT 60)

# A broken file names itself and its field and ends with status 2; a good one
# next to it still runs.
add_test(NAME SceneToolRefusesABrokenFile
         COMMAND sh -c "\"$0\" \"$1\" \"$2\" >/dev/null 2>\"$3\"; s=$?; test $s -eq 2 && grep -q 'bad-yaw.json: actors\\[0\\].keys\\[1\\].yaw: expected a number' \"$3\""
                 $<TARGET_FILE:peeklid-scene> ${scene_files}/bad/bad-yaw.json
                 ${scene_files}/manual-blur.json ${CMAKE_CURRENT_BINARY_DIR}/scene-tool-stderr.txt)
add_test(NAME SceneToolPassesAHeldScene COMMAND peeklid-scene ${scene_files}/manual-blur.json)
# What is not a plain file is refused at once as a file that is not a scene:
# an endless device, and a FIFO that nobody writes to.
add_test(NAME SceneToolRefusesWhatIsNotAPlainFile
         COMMAND sh -c "rm -f \"$1\" && mkfifo \"$1\" || exit 9; for f in /dev/zero \"$1\"; do \"$0\" \"$f\" 2>\"$2\"; s=$?; test $s -eq 2 && grep -q 'not a plain file' \"$2\" || exit 1; done"
                 $<TARGET_FILE:peeklid-scene> ${CMAKE_CURRENT_BINARY_DIR}/scene-tool-fifo.json
                 ${CMAKE_CURRENT_BINARY_DIR}/scene-tool-fifo-stderr.txt)
# A stored desk seat no camera could have seen neither crashes the watcher nor hides a look.
add_test(NAME SceneToolPlaysAStoredSeatOutOfReach COMMAND peeklid-scene ${scene_files}/stored-seat-out-of-reach.json)

# The scenes of real faces (scenes/photos/), on the real face printer.
add_executable(scene_photo_tests ${CMAKE_CURRENT_LIST_DIR}/photos/ScenePhotoTest.cpp
               ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
target_compile_options(scene_photo_tests PRIVATE ${PEEKLID_WARNINGS})
target_compile_definitions(scene_photo_tests PRIVATE PEEKLID_SCENES="${scene_files}")
target_link_libraries(scene_photo_tests PRIVATE peeklid_scene_photos GTest::gtest)
gtest_discover_tests(scene_photo_tests DISCOVERY_TIMEOUT 60)
