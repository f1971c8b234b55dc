// ONNX Runtime and OpenCV's DNN module give the same model outputs and the same
// detections, within rounding, on real photos.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "platform/linux/vision/FrameImages.h"
#include "platform/linux/vision/nets/ModelFiles.h"
#include "platform/linux/vision/detectors/DetectorModels.h"
#include "platform/linux/vision/detectors/Photos.h"

namespace {

constexpr auto kOnnxRuntime = NeuralNet::Runtime::onnxRuntime;
constexpr auto kOpenCv = NeuralNet::Runtime::openCv;

// One model file and how to feed it. The input is square, so side serves as both width and height.
// Scale and mean go unchanged to both runtimes, and outputs is handed to both loads.
struct ModelCase {
    const char* file;
    int side;
    float scale, mean;
    std::vector<std::string> outputs;
};

// Outputs are paired by name rather than position, so the two runtimes may list them in different
// orders. Null means no output has that name, which the caller turns into a test failure.
const NeuralNet::Output* named(const NeuralNet& net, const std::string& name) {
    for (const auto& out : net.outputs())
        if (out.name == name) return &out;
    return nullptr;
}

// The tolerance holds for each axis, not for the distance: with 1e-3, points may lie about 1.4e-3
// apart diagonally. EXPECT rather than ASSERT, so both axes are reported and the caller goes on.
void expectNear(const QPointF& a, const QPointF& b, double tolerance, const std::string& what) {
    EXPECT_NEAR(a.x(), b.x(), tolerance) << what;
    EXPECT_NEAR(a.y(), b.y(), tolerance) << what;
}

}  // namespace

class RuntimesAgree : public testing::Test {
protected:
    // A skip here keeps the test body from running, so neither test loads a model without ONNX
    // Runtime.
    void SetUp() override {
        if (!NeuralNet::builtIn(kOnnxRuntime)) GTEST_SKIP() << "this build has no ONNX Runtime";
    }
};

TEST_F(RuntimesAgree, OnEveryModelsOutputs) {
    const cv::Mat photo = Photos::load(Photos::faceApiSample(2));
    // Resizing an empty image throws, so stop here first.
    ASSERT_FALSE(photo.empty());
    for (const auto& c : {ModelCase{"blazeface-back.onnx", 256, 1 / 127.5f, 127.5f, {}},
                          ModelCase{"posenet.onnx", 385, 1 / 127.5f, 127.5f, {}},
                          ModelCase{"handlandmark-lite.onnx", 224, 1 / 255.f, 0, {"Identity", "Identity_1"}},
                          ModelCase{"handdetect.onnx", 256, 1 / 127.5f, 127.5f, {}},
                          ModelCase{"faceres.onnx", 192, 1, 0, {}},
                          ModelCase{"facemesh.onnx", 192, 1 / 255.f, 0, {}},
                          ModelCase{"iris.onnx", 64, 1 / 255.f, 0, {}}}) {
        const auto onnx = NeuralNet::load(ModelFiles::path(c.file), kOnnxRuntime, 3, c.side, c.side, c.outputs);
        const auto opencv = NeuralNet::load(ModelFiles::path(c.file), kOpenCv, 3, c.side, c.side, c.outputs);
        ASSERT_TRUE(onnx && opencv) << c.file;
        // The whole photo squeezed into the input: every unit sees real values.
        cv::Mat input;
        // Proportions are not kept. Both runtimes get this same image, so resampling can't be the
        // cause of a difference.
        cv::resize(photo, input, cv::Size(c.side, c.side), 0, 0, cv::INTER_AREA);
        ASSERT_TRUE(onnx->setImage(input, c.scale, c.mean) && opencv->setImage(input, c.scale, c.mean));
        ASSERT_TRUE(onnx->run() && opencv->run()) << c.file;
        // The loop below walks only the ONNX Runtime outputs; the equal count is what exposes an
        // extra one on the OpenCV side.
        ASSERT_EQ(onnx->outputs().size(), opencv->outputs().size()) << c.file;
        for (const auto& out : onnx->outputs()) {
            const auto* other = named(*opencv, out.name);
            ASSERT_TRUE(other) << c.file << " " << out.name;
            // Must come before the loop, which reads both buffers with the same index.
            ASSERT_EQ(out.size, other->size) << c.file << " " << out.name;
            // The allowed difference grows with the largest magnitude but never drops below 1e-5:
            // a peak of 50 allows 5e-4, a peak of 0.2 still allows 1e-5.
            float peak = 0, difference = 0;
            for (size_t i = 0; i < out.size; ++i) {
                peak = std::max(peak, std::abs(out.data[i]));
                difference = std::max(difference, std::abs(out.data[i] - other->data[i]));
            }
            // Rounding only: a millionth or so of the largest value.
            EXPECT_LE(difference, 1e-5f * std::max(1.0f, peak)) << c.file << " " << out.name << " peak " << peak;
        }
    }
}

TEST_F(RuntimesAgree, OnEveryDetection) {
    auto& onnx = DetectorModels::of(kOnnxRuntime);
    auto& opencv = DetectorModels::of(kOpenCv);
    // Both face models (the whole frame and a tile), a turned face, a group and hands.
    const std::vector<QRectF> searches = {{0, 0, 1, 1}, {0.45, 0.35, 0.55, 0.65}};
    // A failed ASSERT leaves the whole test, so the photos after it are not compared.
    for (const auto& path : {Photos::astronaut(), Photos::faceApiSample(2), Photos::faceApiSample(6)}) {
        const FramePtr frame = FrameImages::fromBgr(Photos::load(path));
        ASSERT_TRUE(frame) << path;

        // One list of faces comes back per search, in the order of the searches. The second search
        // reaches the bottom right corner: 0.45 + 0.55 = 1 and 0.35 + 0.65 = 1.
        const auto facesA = onnx.faces.faces(*frame, searches);
        const auto facesB = opencv.faces.faces(*frame, searches);
        for (size_t s = 0; s < searches.size(); ++s) {
            // Faces are paired by index, so both runtimes must find equally many, in the same
            // order.
            ASSERT_EQ(facesA[s].size(), facesB[s].size()) << path << " search " << s;
            for (size_t i = 0; i < facesA[s].size(); ++i) {
                const auto &a = facesA[s][i], &b = facesB[s][i];
                expectNear(a.box.topLeft(), b.box.topLeft(), 1e-3, path + " face box");
                expectNear(a.box.bottomRight(), b.box.bottomRight(), 1e-3, path + " face box");
                EXPECT_NEAR(a.confidence, b.confidence, 1e-3) << path;
                // A missing angle counts as 0, so it matches only a missing angle or one within
                // 0.5 of zero.
                EXPECT_NEAR(a.yaw.value_or(0), b.yaw.value_or(0), 0.5) << path;
                EXPECT_NEAR(a.pitch.value_or(0), b.pitch.value_or(0), 0.5) << path;
                // Both prints are taken from the same box, so the distance shows only what the
                // print models add, not the rounding of the face boxes.
                const auto printA = onnx.printer.print(*frame, a.box, false);
                const auto printB = opencv.printer.print(*frame, a.box, false);
                ASSERT_TRUE(printA && printB) << path;
                EXPECT_LT(*FeaturePrint::distance(*printA, *printB), 1e-3f) << path;
            }
        }

        const auto bodiesA = onnx.bodies.bodies(*frame);
        const auto bodiesB = opencv.bodies.bodies(*frame);
        ASSERT_EQ(bodiesA.size(), bodiesB.size()) << path;
        for (size_t i = 0; i < bodiesA.size(); ++i) {
            EXPECT_NEAR(bodiesA[i].score, bodiesB[i].score, 1e-3) << path;
            ASSERT_EQ(bodiesA[i].joints.size(), bodiesB[i].joints.size()) << path;
            for (const auto& [joint, a] : bodiesA[i].joints) {
                // Checked first because at() throws for a missing joint. With the equal counts
                // above, this means both bodies have exactly the same joints.
                ASSERT_TRUE(bodiesB[i].joints.count(joint)) << path;
                const auto& b = bodiesB[i].joints.at(joint);
                expectNear(a.p, b.p, 1e-3, path + " body joint");
                EXPECT_NEAR(a.confidence, b.confidence, 1e-3) << path;
            }
        }

        // Fresh hand detectors: each keeps the hands it follows and its place in the palm search.
        MediaPipeHandDetector handDetectorA(kOnnxRuntime), handDetectorB(kOpenCv);
        // Both detectors also get the same bodies, those of ONNX Runtime, so a difference in the
        // body search can't carry over into the hands.
        const auto handsA = handDetectorA.hands(*frame, QRectF(0, 0, 1, 1), 4, bodiesA);
        const auto handsB = handDetectorB.hands(*frame, QRectF(0, 0, 1, 1), 4, bodiesA);
        ASSERT_EQ(handsA.size(), handsB.size()) << path;
        for (size_t i = 0; i < handsA.size(); ++i) {
            EXPECT_NEAR(handsA[i].confidence, handsB[i].confidence, 1e-3) << path;
            // Hand joints get 2e-3, twice the tolerance of body joints. A joint missing from the
            // OpenCV hand makes at() throw, which fails the test.
            for (const auto& [joint, a] : handsA[i].joints)
                expectNear(a.p, handsB[i].joints.at(joint).p, 2e-3, path + " hand joint");
        }
    }
}
