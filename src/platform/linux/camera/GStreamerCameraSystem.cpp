/*
 * Lists Video4Linux cameras through a GStreamer device monitor and reports when one comes or goes.
 * devices() runs each monitored device through fromDevice(), which drops other kinds and builds
 * the identity, pipeline source and formats. Device messages take another path: the bus handler
 * passes them to handle(), on whichever thread posted them, and handle() queues the listener calls
 * on the main queue. If GStreamer cannot start, the monitor stays null and only a given test
 * source is listed.
 */
#include "platform/linux/camera/GStreamerCameraSystem.h"

#include <gst/gst.h>

#include "platform/timing/Queue.h"
#include "platform/linux/camera/CameraPrivacySettings.h"
#include "platform/linux/camera/CapsFormats.h"
#include "platform/linux/camera/GStreamer.h"
#include "platform/linux/camera/V4l2Node.h"

#include <algorithm>
#include <set>

namespace {

QString text(const GstStructure* structure, const char* field)
{
    const gchar* value = structure ? gst_structure_get_string(structure, field) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

QString quoted(QString value)
{
    // Backslashes go first; otherwise those added before the quotes would be doubled too.
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

}

struct GStreamerCameraSystem::Callbacks {
    static GstBusSyncReply message(GstBus*, GstMessage* message, gpointer self)
    {
        static_cast<GStreamerCameraSystem*>(self)->handle(message);
        // A dropped message is ours to release; it holds its device.
        gst_message_unref(message);
        // Handled on the spot, so the message need not pile up in the bus's queue.
        return GST_BUS_DROP;
    }
};

GStreamerCameraSystem::GStreamerCameraSystem(Queue& main)
    : GStreamerCameraSystem(main, qEnvironmentVariable(testSourceVariable))
{
}

GStreamerCameraSystem::GStreamerCameraSystem(Queue& main, QString testSource)
    : main_(main), testSource_(std::move(testSource).trimmed())
{
    if (!GStreamer::init())
        return;
    monitor_ = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor_, "Video/Source", nullptr);
    // Other providers (PipeWire's) may hide Video4Linux's; we read that one only.
    gst_device_monitor_set_show_all_devices(monitor_, TRUE);
    GstBus* bus = gst_device_monitor_get_bus(monitor_);
    // Installed before the start so that no message is left on the bus; handle() ignores those
    // that come while `watching_` is false.
    gst_bus_set_sync_handler(bus, &Callbacks::message, this, nullptr);
    gst_object_unref(bus);
    gst_device_monitor_start(monitor_);
    // The handler may read the flag from another thread.
    std::lock_guard lock(mutex_);
    watching_ = true;
}

GStreamerCameraSystem::~GStreamerCameraSystem()
{
    if (!monitor_)
        return;
    // The handler holds a bare `this`, so the monitor is stopped and the handler removed before
    // the object goes away.
    gst_device_monitor_stop(monitor_);
    GstBus* bus = gst_device_monitor_get_bus(monitor_);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(monitor_);
}

CameraDevice GStreamerCameraSystem::testSourceDevice(const QString& description)
{
    return {QStringLiteral("test-source"), QStringLiteral("Test source"), CameraDevice::Kind::testSource,
            description, {}};
}

std::vector<CameraDevice> GStreamerCameraSystem::devices()
{
    std::vector<CameraDevice> found;
    if (!testSource_.isEmpty())
        found.push_back(testSourceDevice(testSource_));
    if (!monitor_)
        return found;
    std::set<QString> seen;
    GList* listed = gst_device_monitor_get_devices(monitor_);
    for (GList* item = listed; item; item = item->next) {
        auto device = fromDevice(GST_DEVICE(item->data));
        // Of several devices with the same id, the first one listed is kept.
        if (device && seen.insert(device->id).second)
            found.push_back(std::move(*device));
    }
    // The list and a reference to each device are the caller's to release.
    g_list_free_full(listed, gst_object_unref);
    return found;
}

std::optional<CameraDevice> GStreamerCameraSystem::fromDevice(GstDevice* device)
{
    // Can be null, which text() accepts. The strings are copied out before the structure is freed.
    GstStructure* properties = gst_device_get_properties(device);
    const QString api = text(properties, "device.api");
    const QString path = text(properties, "device.path");
    const QString driver = text(properties, "v4l2.device.driver");
    if (properties)
        gst_structure_free(properties);
    // The monitor shows every provider's devices, so those of other APIs are sorted out here.
    if (api != QLatin1String("v4l2") || path.isEmpty())
        return std::nullopt;

    const V4l2Node node(path);
    CameraDevice camera;
    camera.id = node.stableId();
    gchar* name = gst_device_get_display_name(device);
    camera.name = QString::fromUtf8(name);
    g_free(name);
    camera.kind = node.kind(driver, camera.name);
    // This is pipeline text, hence the quoting: an open path of /dev/video0 gives v4l2src
    // device="/dev/video0".
    camera.source = QStringLiteral("v4l2src device=") + quoted(node.openPath());
    GstCaps* caps = gst_device_get_caps(device);
    camera.formats = CapsFormats::read(caps);
    if (caps)
        gst_caps_unref(caps);
    return camera;
}

// The list has no lock of its own and is walked by jobs on the main queue, so listeners should be
// added from there.
void GStreamerCameraSystem::onChange(Listener listener) { listeners_->all.push_back(std::move(listener)); }

void GStreamerCameraSystem::openPrivacySettings() { CameraPrivacySettings::open(); }

void GStreamerCameraSystem::handle(GstMessage* message)
{
    Change change;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_DEVICE_ADDED: change = Change::connected; break;
    case GST_MESSAGE_DEVICE_REMOVED: change = Change::disconnected; break;
    default: return;
    }
    {
        std::lock_guard lock(mutex_);
        if (!watching_)
            return;
    }
    // The job may run after this object is destroyed, so it captures the listeners weakly and not
    // `this`; once they are gone it does nothing.
    main_.async([weak = std::weak_ptr(listeners_), change] {
        if (auto listeners = weak.lock())
            for (const Listener& listener : listeners->all)
                listener(change);
    });
}
