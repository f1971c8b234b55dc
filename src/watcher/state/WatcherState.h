#pragma once

#include "watcher/setup/ScreenMap.h"
#include "watcher/state/WatchCamera.h"
#include "watcher/state/WatchFace.h"
#include "watcher/state/WatchStatus.h"

#include <QDateTime>
#include <QObject>

#include <optional>
#include <vector>

// What the watcher publishes for the windows. Written on the main queue only,
// each value with its own change signal, emitted only when the value changed.
// The windows take it by reference, so they can be built and tested against
// one of their own with no camera.
class WatcherState final : public QObject {
    Q_OBJECT
public:
    const WatchStatus& status() const { return status_; }
    // Per person, only while the camera-test window is open.
    const std::vector<WatchFace>& faces() const { return faces_; }
    bool someoneLooking() const { return someoneLooking_; }
    // When the last look alert began while watching was on.
    const std::optional<QDateTime>& lastCaught() const { return lastCaught_; }
    const std::vector<WatchCamera>& cameras() const { return cameras_; }
    bool cameraIsBuiltIn() const { return cameraIsBuiltIn_; }
    const ScreenMap& map() const { return map_; }
    // Width over height of the camera picture.
    double aspect() const { return aspect_; }
    // The capture format in use, as a short text.
    const QString& view() const { return view_; }
    // How many views of the user's face the profile holds.
    int youViews() const { return youViews_; }

    void setStatus(const WatchStatus& value) { set(status_, value, &WatcherState::statusChanged); }
    void setFaces(const std::vector<WatchFace>& value) { set(faces_, value, &WatcherState::facesChanged); }
    void setSomeoneLooking(bool value) { set(someoneLooking_, value, &WatcherState::someoneLookingChanged); }
    void setLastCaught(const std::optional<QDateTime>& value) { set(lastCaught_, value, &WatcherState::lastCaughtChanged); }
    void setCameras(const std::vector<WatchCamera>& value) { set(cameras_, value, &WatcherState::camerasChanged); }
    void setCameraIsBuiltIn(bool value) { set(cameraIsBuiltIn_, value, &WatcherState::cameraIsBuiltInChanged); }
    void setMap(const ScreenMap& value) { set(map_, value, &WatcherState::mapChanged); }
    void setAspect(double value) { set(aspect_, value, &WatcherState::aspectChanged); }
    void setView(const QString& value) { set(view_, value, &WatcherState::viewChanged); }
    void setYouViews(int value) { set(youViews_, value, &WatcherState::youViewsChanged); }

signals:
    void statusChanged();
    void facesChanged();
    void someoneLookingChanged();
    void lastCaughtChanged();
    void camerasChanged();
    void cameraIsBuiltInChanged();
    void mapChanged();
    void aspectChanged();
    void viewChanged();
    void youViewsChanged();

private:
    template <class T>
    void set(T& field, const T& value, void (WatcherState::*changed)())
    {
        if (field == value)
            return;
        field = value;
        emit(this->*changed)();
    }

    WatchStatus status_;
    std::vector<WatchFace> faces_;
    bool someoneLooking_ = false;
    std::optional<QDateTime> lastCaught_;
    std::vector<WatchCamera> cameras_;
    bool cameraIsBuiltIn_ = true;
    ScreenMap map_;
    double aspect_ = 16.0 / 9.0;
    QString view_;
    int youViews_ = 0;
};
