#include "watcher/identity/DeskSeat.h"

#include "platform/files/Defaults.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace {

const QString kKey = QStringLiteral("watchSeat");
// The largest sample count a double holds exactly.
constexpr double kMaxSamples = 9007199254740992.0;

}  // namespace

bool DeskSeat::learn(const QRectF& box)
{
    const double n = double(std::min(samples, maxWeight));
    width = (box.width() + n * width) / (n + 1);
    centre = (box.center() + n * centre) / (n + 1);
    ++samples;
    return samples % saveEvery == 0;
}

std::optional<DeskSeat> DeskSeat::load(const Defaults& defaults)
{
    const auto stored = defaults.object(kKey);
    if (!stored || !stored->isArray())
        return std::nullopt;
    const QJsonArray numbers = stored->toArray();
    if (numbers.size() != 4)
        return std::nullopt;
    double a[4];
    for (int i = 0; i < 4; ++i) {
        if (!numbers[i].isDouble() || !std::isfinite(numbers[i].toDouble()))
            return std::nullopt;
        a[i] = numbers[i].toDouble();
    }
    // The count is written as a whole number; one out of reach would make the
    // averages meaningless, so such a seat is learned anew.
    if (a[0] < 0 || !(a[3] >= 0 && a[3] <= kMaxSamples))
        return std::nullopt;
    // A face wider than the picture was never seen: such a width would place
    // every face out of reach and never seat the user again.
    if (a[0] > 1)
        return std::nullopt;
    DeskSeat seat;
    seat.width = a[0];
    seat.centre = {a[1], a[2]};
    seat.samples = int64_t(a[3]);
    return seat;
}

void DeskSeat::save(Defaults& defaults) const
{
    defaults.set(kKey, QJsonArray{width, centre.x(), centre.y(), double(samples)});
}

void DeskSeat::remove(Defaults& defaults)
{
    defaults.remove(kKey);
}
