# The settings window as a user opens it: real launches of peeklid on Xvfb
# with a window manager, another application holding the focus.
add_test(NAME SettingsOnScreen
         COMMAND ${PROJECT_SOURCE_DIR}/tests/support/with-xvfb.sh 1280x1024x24 ${CMAKE_CURRENT_LIST_DIR}/settings-on-screen-test.sh
                 $<TARGET_FILE:peeklid>)
set_tests_properties(SettingsOnScreen PROPERTIES TIMEOUT 120)
