// peeklid-print-calibration FOLDER
// Prints feature-print distance statistics over the face photos in FOLDER. Every
// face is compared with its own mirror image and with its far print (the "same
// person" distances) and with every other face found (the "other people"
// distances). Photos in one subfolder are taken to show one person, so faces from
// different photos of that subfolder count as the same person too.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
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
    std::vector<float> mirror, far, same, others;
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
    report("same face, mirrored", mirror);
    report("same face, far print", far);
    report("same person, other photo", same);
    report("other people", others);
    return 0;
}
