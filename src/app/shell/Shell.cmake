# The shell: single instance over a local socket
# and where an installed copy lives (launch at login is offered only there).
find_package(Qt6 REQUIRED COMPONENTS Network GLOBAL)
include(GNUInstallDirs)
# Whether an X server answers, asked before the application exists.
target_link_libraries(peeklid_shell PUBLIC Qt6::Network PkgConfig::PEEKLID_COVER_XCB)
target_compile_definitions(peeklid_shell PRIVATE PEEKLID_INSTALL_BINDIR="${CMAKE_INSTALL_FULL_BINDIR}")
# The shell's topics: the tray and its menu, starting and ending, and what the
# command line and links ask for.
file(GLOB peeklid_shell_topics CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/app/shell/*/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/app/shell/*/*.h)
target_sources(peeklid_shell PRIVATE ${peeklid_shell_topics})

install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/app/shell/peeklid.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/app/shell/peeklid.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
