# The gesture decisions (wink, covered camera, palm and fist): pure functions
# over plain state, below the watcher, which wires them to its queues.
# hands/ the palm and the fist, from the hand's shape to the sign.
peeklid_library(peeklid_gestures watcher/gestures peeklid_platform TOPICS hands)
target_link_libraries(peeklid_watcher PUBLIC peeklid_gestures)
