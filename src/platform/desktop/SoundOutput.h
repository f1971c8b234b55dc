#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// The sound output devices of the machine, reached by device name. A device has
// numbered elements: 0 is the device as a whole, 1 and up its channels; each may
// have a mute switch and a volume (0…1, 0 silent). Every call answers within a
// short time limit and reports a failure as "nothing". Main thread only.
class SoundOutput : public QObject {
    Q_OBJECT
public:
    enum class Control { mute, volume };

    virtual ~SoundOutput() = default;

    // The device that sound goes to now; nothing when it cannot be learned.
    virtual std::optional<QString> defaultDevice() = 0;
    // Whether the control can be changed; nothing when the element lacks it or
    // the question failed.
    virtual std::optional<bool> settable(const QString& device, Control control, uint32_t element) = 0;
    // The control's value: the mute switch as 0 (off) or 1 (on), the volume as is.
    virtual std::optional<float> read(const QString& device, Control control, uint32_t element) = 0;
    // Sets the control and waits for the change to be acknowledged.
    virtual bool write(const QString& device, Control control, uint32_t element, float value) = 0;

signals:
    // On the main queue, after the default device may have changed, including
    // after the sound server came (back).
    void defaultDeviceChanged();
};
