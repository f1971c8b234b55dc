/*
 * Copies a rectangle of the root window into a System V memory segment that the X server has
 * attached too, and hands the pixels out as a QImage that borrows that memory. Preparing and
 * grabbing take the same path: clip checks the screen's pixel layout and limits the area, then
 * ensure keeps or replaces the segment. The segment's address, size and server-side id are shared
 * by all calls, so a picture must be released before the next one. An unfit layout or a segment
 * that cannot be made sets unsupported_, which nothing resets, and clip then returns an empty
 * area.
 */
#include "platform/linux/covers/X11ScreenGrab.h"

#include "platform/linux/x11/X11Display.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>

namespace {
struct Wipe {
    void* memory;
    size_t bytes;
};

// QImage runs this once the last copy sharing the pixels is gone. The segment must still be
// attached then, so the picture has to go before the segment is replaced or its owner destroyed.
void wipe(void* info)
{
    auto* w = static_cast<Wipe*>(info);
    std::memset(w->memory, 0, w->bytes);
    delete w;
}
}

X11ScreenGrab::~X11ScreenGrab() { release(); }

void X11ScreenGrab::release()
{
    if (segment_)
        if (xcb_connection_t* c = X11Display::connection())
            xcb_shm_detach(c, segment_);
    if (memory_)
        shmdt(memory_);
    memory_ = nullptr;
    segment_ = 0;
    size_ = 0;
    shmId_ = -1;
}

bool X11ScreenGrab::ensure(size_t bytes)
{
    // The segment only grows: after 1920x1080 (8,294,400 bytes), an 800x600 request (1,920,000
    // bytes) reuses it.
    if (memory_ && size_ >= bytes)
        return true;
    release();
    xcb_connection_t* c = X11Display::connection();
    if (!c)
        return false;
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    if (!shm || !shm->present)
        return false;
    // Readable and writable by this user only, and removed as soon as the server
    // holds it, so no other process can attach it later.
    shmId_ = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shmId_ < 0)
        return false;
    memory_ = shmat(shmId_, nullptr, 0);
    if (memory_ == reinterpret_cast<void*>(-1)) {
        memory_ = nullptr;
        shmctl(shmId_, IPC_RMID, nullptr);
        return false;
    }
    segment_ = xcb_generate_id(c);
    xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_checked(c, segment_, uint32_t(shmId_), 0));
    // The check above waited for the server's answer, so the id is no longer needed. The memory
    // itself lives on until the last side detaches.
    shmctl(shmId_, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        // The server refused this id, so release must not detach it; it still unmaps the memory on
        // this side.
        segment_ = 0;
        release();
        return false;
    }
    size_ = bytes;
    return true;
}

QRect X11ScreenGrab::clip(const QRect& area)
{
    xcb_connection_t* c = X11Display::connection();
    if (!c || unsupported_)
        return {};
    const xcb_setup_t* setup = xcb_get_setup(c);
    auto it = xcb_setup_roots_iterator(setup);
    // Stops at the last screen when the number is larger than the list.
    for (int i = X11Display::screenNumber(); i > 0 && it.rem > 1; --i)
        xcb_screen_next(&it);
    const xcb_screen_t* screen = it.data;
    // Only the common 32-bit little-endian layout maps straight onto an image.
    bool layout = (screen->root_depth == 24 || screen->root_depth == 32) &&
                  setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    bool bits32 = false;
    // Depth alone does not settle the pixel size: depth 24 can also be stored in 3 bytes, which
    // would break the 4-byte rows used below.
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == screen->root_depth)
            bits32 = f.data->bits_per_pixel == 32;
    if (!layout || !bits32) {
        unsupported_ = true;
        return {};
    }
    depth_ = screen->root_depth;
    // An area starting at x = -100 and 500 wide comes back starting at 0 and 400 wide, so a
    // picture can be smaller than asked for.
    return area & QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
}

void X11ScreenGrab::prepare(const QRect& area)
{
    const QRect clipped = clip(area);
    if (clipped.isEmpty())
        return;
    const size_t bytes = size_t(clipped.width()) * size_t(clipped.height()) * 4;
    if (!ensure(bytes)) {
        unsupported_ = true;
        return;
    }
    // The first touch of each page costs a fault, on this side and on the
    // server's; pay them now. The server reads the (blank) buffer into a
    // scratch pixmap without any reply to wait for.
    std::memset(memory_, 0, bytes);
    xcb_connection_t* c = X11Display::connection();
    const auto width = uint16_t(clipped.width());
    const auto height = uint16_t(clipped.height());
    const xcb_pixmap_t scratch = xcb_generate_id(c);
    xcb_create_pixmap(c, depth_, scratch, X11Display::root(), width, height);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, scratch, 0, nullptr);
    xcb_shm_put_image(c, scratch, gc, width, height, 0, 0, width, height, 0, 0, depth_, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                      segment_, 0);
    xcb_free_gc(c, gc);
    xcb_free_pixmap(c, scratch);
    xcb_flush(c);
}

QImage X11ScreenGrab::grab(const QRect& area)
{
    const QRect clipped = clip(area);
    if (clipped.isEmpty())
        return {};
    const size_t bytes = size_t(clipped.width()) * size_t(clipped.height()) * 4;
    if (!ensure(bytes)) {
        unsupported_ = true;
        return {};
    }
    xcb_connection_t* c = X11Display::connection();
    // The pixels arrive in the segment; the reply only says that they are there. Without one this
    // grab gives a null image, but unsupported_ stays unset and the next grab tries again.
    auto* reply = xcb_shm_get_image_reply(
        c,
        xcb_shm_get_image(c, X11Display::root(), int16_t(clipped.x()), int16_t(clipped.y()),
                          uint16_t(clipped.width()), uint16_t(clipped.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                          segment_, 0),
        nullptr);
    if (!reply)
        return {};
    std::free(reply);
    // The size passed on is this picture's, not the segment's, so only the part just written is
    // wiped.
    return QImage(static_cast<uchar*>(memory_), clipped.width(), clipped.height(), qsizetype(clipped.width()) * 4,
                  QImage::Format_RGB32, wipe, new Wipe{memory_, bytes});
}
