/*
 * Turns prints into one flat byte array and back. encode fixes the print length from the first
 * usable print and writes the header before the floats; decode checks everything before it fills a
 * single print, so a caller gets either the whole profile or none. Both go through the same
 * little-endian helpers, which keeps the bytes independent of the machine.
 */
#include "watcher/identity/prints/ProfileCodec.h"

#include <QtEndian>

#include <bit>
#include <cmath>
#include <cstring>

namespace {

void appendNumber(QByteArray& out, uint32_t value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Does no bounds check: the caller must know that four bytes lie at `offset`, as decode does after
// its size test.
uint32_t numberAt(const QByteArray& data, qsizetype offset)
{
    return qFromLittleEndian<uint32_t>(data.constData() + offset);
}

float floatAt(const QByteArray& data, qsizetype offset)
{
    return std::bit_cast<float>(numberAt(data, offset));
}

}  // namespace

QByteArray ProfileCodec::encode(int revision, std::span<const FeaturePrint* const> prints)
{
    // Stays 0 when no print matches; the result is then a bare header, which decode accepts as an
    // empty profile.
    size_t length = 0;
    for (const FeaturePrint* print : prints)
        if (print->revision == revision && !print->values.empty()) {
            length = print->values.size();
            break;
        }
    QByteArray out;
    // An upper bound, since prints skipped below still count here.
    out.reserve(headerSize + qsizetype(prints.size() * length * 4));
    out.append(magic.data(), qsizetype(magic.size()));
    appendNumber(out, version);
    appendNumber(out, uint32_t(revision));
    appendNumber(out, uint32_t(length));
    for (const FeaturePrint* print : prints) {
        if (print->revision != revision || print->values.size() != length)
            continue;
        for (float value : print->values)
            appendNumber(out, std::bit_cast<uint32_t>(value));
    }
    return out;
}

ProfileCodec::Decoded ProfileCodec::decode(const QByteArray& data, int revision)
{
    Decoded result;
    // The size is tested first, so the reads of magic and version stay inside the data.
    if (data.size() < headerSize || std::memcmp(data.constData(), magic.data(), magic.size()) != 0 ||
        numberAt(data, 8) != version)
        return result;
    const int stored = int(numberAt(data, 12));
    const uint32_t length = numberAt(data, 16);
    const qsizetype body = data.size() - headerSize;
    // Two prints of 3 numbers give a 24-byte body, and 24 % 12 is 0. A zero length never reaches
    // the division.
    if (length > maxLength || (length == 0 && body != 0) || (length > 0 && body % (qsizetype(length) * 4) != 0))
        return result;
    const qsizetype numbers = body / 4;
    // A number that is not finite comes from damage, not from any print model.
    for (qsizetype i = 0; i < numbers; ++i)
        if (!std::isfinite(floatAt(data, headerSize + i * 4)))
            return result;
    // Compared only after the damage checks, so a damaged file of another revision still counts as
    // unreadable and ProfileFile sets it aside.
    if (stored != revision) {
        result.status = Decoded::Status::otherRevision;
        return result;
    }
    result.status = Decoded::Status::prints;
    const qsizetype count = length == 0 ? 0 : numbers / qsizetype(length);
    result.prints.resize(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        FeaturePrint& print = result.prints[size_t(i)];
        print.revision = stored;
        print.values.resize(length);
        for (uint32_t k = 0; k < length; ++k)
            print.values[k] = floatAt(data, headerSize + (i * qsizetype(length) + k) * 4);
    }
    return result;
}
