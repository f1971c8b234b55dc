# The floating buttons ask the X server whether a compositing manager runs.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PEEKLID_XCB REQUIRED IMPORTED_TARGET GLOBAL xcb)
target_link_libraries(peeklid_app PUBLIC PkgConfig::PEEKLID_XCB)
