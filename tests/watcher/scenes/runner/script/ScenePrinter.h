#pragma once

#include "platform/vision/FacePrinter.h"
#include "watcher/scenes/runner/ScenePhotos.h"
#include "watcher/scenes/runner/script/SceneScript.h"

#include <QRectF>

#include <utility>
#include <vector>

// Feature prints for the scene's identities, and a printer that answers for
// the actor whose face box best covers the crop it is asked about. Each
// identity's prints lie around one point of its own: far from every other
// point, or at the scripted distance from the identity it is "like". Prints of
// one identity vary along axes no point uses, `spread` apart. An identity
// from a photo has the real prints of its face instead (see ScenePhotos).
class ScenePrinter final : public FacePrinter {
public:
    static constexpr int dims = 64;

    // `file`: the scene's, for the message when photo faces cannot be printed.
    explicit ScenePrinter(const std::vector<SceneScript::Identity>& identities, const QString& file = {});

    // The faces in the picture now: each box with its identity's index.
    void setFaces(std::vector<std::pair<QRectF, size_t>> faces) { faces_ = std::move(faces); }
    // The k-th print of an identity.
    FeaturePrint printOf(size_t identity, int k, bool far = false) const;
    // The k-th print the user's stored profile holds of an identity.
    FeaturePrint profileOf(size_t identity, int k) const;

    bool available() const override { return true; }
    // The real printer's when the scene has photo faces.
    int revision() const override { return revision_; }
    std::optional<FeaturePrint> print(const VideoFrame& frame, const QRectF& crop, bool far) override;

private:
    int revision_ = 1;
    std::vector<FeaturePrint> centres_;
    // Per identity; empty but for photo faces.
    std::vector<ScenePhotos::Prints> photos_;
    std::vector<double> spreads_;
    std::vector<int> printed_;
    std::vector<std::pair<QRectF, size_t>> faces_;
};
