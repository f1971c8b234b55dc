# Cameras through GStreamer: the device monitor lists them, a pipeline per
# start captures their frames. A library of its own, for the watcher and the
# camera tests.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PEEKLID_GSTREAMER REQUIRED IMPORTED_TARGET GLOBAL gstreamer-1.0 gstreamer-app-1.0 gstreamer-video-1.0)
peeklid_library(peeklid_camera platform/linux/camera peeklid_platform PkgConfig::PEEKLID_GSTREAMER)
