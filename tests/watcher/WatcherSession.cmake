# The whole watcher as a user runs it: the real peeklid on Xvfb with the test
# camera source, a private sound server and session bus, ended by the
# termination signal or by quitting.
add_executable(watcher_session ${CMAKE_CURRENT_LIST_DIR}/session/WatcherSession.cpp)
target_include_directories(watcher_session PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_options(watcher_session PRIVATE ${PEEKLID_WARNINGS})
target_compile_definitions(watcher_session PRIVATE PEEKLID_BINARY="$<TARGET_FILE:peeklid>")
target_link_libraries(watcher_session PRIVATE peeklid_shell GTest::gtest)
add_dependencies(watcher_session peeklid)
add_test(NAME WatcherSession
         COMMAND ${PROJECT_SOURCE_DIR}/tests/support/with-xvfb.sh 1280x720x24
                 bash ${PROJECT_SOURCE_DIR}/tests/app/hush/sound/with-sound-server.sh $<TARGET_FILE:watcher_session>)
set_tests_properties(WatcherSession PROPERTIES TIMEOUT 300)
