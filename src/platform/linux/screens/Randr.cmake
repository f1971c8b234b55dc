# The screens' physical sizes and built-in panels come from RandR (QtScreens).
find_package(PkgConfig REQUIRED)
pkg_check_modules(PEEKLID_RANDR REQUIRED IMPORTED_TARGET GLOBAL xcb-randr)
target_link_libraries(peeklid_linux PUBLIC PkgConfig::PEEKLID_RANDR)
