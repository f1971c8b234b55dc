// peeklid-far-face-readings
// How far the readings of a small face can be trusted: every face of the
// fixture photos, cut out and pasted at 32 to 160 pixels wide into a grey
// 1280x720 frame, is analysed a dozen times through the real finder and
// measured as the watcher measures it. Each analysis sees the face a little
// shifted and with a little sensor noise, as a camera would show someone
// standing still. Prints, per face width, how much each reading moves from
// analysis to analysis (the noise a track sees) and how far it lies from the
// same face's reading at its full size (the error a verdict sees). With
// --faces it prints each face's head angles at full size and small instead.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "platform/camera/VideoGeometry.h"
#include "platform/linux/vision/BlazeFaceDetector.h"
#include "platform/linux/vision/DlibLandmarkDetector.h"
#include "platform/linux/vision/FrameImages.h"
#include "platform/linux/vision/PoseNetBodyDetector.h"
#include "platform/linux/vision/detectors/PastedFaces.h"
#include "platform/linux/vision/detectors/Photos.h"
#include "watcher/scene/LumaView.h"
#include "watcher/scene/SceneFinder.h"
#include "watcher/scene/WatchMeasure.h"

namespace {

using PastedFaces::Face;
const cv::Size kFrame = PastedFaces::frameSize;
constexpr int kAnalyses = 12;
// Faces narrower than this in their photo give no full-size reference.
constexpr double kReferenceWidth = 70;

// One reading of one analysis.
struct Reading {
    double width = 0, x = 0;
    std::optional<double> yaw, pitch, turn, pupil, openness;
    double eyePixels = 0;
};

std::vector<Reading> readings(SceneFinder& finder, const Face& face, double width, QPointF centre, uint32_t seed) {
    std::mt19937 random(seed);
    SceneSearch search;
    SceneContext context;
    context.bodies = false;
    std::vector<Reading> out;
    double now = 1000;
    // The first analyses find the face; it is then followed, as a track would.
    for (int i = 0; i < kAnalyses + 6; ++i, now += 0.05) {
        const FramePtr frame = PastedFaces::pasted(face, width, centre, random);
        const SceneFound& found = finder.find(*frame, now, context, search);
        const LumaView luma = LumaView::of(*frame);
        for (const auto& f : found.faces) {
            if (!f.observation.box.contains(centre)) continue;
            if (context.tracks.empty()) context.tracks.push_back({f.observation.box, now, false, false});
            context.tracks[0].box = f.observation.box;
            context.tracks[0].lastSeen = now;
            if (i < 6) break;
            const WatchMeasure m = WatchMeasure::measure(f.observation, found.landmarksOf(f), luma);
            out.push_back({m.box.width() * kFrame.width, m.box.center().x() * kFrame.width, m.yaw, m.pitch, m.turn,
                           m.pupil, m.openness, m.eyePixels});
            break;
        }
    }
    return out;
}

struct Spread {
    double mean = 0, sd = 0;
    int n = 0;
};

template <typename Get>
Spread spread(const std::vector<Reading>& rs, Get get) {
    Spread s;
    double sum = 0, squares = 0;
    for (const auto& r : rs)
        if (const std::optional<double> v = get(r)) {
            sum += *v, squares += *v * *v;
            ++s.n;
        }
    if (s.n == 0) return s;
    s.mean = sum / s.n;
    s.sd = std::sqrt(std::max(0.0, squares / s.n - s.mean * s.mean));
    return s;
}

double median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double percentile90(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(0.9 * double(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    BlazeFaceDetector faces;
    DlibLandmarkDetector landmarks;
    PoseNetBodyDetector bodies;
    if (!faces.available() || !landmarks.available()) {
        std::fprintf(stderr, "the face models are missing\n");
        return 1;
    }
    SceneFinder finder(faces, landmarks, bodies);
    const std::vector<Face> all = PastedFaces::inPhotos(faces, Photos::withPeople(), kReferenceWidth);
    std::printf("%zu faces of at least %.0f pixels in the fixture photos\n\n", all.size(), kReferenceWidth);

    using Get = std::optional<double> (*)(const Reading&);
    const std::vector<std::pair<const char*, Get>> angles = {
        {"yaw", [](const Reading& r) { return r.yaw; }},
        {"pitch", [](const Reading& r) { return r.pitch; }},
        {"turn", [](const Reading& r) { return r.turn; }},
        {"pupil", [](const Reading& r) { return r.pupil; }},
        {"open", [](const Reading& r) { return r.openness; }},
    };
    const QPointF places[] = {{0.35, 0.55}, {0.65, 0.55}};
    // Per face and place, the reading at full size (the face's own width, at most 160).
    std::map<std::pair<size_t, int>, std::vector<Reading>> reference;
    for (size_t f = 0; f < all.size(); ++f)
        for (int p = 0; p < 2; ++p)
            reference[{f, p}] = readings(finder, all[f], std::min(all[f].width, 160.0), places[p], uint32_t(f * 7 + p));

    std::printf("%5s %6s %6s %7s %6s", "width", "found", "eyePx", "w sd%", "x sd");
    for (const auto& [name, get] : angles) std::printf(" %7s %5s %7s %7s %7s", name, "has", "sd", "err50", "err90");
    std::printf("\n");
    const bool eachFace = argc > 1 && std::string(argv[1]) == "--faces";
    for (double width : {32.0, 40.0, 48.0, 60.0, 80.0, 120.0}) {
        if (eachFace) break;
        int tried = 0, found = 0;
        std::vector<double> widthSd, xSd, eyePx;
        std::map<std::string, std::vector<double>> sds, errors;
        std::map<std::string, std::pair<int, int>> has;
        for (size_t f = 0; f < all.size(); ++f)
            for (int p = 0; p < 2; ++p) {
                const auto rs = readings(finder, all[f], width, places[p], uint32_t(f * 7 + p + 1000 * width));
                tried += kAnalyses;
                found += int(rs.size());
                if (rs.size() < 3) continue;
                const Spread w = spread(rs, [](const Reading& r) -> std::optional<double> { return r.width; });
                widthSd.push_back(100 * w.sd / w.mean);
                xSd.push_back(spread(rs, [](const Reading& r) -> std::optional<double> { return r.x; }).sd);
                eyePx.push_back(spread(rs, [](const Reading& r) -> std::optional<double> { return r.eyePixels; }).mean);
                for (const auto& [name, get] : angles) {
                    const Spread s = spread(rs, get);
                    has[name].first += s.n;
                    has[name].second += int(rs.size());
                    if (s.n >= 3) sds[name].push_back(s.sd);
                    const Spread truth = spread(reference[{f, p}], get);
                    if (truth.n < 3) continue;
                    for (const auto& r : rs)
                        if (const auto v = get(r)) errors[name].push_back(std::abs(*v - truth.mean));
                }
            }
        std::printf("%5.0f %5.0f%% %6.1f %7.1f %6.2f", width, 100.0 * found / std::max(tried, 1), median(eyePx),
                    median(widthSd), median(xSd));
        for (const auto& [name, get] : angles)
            std::printf(" %7s %4.0f%% %7.3f %7.3f %7.3f", "", 100.0 * has[name].first / std::max(has[name].second, 1),
                        median(sds[name]), median(errors[name]), percentile90(errors[name]));
        std::printf("\n");
    }
    if (eachFace) {
        // Each face's own readings at full size and small, the mean over the analyses.
        std::printf("\n%-12s %5s %26s %26s %26s\n", "face", "width", "yaw/pitch/turn at full size", "at 32", "at 48");
        for (size_t f = 0; f < all.size(); ++f) {
            std::printf("%-12s %5.0f", all[f].photo.c_str(), all[f].width);
            for (double width : {0.0, 32.0, 48.0}) {
                const auto rs = width == 0 ? reference[{f, 0}]
                                           : readings(finder, all[f], width, places[0], uint32_t(f * 7 + 1000 * width));
                std::printf("   %+7.1f %+7.1f %+7.1f", spread(rs, angles[0].second).mean, spread(rs, angles[1].second).mean,
                            spread(rs, angles[2].second).mean);
            }
            std::printf("\n");
        }
    }
    std::printf("\nw sd%%: the median over faces of the width's spread from analysis to analysis, in per cent;\n"
                "x sd: the same for the centre, in pixels; for each reading: how often it is present, the median\n"
                "spread from analysis to analysis, and the errors that half and 90 %% of the readings stay within, against\n"
                "the same face pasted at its full size (degrees; eye widths for the pupil; height over width for\n"
                "the openness).\n");
    return 0;
}
