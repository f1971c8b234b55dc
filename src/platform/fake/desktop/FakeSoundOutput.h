#pragma once

#include "platform/desktop/SoundOutput.h"

#include <map>
#include <tuple>
#include <vector>

// Scripted sound devices: each control is added by the test with its value,
// whether it is settable and whether reading or writing it fails.
class FakeSoundOutput final : public SoundOutput {
public:
    struct Setting {
        float value = 0;
        bool settable = true;
        bool failRead = false;
        bool failWrite = false;
    };
    struct Write {
        QString device;
        Control control;
        uint32_t element;
        float value;
        bool operator==(const Write&) const = default;
    };

    std::optional<QString> defaultDevice() override { return default_; }
    std::optional<bool> settable(const QString& device, Control control, uint32_t element) override;
    std::optional<float> read(const QString& device, Control control, uint32_t element) override;
    bool write(const QString& device, Control control, uint32_t element, float value) override;

    // Adds or replaces one control of a device.
    Setting& add(const QString& device, Control control, uint32_t element, Setting setting);
    // The control, which must exist.
    Setting& at(const QString& device, Control control, uint32_t element);
    // Makes `device` the default without telling anyone.
    void setDefault(std::optional<QString> device) { default_ = std::move(device); }
    // Makes `device` the default and tells the listeners, as the server would.
    void switchDefault(const QString& device);

    // Every successful write, in order.
    const std::vector<Write>& writes() const { return writes_; }

private:
    using Key = std::tuple<QString, Control, uint32_t>;
    std::map<Key, Setting> controls_;
    std::optional<QString> default_;
    std::vector<Write> writes_;
};
