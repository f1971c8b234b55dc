# Global shortcuts on a virtual X server, pressed with xdotool.
add_executable(global_shortcuts_x11 ${CMAKE_CURRENT_LIST_DIR}/x11/GlobalShortcutsX11.cpp)
target_include_directories(global_shortcuts_x11 PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(global_shortcuts_x11 PRIVATE ${PEEKLID_WARNINGS})
target_link_libraries(global_shortcuts_x11 PRIVATE peeklid_shortcuts peeklid_linux peeklid_fakes
                      GTest::gtest)
add_test(NAME GlobalShortcutsX11
         COMMAND ${PROJECT_SOURCE_DIR}/tests/support/with-xvfb.sh 1920x1080x24 $<TARGET_FILE:global_shortcuts_x11>)
