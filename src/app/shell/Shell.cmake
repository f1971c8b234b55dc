# The shell: single instance over a local socket
# and where an installed copy lives (launch at login is offered only there).
find_package(Qt6 REQUIRED COMPONENTS Network GLOBAL)
include(GNUInstallDirs)
# Whether an X server answers, asked before the application exists.
target_link_libraries(peeklid_shell PUBLIC Qt6::Network PkgConfig::PEEKLID_COVER_XCB)
target_compile_definitions(peeklid_shell PRIVATE PEEKLID_INSTALL_BINDIR="${CMAKE_INSTALL_FULL_BINDIR}")

install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/app/shell/peeklid.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/app/shell/peeklid.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
