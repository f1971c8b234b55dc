#pragma once

#include "platform/vision/BodyDetector.h"
#include "platform/vision/FaceDetector.h"
#include "platform/vision/FacePrinter.h"
#include "platform/vision/HandDetector.h"
#include "platform/vision/LandmarkDetector.h"

#include <atomic>
#include <memory>
#include <mutex>

struct VisionDetectors;

// The real detectors, loaded when one is first used rather than at launch:
// loading every model takes seconds, and the application must be up at once
// (with watching off it may never need them). The first analysis pays for the
// loading on the watcher's own queue. Each part answers for its own detector.
class OnDemandDetectors {
public:
    OnDemandDetectors();
    ~OnDemandDetectors();

    OnDemandDetectors(const OnDemandDetectors&) = delete;
    OnDemandDetectors& operator=(const OnDemandDetectors&) = delete;

    FaceDetector& faces() { return faces_; }
    LandmarkDetector& landmarks() { return landmarks_; }
    BodyDetector& bodies() { return bodies_; }
    HandDetector& hands() { return hands_; }
    FacePrinter& printer() { return printer_; }

    // Any thread: whether the models are being loaded right now.
    bool loading() const { return loading_; }

private:
    // Any thread: the detectors, loaded by the first caller.
    VisionDetectors& loaded();

    class Faces final : public FaceDetector {
    public:
        explicit Faces(OnDemandDetectors& owner) : owner_(owner) {}
        bool available() const override;
        std::vector<std::vector<FaceObservation>> faces(const VideoFrame& frame,
                                                        const std::vector<QRectF>& regions) override;
        void setFocalLength(double pictureWidths) override;

    private:
        OnDemandDetectors& owner_;
    };
    class Landmarks final : public LandmarkDetector {
    public:
        explicit Landmarks(OnDemandDetectors& owner) : owner_(owner) {}
        bool available() const override;
        std::vector<FaceLandmarks> landmarks(const VideoFrame& frame,
                                             const std::vector<FaceObservation>& faces) override;
        std::vector<FaceLandmarks> eyeLandmarks(const VideoFrame& frame,
                                                const std::vector<FaceObservation>& faces) override;

    private:
        OnDemandDetectors& owner_;
    };
    class Bodies final : public BodyDetector {
    public:
        explicit Bodies(OnDemandDetectors& owner) : owner_(owner) {}
        bool available() const override;
        std::vector<BodyPose> bodies(const VideoFrame& frame) override;
        std::vector<QRectF> upperBodies(const VideoFrame& frame) override;
        std::vector<QRectF> upperBodies(const VideoFrame& frame, const std::vector<BodyPose>& found) override;

    private:
        OnDemandDetectors& owner_;
    };
    class Hands final : public HandDetector {
    public:
        explicit Hands(OnDemandDetectors& owner) : owner_(owner) {}
        bool available() const override;
        std::vector<HandPose> hands(const VideoFrame& frame, const QRectF& region, int maxHands) override;
        std::vector<HandPose> hands(const VideoFrame& frame, const QRectF& region, int maxHands,
                                    const std::vector<BodyPose>& bodies) override;

    private:
        OnDemandDetectors& owner_;
    };
    class Printer final : public FacePrinter {
    public:
        explicit Printer(OnDemandDetectors& owner) : owner_(owner) {}
        bool available() const override;
        // Known without loading: the face profile asks for it at launch.
        int revision() const override;
        std::optional<FeaturePrint> print(const VideoFrame& frame, const QRectF& crop, bool far) override;

    private:
        OnDemandDetectors& owner_;
    };

    std::once_flag once_;
    std::atomic<bool> loading_ = false;
    std::unique_ptr<VisionDetectors> detectors_;
    Faces faces_{*this};
    Landmarks landmarks_{*this};
    Bodies bodies_{*this};
    Hands hands_{*this};
    Printer printer_{*this};
};
