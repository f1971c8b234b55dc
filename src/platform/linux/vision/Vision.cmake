# The vision backends, a library of their own: ONNX Runtime or OpenCV's DNN module
# runs the neural models, dlib places face landmarks. GLOBAL: the library targets
# are used in other directories. Only the OpenCV modules we use: others (highgui)
# would bring in a second Qt. nets/ runs the models; hands/ finds and reads hands.
find_package(OpenCV REQUIRED COMPONENTS core imgproc imgcodecs dnn calib3d objdetect GLOBAL)
find_package(dlib REQUIRED GLOBAL)
peeklid_library(peeklid_vision platform/linux/vision peeklid_platform opencv_core opencv_imgproc opencv_imgcodecs
                opencv_dnn opencv_calib3d opencv_objdetect dlib::dlib TOPICS nets hands)
# dlib's shape predictor is header code: build it optimised even in debug builds,
# or loading its model takes many seconds.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/DlibLandmarkDetector.cpp
                            DIRECTORY ${PROJECT_SOURCE_DIR}/src
                            PROPERTIES COMPILE_OPTIONS "-O2")

# ONNX Runtime, where tools/setup/onnxruntime.sh puts it (in the user's cache) or
# where PEEKLID_ONNXRUNTIME_DIR points. Without it the models run on OpenCV's DNN.
set(PEEKLID_ONNXRUNTIME_VERSION 1.29.0)
if(NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(peeklid_user_cache "$ENV{XDG_CACHE_HOME}")
else()
  set(peeklid_user_cache "$ENV{HOME}/.cache")
endif()
set(PEEKLID_ONNXRUNTIME_DIR "${peeklid_user_cache}/peeklid/onnxruntime/${PEEKLID_ONNXRUNTIME_VERSION}"
    CACHE PATH "Folder of ONNX Runtime's include/ and lib/")
find_path(PEEKLID_ONNXRUNTIME_INCLUDE_DIR onnxruntime_cxx_api.h
          PATHS ${PEEKLID_ONNXRUNTIME_DIR}/include NO_DEFAULT_PATH)
find_library(PEEKLID_ONNXRUNTIME_LIBRARY onnxruntime PATHS ${PEEKLID_ONNXRUNTIME_DIR}/lib NO_DEFAULT_PATH)
if(PEEKLID_ONNXRUNTIME_INCLUDE_DIR AND PEEKLID_ONNXRUNTIME_LIBRARY)
  message(STATUS "Vision models run on ONNX Runtime: ${PEEKLID_ONNXRUNTIME_LIBRARY}")
  # Programs find the library where it was linked from (a build rpath).
  add_library(peeklid_onnxruntime SHARED IMPORTED GLOBAL)
  set_target_properties(peeklid_onnxruntime PROPERTIES
                        IMPORTED_LOCATION ${PEEKLID_ONNXRUNTIME_LIBRARY}
                        INTERFACE_INCLUDE_DIRECTORIES ${PEEKLID_ONNXRUNTIME_INCLUDE_DIR})
  target_link_libraries(peeklid_vision PUBLIC peeklid_onnxruntime)
  target_compile_definitions(peeklid_vision PRIVATE PEEKLID_ONNXRUNTIME=1)
  # An installed Peeklid carries its own copy, found beside the program, and its notices.
  install(FILES ${PEEKLID_ONNXRUNTIME_DIR}/lib/libonnxruntime.so.1 DESTINATION lib/peeklid)
  install(FILES ${PEEKLID_ONNXRUNTIME_DIR}/LICENSE ${PEEKLID_ONNXRUNTIME_DIR}/ThirdPartyNotices.txt
          DESTINATION share/doc/peeklid/onnxruntime OPTIONAL)
  set_target_properties(peeklid PROPERTIES INSTALL_RPATH "$ORIGIN/../lib/peeklid")
else()
  message(STATUS "Vision models run on OpenCV's DNN module: no ONNX Runtime in ${PEEKLID_ONNXRUNTIME_DIR}")
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/nets/OnnxRuntimeNet.cpp
                              DIRECTORY ${PROJECT_SOURCE_DIR}/src PROPERTIES HEADER_FILE_ONLY ON)
  # The set-up step creates the folder of versions even when its fetch fails: a
  # version arriving later makes the next build configure again and use it.
  get_filename_component(peeklid_onnxruntime_versions ${PEEKLID_ONNXRUNTIME_DIR} DIRECTORY)
  if(IS_DIRECTORY ${peeklid_onnxruntime_versions})
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${peeklid_onnxruntime_versions})
  endif()
endif()
