# Sound output through the PulseAudio client library and media players over D-Bus.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBPULSE REQUIRED IMPORTED_TARGET GLOBAL libpulse)
find_package(Qt6 REQUIRED COMPONENTS DBus)
target_link_libraries(peeklid_linux PUBLIC PkgConfig::LIBPULSE Qt6::DBus)
