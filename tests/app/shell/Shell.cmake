# The shell as a user meets it: real launches of the peeklid binary on Xvfb.
add_executable(shell_session ${CMAKE_CURRENT_LIST_DIR}/ShellSession.cpp)
target_include_directories(shell_session PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_options(shell_session PRIVATE ${PEEKLID_WARNINGS})
target_compile_definitions(shell_session PRIVATE PEEKLID_BINARY="$<TARGET_FILE:peeklid>")
target_link_libraries(shell_session PRIVATE peeklid_shell PkgConfig::PEEKLID_COVER_XCB GTest::gtest)
add_dependencies(shell_session peeklid)
add_test(NAME ShellSession
         COMMAND ${PROJECT_SOURCE_DIR}/tests/support/with-xvfb.sh 1920x1080x24 $<TARGET_FILE:shell_session>)
set_tests_properties(ShellSession PROPERTIES TIMEOUT 300)

add_test(NAME RegisterDesktop
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/register-desktop-test.sh ${PROJECT_SOURCE_DIR}/tools/register-desktop.sh)
