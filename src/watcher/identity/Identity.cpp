#include "watcher/identity/Identity.h"

#include "platform/vision/FacePrinter.h"
#include "platform/camera/VideoFrame.h"
#include "watcher/identity/prints/PrintCrop.h"
#include "watcher/identity/prints/PrintDistances.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Seconds between near prints of the seated user, while the profile fills and after.
constexpr double kFillingGap = 0.3;
constexpr double kLearnGap = 1.0;
// Seconds between far prints, and the age a print of the user needs before a far
// print is measured against it (so that it is not measured against itself).
constexpr double kFarGap = 3;
constexpr double kFarOlderThan = 8;
// Older prints a far print needs before its distance says anything.
constexpr int kFarNeeds = 4;
// Seconds between saves while the profile changes.
constexpr double kSaveGap = 30;

}  // namespace

Identity::Identity(FacePrinter& printer, ProfileFile file)
    : printer_(printer), file_(std::move(file)), revision_(printer.revision() > 0 ? printer.revision() : 1)
{
    for (FeaturePrint& print : file_.load(revision_))
        you_.push_back({std::move(print), loadedTime});
}

std::optional<FeaturePrint> Identity::print(const QRectF& box, const VideoFrame& frame, bool far)
{
    const std::optional<QRectF> crop = PrintCrop::of(box, frame.width(), frame.height());
    if (!crop)
        return std::nullopt;
    return printer_.print(frame, *crop, far);
}

float Identity::nearest(const FeaturePrint& print, std::span<const Entry> entries)
{
    float best = kInfinity;
    for (const Entry& entry : entries)
        if (const auto distance = FeaturePrint::distance(print, entry.print))
            best = std::min(best, *distance);
    return best;
}

Identity::Judgement Identity::judge(const FeaturePrint& print) const
{
    if (!ready())
        return {kInfinity, kInfinity, false};
    Judgement j;
    j.you = nearest(print, you_);
    j.other = nearest(print, others_);
    if (others_.size() >= 3) {
        // Enough other people to compare with: nearer the user than anyone
        // else by a margin, and not far off.
        j.isYou = j.you < PrintDistances::otherMargin * j.other && j.you < PrintDistances::farthestYou;
    } else {
        j.isYou = j.you <= limit();
    }
    return j;
}

float Identity::limitFrom(const DistanceWindow& selfFar, const DistanceWindow& otherNear)
{
    const float far90 = selfFar.percentile(0.9);
    const float base = selfFar.size() >= 3 ? 1.1f * far90 : PrintDistances::startLimit;
    float value = base;
    if (otherNear.size() >= 5) {
        // Halfway between the nearest other people and the user's own drift.
        const float self = selfFar.empty() ? base : far90;
        value = std::min((otherNear.percentile(0.1) + self) / 2, base);
    }
    return std::max(std::min(value, PrintDistances::highestLimit), PrintDistances::lowestLimit);
}

bool Identity::addYou(FeaturePrint print, double now)
{
    if (ready()) {
        const size_t recent = std::min(you_.size(), keptForEver);
        if (nearest(print, std::span(you_).last(recent)) < PrintDistances::nearDuplicate)
            return false;
    }
    you_.push_back({std::move(print), now});
    if (you_.size() > maxYou)
        you_.erase(you_.begin() + long(keptForEver));
    dirty_ = true;
    return true;
}

void Identity::addOther(FeaturePrint print, double now)
{
    if (ready())
        otherNear_.remember(nearest(print, you_));
    others_.push_back({std::move(print), now});
    if (others_.size() > maxOthers)
        others_.erase(others_.begin());
}

std::optional<bool> Identity::learnYou(const QRectF& box, const VideoFrame& frame, double now, bool confirmed)
{
    const double gap = ready() ? kLearnGap : kFillingGap;
    if (now - lastLearn_ < gap)
        return std::nullopt;
    lastLearn_ = now;
    std::optional<bool> result;
    if (std::optional<FeaturePrint> near = print(box, frame, false)) {
        if (!ready()) {
            addYou(std::move(*near), now);
        } else {
            const Judgement j = judge(*near);
            if (!confirmed && !(j.you <= limit())) {
                // Not learned from a face that only its place makes the user; only a
                // print clearly someone else's counts against it.
                if (j.you > PrintDistances::ruledOutBeyond * limit())
                    return false;
                return std::nullopt;
            }
            if (j.you > PrintDistances::learnedUpTo * limit() && j.you >= j.other)
                return false;
            addYou(std::move(*near), now);
            result = true;
        }
    }
    // The far print joins the profile too: only once the face is known to be the user's.
    if ((confirmed || !ready() || result) && now - lastFar_ >= kFarGap) {
        if (std::optional<FeaturePrint> far = print(box, frame, true)) {
            lastFar_ = now;
            float best = kInfinity;
            int older = 0;
            for (const Entry& entry : you_) {
                if (!(now - entry.time > kFarOlderThan))
                    continue;
                ++older;
                if (const auto distance = FeaturePrint::distance(*far, entry.print))
                    best = std::min(best, *distance);
            }
            if (older >= kFarNeeds)
                selfFar_.remember(best);
            // Far prints join the profile too, so the user is known from across the room.
            addYou(std::move(*far), now);
        }
    }
    if (dirty_ && now - lastSave_ > kSaveGap)
        save(now);
    return result;
}

void Identity::save(double now)
{
    lastSave_ = now;
    saving_.clear();
    for (const Entry& entry : you_)
        saving_.push_back(&entry.print);
    if (file_.save(revision_, saving_))
        dirty_ = false;
}

void Identity::saveIfDirty(double now)
{
    if (dirty_)
        save(now);
}

void Identity::forget()
{
    you_.clear();
    selfFar_.clear();
    otherNear_.clear();
    file_.remove();
}

std::string Identity::summary() const
{
    char line[128];
    std::snprintf(line, sizeof line, "views %d others %d far90 %.2f other10 %.2f limit %.2f", count(), othersCount(),
                  double(selfFar_.percentile(0.9)), double(otherNear_.percentile(0.1)), double(limit()));
    return line;
}
