# The shell: single instance over a local socket, the settings window it opens,
# and where an installed copy lives (launch at login is offered only there).
find_package(Qt6 REQUIRED COMPONENTS Network GLOBAL)
include(GNUInstallDirs)
target_link_libraries(peeklid_app PUBLIC Qt6::Network peeklid_windows)
target_compile_definitions(peeklid_app PRIVATE PEEKLID_INSTALL_BINDIR="${CMAKE_INSTALL_FULL_BINDIR}")

install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/app/peeklid.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/app/peeklid.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
