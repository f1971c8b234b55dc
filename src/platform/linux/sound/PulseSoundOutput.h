#pragma once

#include "platform/desktop/SoundOutput.h"

#include <chrono>
#include <memory>

class Queue;

// Sound output through the PulseAudio client library (PipeWire desktops serve
// it too). Devices are sinks, named as the server names them. A sink has one
// element, 0, with a mute switch and a volume (the loudest channel; writing it
// keeps the balance between channels).
//
// The library runs its own thread. Each call waits at most `wait` for the
// server's answer; a server that stops answering is dropped at once and
// reconnected in the background, so calls fail fast until it is back.
class PulseSoundOutput final : public SoundOutput {
public:
    explicit PulseSoundOutput(Queue& mainQueue, std::chrono::milliseconds wait = std::chrono::milliseconds(500));
    ~PulseSoundOutput() override;

    PulseSoundOutput(const PulseSoundOutput&) = delete;
    PulseSoundOutput& operator=(const PulseSoundOutput&) = delete;

    std::optional<QString> defaultDevice() override;
    std::optional<bool> settable(const QString& device, Control control, uint32_t element) override;
    std::optional<float> read(const QString& device, Control control, uint32_t element) override;
    bool write(const QString& device, Control control, uint32_t element, float value) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
