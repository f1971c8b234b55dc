/*
 * Draws a box and a label pill over each face in the camera picture and offers a menu for the face
 * under a click. Faces are held in video coordinates; placement() is rebuilt from the widget's
 * size, aspect and mirroring whenever it is needed, and both painting and hit testing go through
 * it, so boxes and clicks stay aligned. Menu choices go out through the actions with the clicked
 * point, not with a face.
 */
#include "windows/FaceOverlay.h"

#include "windows/CameraPreview.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// A box is easier to hit than to draw: clicks this far outside it count.
constexpr double kHitMargin = 0.01;
constexpr double kBoxRadius = 6;
constexpr double kLookingLine = 4.0;
constexpr double kLine = 2.5;
constexpr double kDashOn = 6;
constexpr double kDashOff = 4;
constexpr double kLabelGap = 3;
constexpr double kPillRadius = 4;
constexpr QSizeF kPillPadding{10, 4};

QFont labelFont()
{
    QFont font;
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

FaceOverlay::FaceOverlay(const WatchTestActions& actions, QWidget* parent) : QWidget(parent), actions_(actions)
{
    // No background is filled in, as paintEvent() draws only boxes and pills.
    setAttribute(Qt::WA_NoSystemBackground);
    // Move events must arrive with no button held, or the hand cursor would not appear on hover.
    setMouseTracking(true);
}

void FaceOverlay::setFaces(const std::vector<WatchFace>& faces)
{
    if (faces == faces_)
        return;
    faces_ = faces;
    update();
}

void FaceOverlay::setAspect(double aspect)
{
    if (aspect == aspect_)
        return;
    aspect_ = aspect;
    update();
}

bool FaceOverlay::mirrored() const { return camera_ && camera_->mirrored(); }

PicturePlacement FaceOverlay::placement() const { return PicturePlacement(rect(), aspect_, mirrored()); }

QColor FaceOverlay::colour(WatchFace::Role role)
{
    switch (role) {
    case WatchFace::Role::you: return QColor(0, 122, 255);
    case WatchFace::Role::away: return QColor(142, 142, 147);
    case WatchFace::Role::counting: return QColor(255, 149, 0);
    case WatchFace::Role::looking: return QColor(255, 59, 48);
    case WatchFace::Role::picture:
    case WatchFace::Role::ignored: return QColor::fromRgbF(0.75f, 0.75f, 0.75f, 0.8f);
    }
    return Qt::gray;
}

bool FaceOverlay::dashed(const WatchFace& face)
{
    // A head without a face is recognised by the wording of its card, so that text must stay in
    // step with this check.
    return face.role == WatchFace::Role::picture || face.role == WatchFace::Role::ignored ||
           face.card.contains(QLatin1String("head (no face)"));
}

QSizeF FaceOverlay::pillSize(const QString& label)
{
    const QSizeF text = QFontMetricsF(labelFont()).size(Qt::TextSingleLine, label);
    return text + kPillPadding;
}

// The pill sits above the box, or below it where there is no room: with bounds from 0, a box top
// of 10 and a pill 18 high, 10 - 3 - 18 = -11 puts it below. A pill wider than the bounds keeps
// its left end in view, because the left limit is applied last.
QRectF FaceOverlay::labelPill(const QRectF& box, const QSizeF& pillSize, const QRectF& bounds)
{
    QRectF pill(QPointF(box.left(), box.top() - kLabelGap - pillSize.height()), pillSize);
    if (pill.top() < bounds.top())
        pill.moveTop(box.bottom() + kLabelGap);
    pill.moveLeft(std::max(bounds.left(), std::min(pill.left(), bounds.right() - pillSize.width())));
    return pill;
}

const WatchFace* FaceOverlay::faceAt(const QPointF& video) const
{
    // Where boxes overlap, the first face in the list wins.
    for (const WatchFace& face : faces_) {
        if (face.box.adjusted(-kHitMargin, -kHitMargin, kHitMargin, kHitMargin).contains(video))
            return &face;
    }
    return nullptr;
}

std::unique_ptr<QMenu> FaceOverlay::menuAt(const QPointF& point)
{
    const auto video = placement().toVideo(point);
    if (!video)
        return nullptr;
    clicked_ = *video;
    const WatchFace* face = faceAt(clicked_);
    if (!face)
        return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    // Each item acts on this click, whatever happens meanwhile.
    const QPointF at = clicked_;
    menu->addAction(isMeText, this, [this, at] { actions_.markYou(at); });
    menu->addAction(notMeText, this, [this, at] { actions_.markNotYou(at); });
    menu->addSeparator();
    // The user's own box gets no ignore item; ignored faces and pictures get the way back.
    switch (face->role) {
    case WatchFace::Role::picture:
    case WatchFace::Role::ignored:
        menu->addAction(watchAgainText, this, [this, at] { actions_.toggleIgnore(at); });
        break;
    case WatchFace::Role::away:
    case WatchFace::Role::counting:
    case WatchFace::Role::looking:
        menu->addAction(ignoreText, this, [this, at] { actions_.toggleIgnore(at); });
        break;
    case WatchFace::Role::you: break;
    }
    return menu;
}

void FaceOverlay::paintEvent(QPaintEvent*)
{
    if (faces_.empty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(labelFont());
    const PicturePlacement place = placement();
    const QRectF bounds = rect();
    for (const WatchFace& face : faces_) {
        // Qualified, because the local variable hides the function within its own initialiser.
        const QColor colour = FaceOverlay::colour(face.role);
        const QRectF box = place.toView(face.box);
        const double line = face.role == WatchFace::Role::looking ? kLookingLine : kLine;
        // Flat ends, or the line's own width would close the gaps of a dash.
        QPen pen(colour, line, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
        // Dividing keeps dashes the same length on screen at either width: at 2.5 the pattern is
        // 2.4 and 1.6, at 4 it is 1.5 and 1.
        if (dashed(face))
            pen.setDashPattern({kDashOn / line, kDashOff / line});  // in line widths
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, kBoxRadius, kBoxRadius);

        if (face.label.isEmpty())
            continue;
        const QRectF pill = labelPill(box, pillSize(face.label), bounds);
        QColor fill = colour;
        fill.setAlphaF(0.85f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(pill, kPillRadius, kPillRadius);
        painter.setPen(Qt::white);
        // Half the padding on each side leaves exactly the text size pillSize() measured with the
        // same font.
        painter.drawText(pill.adjusted(kPillPadding.width() / 2, kPillPadding.height() / 2,
                                       -kPillPadding.width() / 2, -kPillPadding.height() / 2),
                         Qt::AlignLeft | Qt::AlignVCenter, face.label);
    }
}

void FaceOverlay::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    std::unique_ptr<QMenu> menu = menuAt(event->position());
    if (!menu)
        return;
    // popup() returns at once, so the menu must outlive this function: ownership passes to the
    // menu itself, which is deleted on closing.
    QMenu* shown = menu.release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(event->globalPosition().toPoint());
}

void FaceOverlay::mouseMoveEvent(QMouseEvent* event)
{
    const auto video = placement().toVideo(event->position());
    setCursor(video && faceAt(*video) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}
