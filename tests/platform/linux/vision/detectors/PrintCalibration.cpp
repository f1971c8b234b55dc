// peeklid-print-calibration FOLDER
// Prints feature-print distance statistics over the face photos in FOLDER. Every
// face is compared with its own mirror image, with its crop moved by 4 % of the
// face (as between frames) and with its far print (the "same person" distances)
// and with every other face found (the "other people" distances); then the
// distance that best parts the two (equal error). Photos in one subfolder are taken to show one person, so faces from
// different photos of that subfolder count as the same person too.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "platform/linux/vision/BlazeFaceDetector.h"
#include "platform/linux/vision/DlibLandmarkDetector.h"
#include "platform/linux/vision/FaceRecognitionPrinter.h"
#include "platform/linux/vision/FrameImages.h"

namespace {

struct Face {
    std::string person;  // subfolder, or the photo plus face number
    FeaturePrint print;
};

void report(const char* name, std::vector<float> d) {
    if (d.empty()) {
        std::printf("%-28s none\n", name);
        return;
    }
    std::sort(d.begin(), d.end());
    auto at = [&](double q) { return d[std::min(d.size() - 1, size_t(q * double(d.size() - 1) + 0.5))]; };
    std::printf("%-28s n=%-5zu min %.3f  p10 %.3f  median %.3f  p90 %.3f  max %.3f\n", name, d.size(), d.front(),
                at(0.1), at(0.5), at(0.9), d.back());
}

// The distance at which as many of the same person's pairs lie beyond as other
// people's lie within, and that share.
std::pair<float, double> equalError(std::vector<float> same, std::vector<float> others) {
    if (same.empty() || others.empty()) return {0.0f, 0.0};
    std::sort(same.begin(), same.end());
    std::sort(others.begin(), others.end());
    float best = 0;
    double bestGap = 2, bestError = 1;
    for (float t = 0; t <= 2.0f; t += 0.005f) {
        const double missed = double(same.end() - std::upper_bound(same.begin(), same.end(), t)) / double(same.size());
        const double taken = double(std::upper_bound(others.begin(), others.end(), t) - others.begin()) / double(others.size());
        if (std::abs(missed - taken) < bestGap) {
            bestGap = std::abs(missed - taken);
            best = t;
            bestError = (missed + taken) / 2;
        }
    }
    return {best, bestError};
}

QRectF cropOf(const QRectF& box) {
    const double side = std::max(box.width(), box.height()) * 1.1;
    return {box.center().x() - side / 2, box.center().y() - side / 2, side, side};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    BlazeFaceDetector finder;
    auto landmarks = std::make_shared<DlibLandmarkDetector>();
    FaceRecognitionPrinter printer(landmarks);
    if (!finder.available() || !printer.available()) {
        std::fprintf(stderr, "the face models are missing: run tools/setup/models.sh\n");
        return 1;
    }
    std::vector<Face> faces;
    std::vector<float> mirror, moved, far, same, others;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[1], error)) {
        if (!entry.is_regular_file()) continue;
        const cv::Mat picture = cv::imread(entry.path().string(), cv::IMREAD_COLOR);
        if (picture.empty()) continue;
        const auto parent = entry.path().parent_path();
        const bool grouped = parent != std::filesystem::path(argv[1]) && parent.lexically_normal() !=
                                                                              std::filesystem::path(argv[1]).lexically_normal();
        cv::Mat flipped;
        cv::flip(picture, flipped, 1);
        const FramePtr frame = FrameImages::fromBgr(picture);
        const FramePtr mirrored = FrameImages::fromBgr(flipped);
        if (!frame || !mirrored) continue;
        const auto found = finder.faces(*frame, {QRectF(0, 0, 1, 1)})[0];
        int n = 0;
        for (const auto& face : found) {
            const QRectF crop = cropOf(face.box);
            const QRectF mirrorCrop(1 - crop.x() - crop.width(), crop.y(), crop.width(), crop.height());
            const auto near = printer.print(*frame, crop, false);
            if (!near) continue;
            if (auto p = printer.print(*mirrored, mirrorCrop, false))
                if (auto d = FeaturePrint::distance(*near, *p)) mirror.push_back(*d);
            if (auto p = printer.print(*frame, crop.translated(0.04 * face.box.width(), 0.04 * face.box.width()), false))
                if (auto d = FeaturePrint::distance(*near, *p)) moved.push_back(*d);
            if (auto p = printer.print(*frame, crop, true))
                if (auto d = FeaturePrint::distance(*near, *p)) far.push_back(*d);
            const std::string person =
                grouped ? parent.string() : entry.path().string() + "#" + std::to_string(n);
            faces.push_back({person, *near});
            ++n;
        }
        std::printf("%s: %zu faces\n", entry.path().filename().c_str(), found.size());
    }
    for (size_t i = 0; i < faces.size(); ++i)
        for (size_t j = i + 1; j < faces.size(); ++j)
            if (auto d = FeaturePrint::distance(faces[i].print, faces[j].print))
                (faces[i].person == faces[j].person ? same : others).push_back(*d);
    std::printf("\n%zu faces\n", faces.size());
    report("same face, crop moved", moved);
    report("same face, mirrored", mirror);
    report("same face, far print", far);
    report("same person, other photo", same);
    report("other people", others);
    std::vector<float> yours = mirror;
    yours.insert(yours.end(), far.begin(), far.end());
    yours.insert(yours.end(), same.begin(), same.end());
    const auto [at, share] = equalError(yours, others);
    std::printf("equal error %.1f %% at %.3f (same face or person against other people)\n", 100 * share, double(at));
    return 0;
}
