# The gesture decisions (wink, covered camera, palm and fist): pure functions
# over plain state, below the watcher, which wires them to its queues.
peeklid_library(peeklid_gestures watcher/gestures peeklid_platform)
target_link_libraries(peeklid_watcher PUBLIC peeklid_gestures)
