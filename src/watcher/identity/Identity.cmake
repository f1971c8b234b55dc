# The user's face profile and the recognition of the user: plain code over the
# tracks, the face printer and the stored profile, with no queue or camera of
# its own. The watcher's decision pass calls in on its ".watch" queue.
# prints/ the face prints and the stored profile; you/ which face is the user.
peeklid_library(peeklid_identity watcher/identity peeklid_watcher_tracks peeklid_platform TOPICS prints you)
target_link_libraries(peeklid_watcher PUBLIC peeklid_identity)
