#pragma once

#include "platform/camera/CameraSystem.h"

#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Queue;
typedef struct _GstDevice GstDevice;
typedef struct _GstDeviceMonitor GstDeviceMonitor;
typedef struct _GstMessage GstMessage;

// The cameras GStreamer's device monitor sees through Video4Linux. When a
// GStreamer source description is given as the test source, it comes first,
// as "Test source"; tests and people without a camera use it.
class GStreamerCameraSystem final : public CameraSystem {
public:
    static constexpr const char* testSourceVariable = "PEEKLID_CAMERA_SOURCE";

    // The test source from the environment variable above.
    explicit GStreamerCameraSystem(Queue& main);
    GStreamerCameraSystem(Queue& main, QString testSource);
    ~GStreamerCameraSystem() override;

    GStreamerCameraSystem(const GStreamerCameraSystem&) = delete;
    GStreamerCameraSystem& operator=(const GStreamerCameraSystem&) = delete;

    std::vector<CameraDevice> devices() override;
    void onChange(Listener listener) override;
    void openPrivacySettings() override;

    // The listed form of a test source description.
    static CameraDevice testSourceDevice(const QString& description);

private:
    struct Callbacks;
    // Lives as long as a job for the main queue may refer to it.
    struct Listeners {
        std::vector<Listener> all;
    };
    void handle(GstMessage* message);
    static std::optional<CameraDevice> fromDevice(GstDevice* device);

    Queue& main_;
    QString testSource_;
    GstDeviceMonitor* monitor_ = nullptr;
    std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
    std::mutex mutex_;
    bool watching_ = false;  // device messages count once the first listing is done
};
