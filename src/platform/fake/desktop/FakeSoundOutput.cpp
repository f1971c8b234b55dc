/*
 * Looks settings up in a map keyed by device, control and element together, so a call must match
 * all three. Tests fill it through add() and change entries in place through at(). A missing
 * control gives no value and refuses writes, while at() throws.
 */
#include "platform/fake/desktop/FakeSoundOutput.h"

#include <stdexcept>

std::optional<bool> FakeSoundOutput::settable(const QString& device, Control control, uint32_t element)
{
    auto it = controls_.find({device, control, element});
    if (it == controls_.end())
        return std::nullopt;
    return it->second.settable;
}

std::optional<float> FakeSoundOutput::read(const QString& device, Control control, uint32_t element)
{
    auto it = controls_.find({device, control, element});
    if (it == controls_.end() || it->second.failRead)
        return std::nullopt;
    return it->second.value;
}

bool FakeSoundOutput::write(const QString& device, Control control, uint32_t element, float value)
{
    auto it = controls_.find({device, control, element});
    // A refused write changes neither the value nor the log. failWrite refuses even while
    // settable() still answers true.
    if (it == controls_.end() || it->second.failWrite || !it->second.settable)
        return false;
    it->second.value = value;
    writes_.push_back({device, control, element, value});
    return true;
}

FakeSoundOutput::Setting& FakeSoundOutput::add(const QString& device, Control control, uint32_t element,
                                               Setting setting)
{
    // The returned reference stays valid as other controls are added; adding the same key again
    // overwrites the setting it refers to.
    return controls_[{device, control, element}] = setting;
}

FakeSoundOutput::Setting& FakeSoundOutput::at(const QString& device, Control control, uint32_t element)
{
    auto it = controls_.find({device, control, element});
    if (it == controls_.end())
        throw std::out_of_range("no such control");
    return it->second;
}

void FakeSoundOutput::switchDefault(const QString& device)
{
    default_ = device;
    emit defaultDeviceChanged();
}
