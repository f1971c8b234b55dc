/*
 * Borrows a frame's luma plane by pointer, so the view owns no pixels.
 */
#include "watcher/scene/LumaView.h"

#include "platform/camera/VideoFrame.h"

LumaView LumaView::of(const VideoFrame& frame)
{
    if (!frame.valid())
        return {};
    return {frame.luma(), frame.width(), frame.height(), frame.lumaBytesPerRow()};
}
