# The detectors' backends: OpenCV's DNN module runs the neural models, dlib places
# face landmarks. GLOBAL: the library target lives in another directory.
# Only the modules we use: others (highgui) would bring in a second Qt.
find_package(OpenCV REQUIRED COMPONENTS core imgproc imgcodecs dnn calib3d objdetect GLOBAL)
find_package(dlib REQUIRED GLOBAL)
target_link_libraries(peeklid_linux PUBLIC opencv_core opencv_imgproc opencv_imgcodecs opencv_dnn
                      opencv_calib3d opencv_objdetect dlib::dlib)
# dlib's shape predictor is header code: build it optimised even in debug builds,
# or loading its model takes many seconds.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/linux/DlibLandmarkDetector.cpp
                            DIRECTORY ${CMAKE_CURRENT_LIST_DIR}
                            PROPERTIES COMPILE_OPTIONS "-O2")
