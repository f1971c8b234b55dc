# The screens backend on a real X server: RandR outputs under Qt's screens.
find_program(XVFB Xvfb REQUIRED)
add_executable(screens_x11_tests ${CMAKE_CURRENT_LIST_DIR}/x11/ScreensOnX11.cpp
                                 ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
target_include_directories(screens_x11_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_options(screens_x11_tests PRIVATE ${PEEKLID_WARNINGS})
target_link_libraries(screens_x11_tests PRIVATE peeklid_watcher peeklid_linux peeklid_fakes
                                                GTest::gtest)
add_test(NAME screens_x11
         COMMAND ${PROJECT_SOURCE_DIR}/tests/support/with-xvfb.sh 1920x1080x24
                 env QT_QPA_PLATFORM=xcb $<TARGET_FILE:screens_x11_tests>)
set_tests_properties(screens_x11 PROPERTIES TIMEOUT 60)
