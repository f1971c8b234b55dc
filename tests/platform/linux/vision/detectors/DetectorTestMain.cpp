// The detector tests on one runtime: --runtime=onnxruntime or --runtime=opencv
// (the fastest built-in one without the option).
#include <gtest/gtest.h>

#include <cstdio>
#include <string_view>

#include "platform/linux/vision/detectors/DetectorModels.h"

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
    return RUN_ALL_TESTS();
}
