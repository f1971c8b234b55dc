/*
 * Turns a photo named by a scene into three sets of feature prints: the stored profile's, and the
 * near and far ones handed to analyses. The photo is looked up among the fixtures, its face is
 * found, and slightly different crops of that face are printed, some from a mirrored copy. A
 * missing model, photo or face ends in a SceneError that starts with the photo's name. One shared
 * printer serves the whole process once installed, so the models are loaded once for it.
 */
#include "watcher/scenes/runner/photos/ScenePhotoPrinter.h"

#include "platform/linux/vision/BlazeFaceDetector.h"
#include "platform/linux/vision/DlibLandmarkDetector.h"
#include "platform/linux/vision/FaceRecognitionPrinter.h"
#include "platform/linux/vision/FrameImages.h"
#include "platform/linux/vision/detectors/Photos.h"
#include "watcher/scenes/runner/script/SceneError.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <filesystem>

namespace {

[[noreturn]] void fail(const SceneScript::Photo& photo, const QString& problem)
{
    throw SceneError((photo.file + QStringLiteral(": ") + problem).toStdString());
}

// Matches on the file name alone, whatever the folder; the first match wins.
std::string pathOf(const SceneScript::Photo& photo)
{
    for (const std::string& path : Photos::withPeople())
        if (std::filesystem::path(path).filename().string() == photo.file.toStdString())
            return path;
    fail(photo, QStringLiteral("not a fixture photo with people (see tests/platform/linux/vision/detectors/README.md)"));
}

// A square around the face, as the watcher crops faces to print them,
// moved by `dx`, `dy` face widths and grown by `scale`.
QRectF cropOf(const QRectF& box, double dx, double dy, double scale)
{
    // Both shifts are measured in face widths. A box 0.10 wide and 0.12 high gives a side of 0.132
    // at scale 1, and a dx of 0.03 moves it by 0.003.
    const double side = std::max(box.width(), box.height()) * 1.1 * scale;
    const QPointF c = box.center() + QPointF(dx * box.width(), dy * box.width());
    return {c.x() - side / 2, c.y() - side / 2, side, side};
}

// Only x changes: a box at 0.2 that is 0.1 wide lands at 0.7.
QRectF mirrored(const QRectF& box)
{
    return {1 - box.x() - box.width(), box.y(), box.width(), box.height()};
}

struct Variant {
    double dx, dy, scale;
};
// The profile's crops, and the analyses' (each also from the mirrored photo).
constexpr Variant profileCrops[] = {{0, 0, 1},      {0.03, 0, 1},    {-0.03, 0, 1},   {0, 0.03, 1},
                                    {0, -0.03, 1},  {0, 0, 1.06},    {0, 0, 0.95},    {0.02, 0.02, 1.03},
                                    {-0.02, -0.02, 0.97}, {0.02, -0.02, 1}, {-0.02, 0.02, 1}, {0, 0, 1.1}};
// Four crops in two orientations give at most eight near prints and eight far ones.
constexpr Variant sceneCrops[] = {{0.04, 0.01, 1.02}, {-0.04, -0.01, 0.98}, {0.01, 0.04, 1.05}, {-0.01, -0.04, 0.96}};

}  // namespace

// Defined here because the header only declares the detector and printer classes, and unique_ptr
// needs the full types to destroy them.
ScenePhotoPrinter::ScenePhotoPrinter() = default;
ScenePhotoPrinter::~ScenePhotoPrinter() = default;

void ScenePhotoPrinter::load()
{
    // The printer is set last, so its presence means both members are ready.
    if (printer_)
        return;
    finder_ = std::make_unique<BlazeFaceDetector>();
    printer_ = std::make_unique<FaceRecognitionPrinter>(std::make_shared<DlibLandmarkDetector>());
}

bool ScenePhotoPrinter::available()
{
    load();
    return finder_->available() && printer_->available();
}

ScenePhotos::Prints ScenePhotoPrinter::prints(const SceneScript::Photo& photo)
{
    // This check also loads the models, so it must come before any use of the finder or printer.
    if (!available())
        fail(photo, QStringLiteral("the face models are missing: run tools/setup/models.sh"));
    const cv::Mat picture = Photos::load(pathOf(photo));
    if (picture.empty())
        fail(photo, QStringLiteral("the photo is missing: install the packages tools/packages/test-*.txt list"));
    cv::Mat flipped;
    cv::flip(picture, flipped, 1);
    const FramePtr frame = FrameImages::fromBgr(picture);
    const FramePtr mirror = FrameImages::fromBgr(flipped);

    // The found face nearest the hint, or the largest; video coordinates.
    const auto found = finder_->faces(*frame, {QRectF(0, 0, 1, 1)})[0];
    if (found.empty())
        fail(photo, QStringLiteral("no face found"));
    // The hint counts pixels from the top, while video coordinates run upwards from the bottom. A
    // lower edge at row 300 of 400 becomes y 0.25.
    const QRectF hint = photo.face.isEmpty()
                            ? QRectF()
                            : QRectF(photo.face.x() / picture.cols, 1 - photo.face.bottom() / picture.rows,
                                     photo.face.width() / picture.cols, photo.face.height() / picture.rows);
    // Without a hint the comparison is turned round, so the minimum is the widest face. Squared
    // distances are enough to rank by nearness.
    const auto best = std::min_element(found.begin(), found.end(), [&](const auto& a, const auto& b) {
        if (hint.isEmpty())
            return a.box.width() > b.box.width();
        const QPointF da = a.box.center() - hint.center(), db = b.box.center() - hint.center();
        return QPointF::dotProduct(da, da) < QPointF::dotProduct(db, db);
    });
    // The nearest face may still be someone else's, so it has to touch the box given.
    if (!hint.isEmpty() && !best->box.intersects(hint))
        fail(photo, QStringLiteral("no face found in the box given"));
    const QRectF box = best->box;

    ScenePhotos::Prints prints;
    for (const Variant& v : profileCrops)
        if (auto p = printer_->print(*frame, cropOf(box, v.dx, v.dy, v.scale), false))
            prints.profile.push_back(std::move(*p));
    for (const Variant& v : sceneCrops)
        for (const bool flip : {false, true}) {
            // The crop is shifted first and mirrored afterwards, so it covers the same part of the
            // face in either picture.
            const QRectF crop = cropOf(box, v.dx, v.dy, v.scale);
            const VideoFrame& from = flip ? *mirror : *frame;
            if (auto p = printer_->print(from, flip ? mirrored(crop) : crop, false))
                prints.near.push_back(std::move(*p));
            if (auto p = printer_->print(from, flip ? mirrored(crop) : crop, true))
                prints.far.push_back(std::move(*p));
        }
    // Crops that fail to print are passed over, so a set may end up short. Far prints may be
    // missing altogether, since ScenePrinter then falls back to the near ones.
    if (prints.profile.empty() || prints.near.empty())
        fail(photo, QStringLiteral("the face could not be printed"));
    return prints;
}

void ScenePhotoPrinter::install()
{
    // Static, so it outlives this call and the installed function can go on using it.
    static ScenePhotoPrinter shared;
    ScenePhotos::install([](const SceneScript::Photo& photo) { return shared.prints(photo); });
}
