# The cover windows talk to the X server directly (stacking, input shape,
# shared-memory screen pictures, a compositor arriving or leaving) and read the
# desktop portal over D-Bus.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PEEKLID_COVER_XCB REQUIRED IMPORTED_TARGET GLOBAL xcb xcb-shm xcb-shape xcb-xfixes)
find_package(Qt6 REQUIRED COMPONENTS DBus)
target_link_libraries(peeklid_linux PUBLIC PkgConfig::PEEKLID_COVER_XCB Qt6::DBus)
