/*
 * Builds the camera-test window once and afterwards updates it from a single place. Signals from
 * the watcher and the settings all lead to refresh(), which reads both again in full and hands the
 * values to the child widgets, so no signal needs to carry data. The two controls at the bottom
 * write to the settings only. Test mode is switched on by whoever opens the window, and
 * closeEvent() switches it off. The watcher, settings and actions are held by reference and must
 * outlive the window.
 */
#include "windows/WatchTestView.h"

#include "settings/Prefs.h"
#include "watcher/state/WatcherState.h"
#include "windows/CameraPreview.h"
#include "windows/ElidedLabel.h"
#include "windows/FaceOverlay.h"
#include "windows/ScreenMapView.h"
#include "windows/WatchTestTexts.h"
#include "windows/settings/rows/Caption.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kSideInset = 16;
constexpr int kSpacing = 10;
constexpr int kBottomInset = 14;
// 720 less 16 on both sides gives 688, the one width that the status, cards, map and help are all
// fixed to.
constexpr int kTextWidth = WatchTestView::windowWidth - 2 * kSideInset;

const QString kHelp = QStringLiteral(
    "Blue: you. Grey: not looking. Orange: starting to look. Red: looking at your screens, which blurs them all. "
    "Dashed: a head found without a clear face, or an ignored spot. The map shows your screens as arranged in your "
    "desktop's display settings, with a dot where each person's look lands. Click a face to tell Peeklid \u201CThis is "
    "me\u201D or \u201CThis is not me\u201D, or to ignore a spot that isn't a person (a photo, a poster, a TV). While "
    "\u201CBlur when someone behind me looks\u201D is ticked, a look really blurs your screens, this window too.");

} // namespace

// Qt::CustomizeWindowHint drops the default title bar buttons, so just the ones named here are
// asked for. Maximize is left out, in keeping with the fixed size set below.
WatchTestView::WatchTestView(const WatcherState& watcher, Prefs& prefs, PreviewFrames& frames,
                             const WatchTestActions& actions)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint),
      watcher_(watcher),
      prefs_(prefs),
      actions_(actions)
{
    setWindowTitle(QStringLiteral("Peeklid: Camera Test"));
    setObjectName(QStringLiteral("cameraTest"));

    auto* video = new QWidget(this);
    video->setFixedSize(windowWidth, videoHeight);
    camera_ = new CameraPreview(frames, video);
    overlay_ = new FaceOverlay(actions_, video);
    overlay_->setCamera(camera_);
    auto* stacked = new QGridLayout(video);
    stacked->setContentsMargins(0, 0, 0, 0);
    // Both widgets go into the same grid cell and fill it, so a point in the overlay is the same
    // point in the preview.
    stacked->addWidget(camera_, 0, 0);
    stacked->addWidget(overlay_, 0, 0);  // added last, so it lies on top

    status_ = new ElidedLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    QFont bold = status_->font();
    bold.setWeight(QFont::DemiBold);
    status_->setFont(bold);
    status_->setFixedWidth(kTextWidth);

    cards_ = new Caption({}, this);
    cards_->setObjectName(QStringLiteral("cards"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Qt reports a point size of -1 for a font set in pixels. In that case the fixed-width font
    // keeps its own size.
    mono.setPointSizeF(cards_->font().pointSizeF() > 0 ? cards_->font().pointSizeF() : mono.pointSizeF());
    cards_->setFont(mono);
    cards_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cards_->setFixedWidth(kTextWidth);
    // The cards take the room the rest leaves, so the window never changes
    // size as people come and go; lines beyond it are cut off at the bottom.
    cards_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    // The ignored height policy disregards the label's size hint, so without this floor the layout
    // could squeeze the cards away. One line is rounded up: a spacing of 15.3 gives 16.
    cards_->setMinimumHeight(int(std::ceil(QFontMetricsF(mono).lineSpacing())));

    map_ = new ScreenMapView(this);
    map_->setObjectName(QStringLiteral("screenMap"));
    map_->setFixedSize(kTextWidth, mapHeight);

    auto* help = new Caption(kHelp, this);
    help->setObjectName(QStringLiteral("help"));
    help->setFixedWidth(kTextWidth);

    logBox_ = new QCheckBox(QStringLiteral("Keep a log for fine-tuning (numbers only, no pictures)"), this);
    logBox_->setObjectName(QStringLiteral("keepLog"));
    // `clicked` comes from the user and not from setChecked(), so refresh() can set the box
    // without writing the setting back. `toggled` would fire for both.
    connect(logBox_, &QCheckBox::clicked, this, [this](bool on) { prefs_.setWatchLog(on); });
    forget_ = new QPushButton(QStringLiteral("Forget Ignored Spots"), this);
    forget_->setObjectName(QStringLiteral("forgetSpots"));
    // Stores an empty list; refresh() greys the button out once it finds the list empty.
    connect(forget_, &QPushButton::clicked, this, [this] { prefs_.setWatchIgnored({}); });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(logBox_);
    bottom->addStretch(1);
    bottom->addWidget(forget_);

    // Of the height of 700, the picture takes 405, the gap under it 10 and the bottom margin 14,
    // which leaves 271 here. The map's 130 and four gaps of 10 bring that to 101 for the status,
    // cards, help and bottom row together.
    auto* below = new QVBoxLayout;
    below->setContentsMargins(kSideInset, 0, kSideInset, 0);
    below->setSpacing(kSpacing);
    below->addWidget(status_);
    below->addWidget(cards_, 1);
    below->addWidget(map_);
    below->addWidget(help);
    below->addLayout(bottom);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, kBottomInset);
    column->setSpacing(kSpacing);

    column->addWidget(video);
    column->addLayout(below);

    setFixedSize(windowWidth, windowHeight);

    // The desktop's usual key for closing a window.
    auto* closeKey = new QShortcut(QKeySequence::Close, this);
    // Going through close() runs closeEvent(), so the key ends test mode just as the title bar's
    // button does.
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);

    // Every change the window shows; refresh() does nothing while hidden.
    for (auto changed : {&WatcherState::statusChanged, &WatcherState::facesChanged,
                         &WatcherState::someoneLookingChanged, &WatcherState::mapChanged,
                         &WatcherState::aspectChanged, &WatcherState::viewChanged})
        connect(&watcher_, changed, this, &WatchTestView::refresh);
    connect(&prefs_, &Prefs::changed, this, &WatchTestView::refresh);
}

void WatchTestView::refresh()
{
    // Changes that arrive while hidden are dropped, not queued, so the window must be refreshed
    // once after it is shown again.
    if (!isVisible())
        return;
    overlay_->setFaces(watcher_.faces());
    overlay_->setAspect(watcher_.aspect());
    map_->setMap(watcher_.map());
    map_->setFaces(watcher_.faces());
    // Reached on each refresh outside watching, not only on the first, so clear() has to bear
    // repeated calls.
    if (watcher_.status().kind != WatchStatus::Case::watching)
        camera_->clear();

    status_->setText(WatchTestTexts::status(watcher_, prefs_.watchOn()));
    // Starts from the label's own palette to keep its other colours. The text colour is set in
    // both cases, or the red would stay after the look ends. `this->` is needed because the local
    // variable hides the palette() method.
    QPalette palette = status_->palette();
    palette.setColor(QPalette::WindowText, watcher_.someoneLooking() ? Caption::colour(Caption::Tone::red, palette)
                                                                     : this->palette().color(QPalette::WindowText));
    status_->setPalette(palette);

    cards_->setText(WatchTestTexts::cards(watcher_.faces()));
    forget_->setEnabled(!prefs_.watchIgnored().empty());
    logBox_->setChecked(prefs_.watchLog());
}

void WatchTestView::closeEvent(QCloseEvent* event)
{
    // Qt hides the window only after this handler returns. It still counts as visible during
    // setTesting(false), so changes signalled within that call still reach refresh().
    event->accept();
    actions_.setTesting(false);
}
