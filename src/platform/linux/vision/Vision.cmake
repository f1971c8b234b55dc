# The vision backends, a library of their own: OpenCV's DNN module runs the neural
# models, dlib places face landmarks. GLOBAL: the library targets are used in other
# directories. Only the OpenCV modules we use: others (highgui) would bring in a
# second Qt.
find_package(OpenCV REQUIRED COMPONENTS core imgproc imgcodecs dnn calib3d objdetect GLOBAL)
find_package(dlib REQUIRED GLOBAL)
peeklid_library(peeklid_vision platform/linux/vision peeklid_platform opencv_core opencv_imgproc opencv_imgcodecs
                opencv_dnn opencv_calib3d opencv_objdetect dlib::dlib)
# dlib's shape predictor is header code: build it optimised even in debug builds,
# or loading its model takes many seconds.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/DlibLandmarkDetector.cpp
                            DIRECTORY ${PROJECT_SOURCE_DIR}/src
                            PROPERTIES COMPILE_OPTIONS "-O2")
