/*
 * Keeps a running balance of faces whose yaw and nose turn agree or disagree in sign; only the
 * sign is stored, so the balance does not outlive the object.
 */
#include "watcher/verdict/WatchYawSign.h"

#include "platform/files/Defaults.h"
#include "watcher/scene/WatchMeasure.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kKey = QStringLiteral("watchYawSign");
// Degrees of yaw and of turn a face needs to tell a sign.
constexpr double kClearTurn = 12;

}  // namespace

bool WatchYawSign::vote(const WatchMeasure& m)
{
    if (m.bodyOnly || !m.yaw || !m.turn || std::abs(*m.yaw) < kClearTurn || std::abs(*m.turn) < kClearTurn)
        return false;
    const int sum = votes + (*m.yaw * *m.turn > 0 ? 1 : -1);
    votes = std::clamp(sum, -maxVotes, maxVotes);
    // An unknown sign settles at a balance of 10, but a known +1 turns only at -20: at -19 the
    // target is already -1, yet the sign stays.
    const int target = sum >= settleAt ? 1 : sum <= -settleAt ? -1 : sign;
    if (target == sign || (sign != 0 && std::abs(votes) < flipAt))
        return false;
    sign = target;
    return true;
}

int WatchYawSign::load(const Defaults& defaults)
{
    const auto stored = defaults.object(kKey);
    if (!stored || !stored->isDouble())
        return 0;
    const double value = stored->toDouble();
    return value > 0 ? 1 : value < 0 ? -1 : 0;
}

void WatchYawSign::save(Defaults& defaults) const
{
    defaults.set(kKey, sign);
}
