# The report command end to end: the real binary writes PDFs that poppler's
# tools read back.
add_executable(report_end_to_end_tests ${CMAKE_CURRENT_LIST_DIR}/ReportEndToEnd.cpp)
target_compile_options(report_end_to_end_tests PRIVATE ${PEEKLID_WARNINGS})
target_compile_definitions(report_end_to_end_tests PRIVATE PEEKLID_BINARY="$<TARGET_FILE:peeklid>")
target_link_libraries(report_end_to_end_tests PRIVATE Qt6::Core GTest::gtest)
add_dependencies(report_end_to_end_tests peeklid)
gtest_discover_tests(report_end_to_end_tests DISCOVERY_TIMEOUT 60)
