# The pause events from D-Bus, against a stand-in logind and screen saver on a
# private bus.
find_program(DBUS_RUN_SESSION dbus-run-session REQUIRED)
add_executable(pause_events_tests ${CMAKE_CURRENT_LIST_DIR}/dbus/DBusPauseEventsTest.cpp
                                  ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
target_include_directories(pause_events_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_options(pause_events_tests PRIVATE ${PEEKLID_WARNINGS})
target_link_libraries(pause_events_tests PRIVATE peeklid_linux GTest::gtest)
add_test(NAME pause_events COMMAND ${DBUS_RUN_SESSION} -- $<TARGET_FILE:pause_events_tests>)
set_tests_properties(pause_events PROPERTIES TIMEOUT 60)
