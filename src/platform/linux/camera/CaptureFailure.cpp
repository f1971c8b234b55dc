#include "platform/linux/camera/CaptureFailure.h"

#include <gst/gst.h>

#include <cerrno>
#include <cstring>

CaptureBackend::Result CaptureFailure::fromError(const GError* error, const char* debug)
{
    using Outcome = CaptureBackend::Result::Outcome;
    if (!error)
        return {Outcome::timedOut, {}};
    const bool busyError = error->domain == GST_RESOURCE_ERROR && error->code == GST_RESOURCE_ERROR_BUSY;
    // Some busy devices only fail to hand out buffers; the system's own text
    // for EBUSY in the details tells.
    const bool busyDetail = debug && std::strstr(debug, std::strerror(EBUSY));
    if (busyError || busyDetail)
        return {Outcome::busy, QString::fromUtf8(error->message)};
    return {Outcome::failed, QString::fromUtf8(error->message)};
}
