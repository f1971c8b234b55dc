#pragma once

#include "platform/vision/FeaturePrint.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The stored form of the user's face profile: a 20-byte header (the magic
// "PKLPRINT", the format version, the print model's revision and the length of
// one print, each number a little-endian 32-bit integer), then every print as
// little-endian 32-bit floats, one after another. Nothing else: no picture, no
// times, no count (the size says it).
class ProfileCodec {
public:
    static constexpr std::array<char, 8> magic = {'P', 'K', 'L', 'P', 'R', 'I', 'N', 'T'};
    static constexpr uint32_t version = 1;
    static constexpr int headerSize = 20;
    // Far more numbers than any print model gives; a larger length is not ours.
    static constexpr uint32_t maxLength = 65536;

    struct Decoded {
        enum class Status {
            prints,         // the profile (possibly empty)
            otherRevision,  // a sound file of another print model: nothing usable
            unreadable,     // not a profile, a newer format, truncated or damaged
        };
        Status status = Status::unreadable;
        std::vector<FeaturePrint> prints;
    };

    // The prints of `revision`, in stored order. Prints that are not of that
    // revision or not as long as the first one are left out.
    static QByteArray encode(int revision, std::span<const FeaturePrint* const> prints);
    static Decoded decode(const QByteArray& data, int revision);
};
