#pragma once

#include "watcher/state/WatchFace.h"
#include "windows/CameraPreview.h"
#include "windows/PicturePlacement.h"
#include "windows/WatchTestActions.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QMenu;

// Lies over the camera picture and draws each person the watcher reports as a
// rounded box in the colour of the person's role, with a label. A click on a
// box opens a menu that tells the watcher who it is, or ignores the spot.
class FaceOverlay final : public QWidget {
    Q_OBJECT
public:
    static inline const QString isMeText = QStringLiteral("This Is Me");
    static inline const QString notMeText = QStringLiteral("This Is Not Me");
    static inline const QString watchAgainText = QStringLiteral("Watch This Spot Again");
    static inline const QString ignoreText = QStringLiteral("Ignore This Spot (a Photo, a Poster, a TV)");

    explicit FaceOverlay(const WatchTestActions& actions, QWidget* parent = nullptr);

    // The picture under the overlay, asked whether it is mirrored.
    void setCamera(CameraPreview* camera) { camera_ = camera; }
    void setFaces(const std::vector<WatchFace>& faces);
    // The picture's width over its height.
    void setAspect(double aspect);

    const std::vector<WatchFace>& faces() const { return faces_; }
    bool mirrored() const;
    // Where the picture and the boxes sit in this view.
    PicturePlacement placement() const;

    // The role's colour, for the boxes, their labels and the map's dots.
    static QColor colour(WatchFace::Role role);
    // Drawn dashed: a picture, an ignored spot or a head without a clear face.
    static bool dashed(const WatchFace& face);
    // The label's pill of this size over a box (under it at the top of the
    // view), kept within the view's bounds sideways.
    static QRectF labelPill(const QRectF& box, const QSizeF& pillSize, const QRectF& bounds);
    // The pill's size for a label.
    static QSizeF pillSize(const QString& label);

    // The menu for a click at this point of the view: none outside the picture
    // or off every box. Remembers the click's video point for the menu's items.
    std::unique_ptr<QMenu> menuAt(const QPointF& point);
    // The last click inside the picture, in video coordinates.
    QPointF clicked() const { return clicked_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // The first face whose box, grown a little, holds the video point.
    const WatchFace* faceAt(const QPointF& video) const;

    const WatchTestActions& actions_;
    QPointer<CameraPreview> camera_;
    std::vector<WatchFace> faces_;
    double aspect_ = 16.0 / 9.0;
    QPointF clicked_;
};
