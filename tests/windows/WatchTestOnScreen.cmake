# The camera test window as a user opens and closes it: a real peeklid on
# Xvfb with a window manager and a test camera.
add_test(NAME WatchTestOnScreen
         COMMAND ${PROJECT_SOURCE_DIR}/tests/support/with-xvfb.sh 1280x1024x24 ${CMAKE_CURRENT_LIST_DIR}/watch-test-on-screen-test.sh
                 $<TARGET_FILE:peeklid>)
set_tests_properties(WatchTestOnScreen PROPERTIES TIMEOUT 120)
