// The detector tests on one runtime: --runtime=onnxruntime or --runtime=opencv
// (the fastest built-in one without the option).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/linux/vision/detectors/DetectorModels.h"

namespace {

// ONNX Runtime's official builds keep a device id and a cache of usage events to
// send to Microsoft in this folder unless told not to. Nothing may appear or change
// there while the tests run the models.
class KeepsNoTelemetry : public testing::Environment {
public:
    void SetUp() override { before_ = latestChange(); }
    void TearDown() override {
        EXPECT_EQ(latestChange(), before_) << "ONNX Runtime wrote its telemetry into " << folder();
    }

private:
    static std::filesystem::path folder() {
        const char* home = std::getenv("HOME");
        return std::filesystem::path(home ? home : "") / ".cache/Microsoft/DeveloperTools/.onnxruntime";
    }
    // The newest change of the folder or a file in it; the epoch when it does not exist.
    static std::filesystem::file_time_type latestChange() {
        std::error_code error;
        std::filesystem::file_time_type latest{};
        if (!std::filesystem::exists(folder(), error)) return latest;
        latest = std::filesystem::last_write_time(folder(), error);
        for (const auto& entry : std::filesystem::directory_iterator(folder(), error))
            latest = std::max(latest, entry.last_write_time(error));
        return latest;
    }
    std::filesystem::file_time_type before_;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--runtime=onnxruntime") {
            DetectorModels::setTested(NeuralNet::Runtime::onnxRuntime);
        } else if (arg == "--runtime=opencv") {
            DetectorModels::setTested(NeuralNet::Runtime::openCv);
        } else {
            std::fprintf(stderr, "usage: %s [gtest options] [--runtime=onnxruntime|opencv]\n", argv[0]);
            return 2;
        }
    }
    const NeuralNet::Runtime runtime = DetectorModels::tested();
    if (!NeuralNet::builtIn(runtime)) {
        std::fprintf(stderr, "this build has no %s\n", NeuralNet::name(runtime));
        return 2;
    }
    std::printf("The models run on %s.\n", NeuralNet::name(runtime));
    testing::AddGlobalTestEnvironment(new KeepsNoTelemetry);
    return RUN_ALL_TESTS();
}
