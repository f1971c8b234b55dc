# The whole watcher on recorded clips: the end-to-end test (the real peeklid on
# Xvfb with each clip as its camera) and, run by hand, the benchmark of its
# reaction time and cost. The clips are made at test time into the build tree.
set(peeklid_clips_dir ${CMAKE_BINARY_DIR}/clips)
set(peeklid_clips_script ${CMAKE_CURRENT_LIST_DIR}/make-clips.sh)

foreach(clip_program clip_session peeklid-clip-benchmark)
  if(clip_program STREQUAL clip_session)
    add_executable(${clip_program} ${CMAKE_CURRENT_LIST_DIR}/ClipSession.cpp)
    target_link_libraries(${clip_program} PRIVATE GTest::gtest)
    if(PEEKLID_SANITIZE)
      target_compile_definitions(${clip_program} PRIVATE PEEKLID_CLIP_PACE=4)
    endif()
  else()
    add_executable(${clip_program} ${CMAKE_CURRENT_LIST_DIR}/ClipBenchmark.cpp)
  endif()
  target_include_directories(${clip_program} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${clip_program} PRIVATE ${PEEKLID_WARNINGS})
  target_compile_definitions(${clip_program} PRIVATE PEEKLID_BINARY="$<TARGET_FILE:peeklid>"
                             PEEKLID_CLIPS_SCRIPT="${peeklid_clips_script}" PEEKLID_CLIPS_DIR="${peeklid_clips_dir}")
  target_link_libraries(${clip_program} PRIVATE peeklid_shell PkgConfig::PEEKLID_COVER_XCB)
  add_dependencies(${clip_program} peeklid)
endforeach()

add_test(NAME ClipSession
         COMMAND ${PROJECT_SOURCE_DIR}/tests/support/with-xvfb.sh 1280x720x24 $<TARGET_FILE:clip_session>)
# Alone: the clips are paced to what the machine can analyse, and would play
# ever more slowly beside other tests. On two busy cores a sanitizer build's
# detectors take up to two minutes to load for each of the seven clip runs.
set_tests_properties(ClipSession PROPERTIES TIMEOUT 2400 RUN_SERIAL TRUE)
