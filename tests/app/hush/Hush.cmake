# Media pause and sound mute against a real sound server and a real player.
find_package(Qt6 REQUIRED COMPONENTS DBus)

add_executable(mpris_test_player ${CMAKE_CURRENT_LIST_DIR}/sound/MprisTestPlayer.cpp)
target_compile_options(mpris_test_player PRIVATE ${PEEKLID_WARNINGS})
target_link_libraries(mpris_test_player PRIVATE Qt6::Core Qt6::DBus)

add_executable(hush_integration_tests ${CMAKE_CURRENT_LIST_DIR}/sound/HushIntegrationTest.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/support/TestMain.cpp)
target_include_directories(hush_integration_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(hush_integration_tests PRIVATE ${PEEKLID_WARNINGS})
target_compile_definitions(hush_integration_tests PRIVATE MPRIS_TEST_PLAYER="$<TARGET_FILE:mpris_test_player>")
target_link_libraries(hush_integration_tests PRIVATE peeklid_hush peeklid_shell peeklid_linux peeklid_fakes
                                                     GTest::gtest)
add_dependencies(hush_integration_tests mpris_test_player)

add_test(NAME hush_integration
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/sound/with-sound-server.sh $<TARGET_FILE:hush_integration_tests>)
set_tests_properties(hush_integration PROPERTIES TIMEOUT 300)

# The same, as a user ends the real binary: blurred by hand on an X server,
# then stopped by a signal from outside.
add_executable(hush_session ${CMAKE_CURRENT_LIST_DIR}/sound/HushSession.cpp)
target_include_directories(hush_session PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(hush_session PRIVATE ${PEEKLID_WARNINGS})
target_compile_definitions(hush_session PRIVATE PEEKLID_BINARY="$<TARGET_FILE:peeklid>"
                                                MPRIS_TEST_PLAYER="$<TARGET_FILE:mpris_test_player>")
target_link_libraries(hush_session PRIVATE peeklid_shell Qt6::DBus GTest::gtest)
add_dependencies(hush_session peeklid mpris_test_player)

add_test(NAME HushSession
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/sound/with-sound-server.sh
                 ${PROJECT_SOURCE_DIR}/tests/support/with-xvfb.sh 1280x800x24 $<TARGET_FILE:hush_session>)
set_tests_properties(HushSession PROPERTIES TIMEOUT 300)
