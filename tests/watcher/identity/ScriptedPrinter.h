#pragma once

#include "platform/vision/FacePrinter.h"

#include <optional>

// A face printer that answers whatever the test set, near and far apart, and
// counts what it was asked.
class ScriptedPrinter final : public FacePrinter {
public:
    std::optional<FeaturePrint> near;
    std::optional<FeaturePrint> far;
    int nearCalls = 0;
    int farCalls = 0;
    int revisionNumber = 1;

    bool available() const override { return true; }
    int revision() const override { return revisionNumber; }
    std::optional<FeaturePrint> print(const VideoFrame&, const QRectF&, bool isFar) override
    {
        ++(isFar ? farCalls : nearCalls);
        return isFar ? far : near;
    }
};
