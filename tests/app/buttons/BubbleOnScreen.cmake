# Floating buttons on a real X server: stacking above the covers, clicks sent
# through the X server, keyboard focus. Runs on its own Xvfb.
add_executable(bubble_screen_tests ${CMAKE_CURRENT_LIST_DIR}/x11/BubbleOnScreen.cpp
                                   ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
target_include_directories(bubble_screen_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_options(bubble_screen_tests PRIVATE ${PEEKLID_WARNINGS})
target_link_libraries(bubble_screen_tests PRIVATE peeklid_buttons peeklid_linux peeklid_fakes
                                                  GTest::gtest)
add_test(NAME bubble_on_x11
         COMMAND ${PROJECT_SOURCE_DIR}/tests/support/with-xvfb.sh 1920x1080x24
                 env QT_QPA_PLATFORM=xcb $<TARGET_FILE:bubble_screen_tests>)
