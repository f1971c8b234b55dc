/*
 * Asks XFixes to report changes of the compositor selection, then picks those events out of Qt's
 * native event stream and turns them into a signal. The constructor gives up quietly at the first
 * thing that is missing, leaving connection_ null.
 */
#include "platform/linux/covers/X11CompositorWatch.h"

#include "platform/linux/x11/X11Display.h"

#include <QCoreApplication>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>

X11CompositorWatch::X11CompositorWatch()
{
    xcb_connection_t* c = X11Display::connection();
    if (!c)
        return;
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        return;
    // Every client states the version it speaks before its first XFixes request.
    std::free(xcb_xfixes_query_version_reply(
        c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
    selection_ = X11Display::atom("_NET_WM_CM_S" + QByteArray::number(X11Display::screenNumber()));
    if (!selection_)
        return;
    // The last two masks cover an owner that vanishes without giving up the selection, such as a
    // compositor that crashes.
    xcb_xfixes_select_selection_input(c, X11Display::root(), selection_,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(c);
    // Set only once the request is sent, so the destructor removes the filter only where it was
    // installed.
    connection_ = c;
    firstEvent_ = xfixes->first_event;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11CompositorWatch::~X11CompositorWatch()
{
    if (connection_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11CompositorWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client and is masked off: with a first event of 87,
    // both 87 and 215 match.
    if ((event->response_type & 0x7f) != firstEvent_ + XCB_XFIXES_SELECTION_NOTIFY)
        return false;
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    if (notify->selection == selection_)
        QMetaObject::invokeMethod(this, &X11CompositorWatch::changed, Qt::QueuedConnection);
    // Qt follows the compositor too; the event is its as well.
    return false;
}
