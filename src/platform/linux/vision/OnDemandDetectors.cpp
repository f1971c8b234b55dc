/*
 * Puts off building the detectors until a call needs them, then passes calls on to them. The five
 * inner adapters hold a reference to their owner and reach the real detector through loaded(),
 * which builds the whole set once whichever adapter is used first. After that a call costs little
 * more than the forwarding.
 */
#include "platform/linux/vision/OnDemandDetectors.h"

#include "platform/linux/vision/VisionDetectors.h"

OnDemandDetectors::OnDemandDetectors() = default;
// Defined here, where VisionDetectors is complete; the header only declares it, and the unique_ptr
// needs the full type to delete it.
OnDemandDetectors::~OnDemandDetectors() = default;

VisionDetectors& OnDemandDetectors::loaded()
{
    // Callers arriving during the load wait here until it is done, so none sees a half-built set.
    // Later calls go straight through.
    std::call_once(once_, [this] {
        // An atomic outside the once flag, so another thread can ask about loading without waiting
        // for it.
        loading_ = true;
        detectors_ = std::make_unique<VisionDetectors>();
        loading_ = false;
    });
    return *detectors_;
}

// Even this question loads the models, since the answer depends on how their loading went.
bool OnDemandDetectors::Faces::available() const { return owner_.loaded().faces.available(); }

std::vector<std::vector<FaceObservation>> OnDemandDetectors::Faces::faces(const VideoFrame& frame,
                                                                          const std::vector<QRectF>& regions)
{
    return owner_.loaded().faces.faces(frame, regions);
}

// Nothing is remembered for later: setting the focal length before the first analysis loads every
// detector.
void OnDemandDetectors::Faces::setFocalLength(double pictureWidths)
{
    owner_.loaded().faces.setFocalLength(pictureWidths);
}

bool OnDemandDetectors::Landmarks::available() const { return owner_.loaded().landmarks->available(); }

std::vector<FaceLandmarks> OnDemandDetectors::Landmarks::landmarks(const VideoFrame& frame,
                                                                   const std::vector<FaceObservation>& faces)
{
    return owner_.loaded().landmarks->landmarks(frame, faces);
}

std::vector<FaceLandmarks> OnDemandDetectors::Landmarks::eyeLandmarks(const VideoFrame& frame,
                                                                      const std::vector<FaceObservation>& faces)
{
    return owner_.loaded().landmarks->eyeLandmarks(frame, faces);
}

bool OnDemandDetectors::Bodies::available() const { return owner_.loaded().bodies.available(); }

std::vector<BodyPose> OnDemandDetectors::Bodies::bodies(const VideoFrame& frame)
{
    return owner_.loaded().bodies.bodies(frame);
}

std::vector<QRectF> OnDemandDetectors::Bodies::upperBodies(const VideoFrame& frame)
{
    return owner_.loaded().bodies.upperBodies(frame);
}

std::vector<QRectF> OnDemandDetectors::Bodies::upperBodies(const VideoFrame& frame,
                                                           const std::vector<BodyPose>& found)
{
    return owner_.loaded().bodies.upperBodies(frame, found);
}

bool OnDemandDetectors::Hands::available() const { return owner_.loaded().hands.available(); }

std::vector<HandPose> OnDemandDetectors::Hands::hands(const VideoFrame& frame, const QRectF& region, int maxHands)
{
    return owner_.loaded().hands.hands(frame, region, maxHands);
}

std::vector<HandPose> OnDemandDetectors::Hands::hands(const VideoFrame& frame, const QRectF& region, int maxHands,
                                                      const std::vector<BodyPose>& bodies)
{
    return owner_.loaded().hands.hands(frame, region, maxHands, bodies);
}

bool OnDemandDetectors::Printer::available() const { return owner_.loaded().printer.available(); }

// The one adapter call that does not go through loaded(); it reads a compile-time constant.
int OnDemandDetectors::Printer::revision() const { return FaceRecognitionPrinter::modelRevision; }

std::optional<FeaturePrint> OnDemandDetectors::Printer::print(const VideoFrame& frame, const QRectF& crop, bool far)
{
    return owner_.loaded().printer.print(frame, crop, far);
}
