#include "watcher/scenes/runner/script/ScenePrinter.h"

#include <QHash>

namespace {

// Each identity of its own gets an axis of its own, this far out: distinct
// identities lie more than 14 apart, far beyond any limit of the profile.
constexpr float cornerValue = 10;
// Axes from here on are for `like` offsets (one per identity) and the spread.
constexpr int likeAxes = 24;
constexpr int spreadAxes = 48;
constexpr int spreadAxisCount = ScenePrinter::dims - spreadAxes;

double overlap(const QRectF& a, const QRectF& b)
{
    const QRectF both = a.intersected(b);
    if (both.isEmpty())
        return 0;
    const double shared = both.width() * both.height();
    return shared / (a.width() * a.height() + b.width() * b.height() - shared);
}

}  // namespace

ScenePrinter::ScenePrinter(const std::vector<SceneScript::Identity>& identities, const QString& file)
{
    const size_t n = identities.size();
    photos_.resize(n);
    for (size_t i = 0; i < n; ++i)
        if (identities[i].photo) {
            photos_[i] = ScenePhotos::of(*identities[i].photo, file);
            if (!photos_[i].profile.empty())
                revision_ = photos_[i].profile.front().revision;
        }
    centres_.resize(n);
    spreads_.resize(n);
    printed_.assign(n, 0);
    QHash<QString, size_t> byName;
    byName.reserve(qsizetype(n));
    for (size_t i = 0; i < n; ++i)
        byName.insert(identities[i].name, i);
    int corners = 0;
    // Down a chain of likes to the first centre known or of its own, then the
    // centres back up it: each identity's centre is made once.
    std::vector<size_t> chain;
    for (size_t i = 0; i < n; ++i) {
        chain.clear();
        size_t at = i;
        while (centres_[at].values.empty() && identities[at].like) {
            chain.push_back(at);
            at = byName.value(*identities[at].like);
        }
        if (centres_[at].values.empty()) {
            FeaturePrint& own = centres_[at];
            own.revision = 1;
            own.values.assign(dims, 0.0f);
            own.values[size_t(corners++ % likeAxes)] = cornerValue;
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            centres_[*it] = centres_[at];
            centres_[*it].values[size_t(likeAxes + int(*it) % (spreadAxes - likeAxes))] +=
                float(identities[*it].distance);
            at = *it;
        }
        spreads_[i] = identities[i].spread;
    }
}

FeaturePrint ScenePrinter::printOf(size_t identity, int k, bool far) const
{
    if (const ScenePhotos::Prints& photo = photos_[identity]; !photo.near.empty()) {
        const std::vector<FeaturePrint>& prints = far && !photo.far.empty() ? photo.far : photo.near;
        return prints[size_t(k) % prints.size()];
    }
    // Two prints on different spread axes lie spread × √2 apart; half of that
    // from the centre each, so the spread is their distance.
    FeaturePrint print = centres_[identity];
    print.values[size_t(spreadAxes + k % spreadAxisCount)] += float(spreads_[identity] / 1.4142135623730951);
    return print;
}

FeaturePrint ScenePrinter::profileOf(size_t identity, int k) const
{
    if (const ScenePhotos::Prints& photo = photos_[identity]; !photo.profile.empty())
        return photo.profile[size_t(k) % photo.profile.size()];
    return printOf(identity, k);
}

std::optional<FeaturePrint> ScenePrinter::print(const VideoFrame&, const QRectF& crop, bool far)
{
    const std::pair<QRectF, size_t>* best = nullptr;
    double bestOverlap = 0;
    for (const auto& face : faces_) {
        const double o = overlap(face.first, crop);
        if (o > bestOverlap) {
            bestOverlap = o;
            best = &face;
        }
    }
    if (!best)
        return std::nullopt;
    return printOf(best->second, printed_[best->second]++, far);
}
