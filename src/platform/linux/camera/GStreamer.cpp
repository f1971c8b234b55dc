/*
 * Initialises GStreamer under a once-flag: threads that arrive during the first call wait for it,
 * and later calls return its stored result, failure included.
 */
#include "platform/linux/camera/GStreamer.h"

#include <gst/gst.h>

#include <cstdio>
#include <mutex>

bool GStreamer::init()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        GError* error = nullptr;
        ready = gst_init_check(nullptr, nullptr, &error);
        if (error) {
            std::fprintf(stderr, "Peeklid: GStreamer did not start: %s\n", error->message);
            g_error_free(error);
        }
    });
    return ready;
}
