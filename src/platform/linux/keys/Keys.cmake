# X11 key grabs and keyboard layouts.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PEEKLID_KEYS REQUIRED IMPORTED_TARGET GLOBAL xcb xcb-keysyms xkbcommon xkbcommon-x11)
target_link_libraries(peeklid_linux PUBLIC PkgConfig::PEEKLID_KEYS)
