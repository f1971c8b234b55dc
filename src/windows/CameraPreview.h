#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

class PreviewFrames;

// The live camera picture of the camera-test window: the newest frame, fitted
// whole into the view on black and mirrored like a mirror. While shown it
// takes a frame at most once per refresh of its screen, so a fast camera
// costs no more than the display can show, and the frame side never waits.
class CameraPreview final : public QWidget {
    Q_OBJECT
public:
    explicit CameraPreview(PreviewFrames& frames, QWidget* parent = nullptr);

    // Shown like a mirror, as people expect to see themselves.
    bool mirrored() const { return mirrored_; }
    void setMirrored(bool mirrored);

    // The picture shown; null before the first frame and after clear().
    const QImage& picture() const { return picture_; }
    // Takes the newest frame, if one came, and repaints.
    void takeFrame();
    // Black again, until the next frame (the camera stopped).
    void clear();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    PreviewFrames& frames_;
    QImage picture_;
    QTimer timer_;
    bool mirrored_ = true;
};
