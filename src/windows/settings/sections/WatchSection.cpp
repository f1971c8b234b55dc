/*
 * Shows and edits the settings for blurring when someone looks. Controls write to Prefs or call a
 * hook from SettingsServices, while the watcher is only read. Changes in Prefs, the watcher or the
 * list of screens all end in the same refresh, which sets the texts, ticks, choices and visibility
 * anew from those three sources. The static statusLine and statusTone turn the switch and the
 * watcher's state into the caption under the first row.
 */
#include "windows/settings/sections/WatchSection.h"

#include "settings/Prefs.h"
#include "watcher/state/WatcherState.h"
#include "windows/settings/rows/CheckRow.h"
#include "windows/settings/rows/PickerRow.h"
#include "windows/settings/rows/ReportRow.h"
#include "windows/settings/ScreensModel.h"
#include "windows/settings/SettingsServices.h"
#include "windows/settings/rows/TitledRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// From this many views on, the user's face counts as learned.
constexpr int kLearnedViews = 6;

// The switch has no default, so a compiler can warn when a new sensitivity lacks a title. The
// empty return after it is for a value outside the enum.
QString sensitivityTitle(WatchSensitivity sensitivity)
{
    switch (sensitivity) {
    case WatchSensitivity::maximum: return QStringLiteral("Maximum");
    case WatchSensitivity::balanced: return QStringLiteral("Balanced");
    case WatchSensitivity::strict: return QStringLiteral("Strict");
    }
    return {};
}

// Only describes each level: the times named here are text and set nothing, so they have to be
// kept in step with the watcher by hand.
QString sensitivityNote(WatchSensitivity sensitivity)
{
    switch (sensitivity) {
    case WatchSensitivity::maximum:
        return QStringLiteral("Any look at your screens, even a glance or a peek from far off, from the side or half "
                              "hidden. Blurs in about a sixth of a second.");
    case WatchSensitivity::balanced:
        return QStringLiteral(
            "Looks that point a little more clearly at your screens. Blurs in about a quarter of a second.");
    case WatchSensitivity::strict:
        return QStringLiteral(
            "Only steady looks with the eyes clearly seen on a screen. Blurs in about half a second.");
    }
    return {};
}

// The count shows only once the threshold is reached: 5 views still give the learning text, 6 give
// "Learned from 6 views of your face".
QString youViewsNote(int views)
{
    if (views < kLearnedViews)
        return QStringLiteral("Learning your face while you sit at the computer (a few seconds), so you never set it "
                              "off, even standing elsewhere.");
    return QStringLiteral("Learned from ") + QString::number(views) +
           QStringLiteral(" views of your face, so you never set it off, even standing elsewhere. It keeps learning "
                          "while you sit at the computer.");
}

// A row of a flexible space and a button at the trailing edge.
QWidget* trailingButton(QPushButton* button, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch takes all the spare width, which pushes the button to the end of the row.
    layout->addStretch(1);
    button->setParent(row);
    layout->addWidget(button);
    return row;
}

} // namespace

// Keeps references to the preferences, the watcher and the screens, so these must outlive the
// section. The controls are all built before the first refresh, which uses nearly every one of
// them.
WatchSection::WatchSection(const SettingsServices& services, ScreensModel& screens, QWidget* parent)
    : FormSection(QStringLiteral("Someone looking"), parent),
      prefs_(services.prefs),
      watcher_(services.watcher),
      screens_(screens)
{
    setObjectName(QStringLiteral("someoneLooking"));
    // The caption is a placeholder; refresh replaces it with statusLine before the constructor
    // ends.
    watchOn_ =
        new CheckRow(QStringLiteral("Blur when someone behind me looks at my screens"), QStringLiteral(" "), this);
    watchOn_->setObjectName(QStringLiteral("watchOn"));
    watchOn_->caption()->setObjectName(QStringLiteral("watchStatus"));
    addRow(watchOn_);
    connect(watchOn_, &CheckRow::clicked, this, [this](bool on) { prefs_.setWatchOn(on); });

    noAccess_ = new QWidget(this);
    noAccess_->setObjectName(QStringLiteral("cameraAccess"));
    {
        auto* row = new QHBoxLayout(noAccess_);
        row->setContentsMargins(0, 0, 0, 0);
        auto* text = new Caption(
            QStringLiteral("Allow Peeklid in Settings \u203A Privacy \u203A Camera, and make sure you are in the "
                           "video group."),
            noAccess_);
        text->setTone(Caption::Tone::red);
        auto* open = new QPushButton(QStringLiteral("Open Camera Settings"), noAccess_);
        open->setObjectName(QStringLiteral("openCameraSettings"));
        row->addWidget(text, 1);
        row->addWidget(open);
        // The lambda holds its own copy of the hook, so a click doesn't reach back into services.
        // The other hooks below are captured the same way.
        connect(open, &QPushButton::clicked, this, [hook = services.openCameraPrivacySettings] { hook(); });
    }
    addRow(noAccess_);

    // Picker and note share one widget so that they count as a single row: they sit 2 pixels apart
    // instead of the 10 between the panel's rows.
    auto* sensitivityBlock = new QWidget(this);
    {
        auto* column = new QVBoxLayout(sensitivityBlock);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        sensitivity_ = new PickerRow(QStringLiteral("Sensitivity"), sensitivityBlock);
        sensitivity_->setObjectName(QStringLiteral("watchSensitivity"));
        std::vector<PickerRow::Item> items;
        // Each item pairs a title for the user with the sensitivity's name as its value. The name
        // is what picked hands back and what refresh selects by, so titles can be reworded freely.
        for (WatchSensitivity sensitivity : WatchSensitivityInfo::all)
            items.emplace_back(sensitivityTitle(sensitivity), WatchSensitivityInfo::name(sensitivity));
        sensitivity_->setItems(items);
        sensitivityNote_ = new Caption({}, sensitivityBlock);
        sensitivityNote_->setObjectName(QStringLiteral("sensitivityNote"));
        column->addWidget(sensitivity_);
        column->addWidget(sensitivityNote_);
        connect(sensitivity_, &PickerRow::picked, this, [this](const QVariant& value) {
            // A name that fromName doesn't know leaves the preference as it was.
            if (auto sensitivity = WatchSensitivityInfo::fromName(value.toString()))
                prefs_.setWatchSensitivity(*sensitivity);
        });
    }
    addRow(sensitivityBlock);

    showAgain_ = new CheckRow(QStringLiteral("Show the screens again when they look away"), {}, this);
    showAgain_->setObjectName(QStringLiteral("watchShowAgain"));
    addRow(showAgain_);
    connect(showAgain_, &CheckRow::clicked, this, [this](bool on) { prefs_.setWatchShowAgain(on); });

    wink_ = new CheckRow(
        QStringLiteral("Gestures: wink, raise your palm or fist, or cover the camera"),
        QStringLiteral("Anywhere: raise your open palm to the camera like a \u201Cstop\u201D sign for half a second to "
                       "blur, your closed fist to show the screens again. At the desk: wink either eye (gently is "
                       "fine; blinks never count), or hold your hand over the camera, to blur or show."),
        this);
    wink_->setObjectName(QStringLiteral("watchWink"));
    addRow(wink_);
    connect(wink_, &CheckRow::clicked, this, [this](bool on) { prefs_.setWatchWink(on); });

    youViews_ = new TitledRow(QStringLiteral("Recognises you"), {}, this);
    youViews_->caption()->setObjectName(QStringLiteral("youViewsNote"));
    forgetFace_ = new QPushButton(QStringLiteral("Forget My Face"));
    forgetFace_->setObjectName(QStringLiteral("forgetFace"));
    youViews_->addControl(forgetFace_);
    addRow(youViews_);
    connect(forgetFace_, &QPushButton::clicked, this, [hook = services.forgetFace] { hook(); });

    // Gets no items here: the cameras can change while the window is open, so refresh fills the
    // list. The same goes for the screens in the picker below.
    camera_ = new PickerRow(QStringLiteral("Camera"), this);
    camera_->setObjectName(QStringLiteral("watchCamera"));
    addRow(camera_);
    connect(camera_, &PickerRow::picked, this,
            [this](const QVariant& value) { prefs_.setWatchCamera(value.toString()); });

    cameraScreen_ = new PickerRow(QStringLiteral("The camera sits on"), this);
    cameraScreen_->setObjectName(QStringLiteral("watchCameraScreen"));
    addRow(cameraScreen_);
    // The value is a screen id as an unsigned number, with 0 for the entry "The main screen" that
    // refresh puts first.
    connect(cameraScreen_, &PickerRow::picked, this,
            [this](const QVariant& value) { prefs_.setWatchCameraScreen(value.toUInt()); });

    report_ = new ReportRow(services.saveReport, this);
    addRow(report_);

    auto* test = new QPushButton(QStringLiteral("Test with the Camera\u2026"));
    test->setObjectName(QStringLiteral("watchTest"));
    addRow(trailingButton(test, this));
    connect(test, &QPushButton::clicked, this, [hook = services.showWatchTest] { hook(); });

    setFooter(QStringLiteral(
        "Anyone whose look lands on one of your screens (any of them, as arranged in your desktop's display settings): "
        "standing, sitting beside you, walking past, far off at either side, half hidden, a quick glance. Looks "
        "elsewhere don't count, and you never do. All your screens blur at once, and stay blurred while they keep "
        "glancing. The camera picture is checked on this computer as it arrives, never saved or sent; your face "
        "profile is a list of numbers, not a picture."));

    refresh();
    connect(&prefs_, &Prefs::changed, this, &WatchSection::refresh);
    connect(&screens_, &ScreensModel::changed, this, &WatchSection::refresh);
    // The signals can stand in one list only because they have the same signature; one with other
    // arguments would need its own connect.
    for (auto signal :
         {&WatcherState::statusChanged, &WatcherState::someoneLookingChanged, &WatcherState::lastCaughtChanged,
          &WatcherState::camerasChanged, &WatcherState::cameraIsBuiltInChanged, &WatcherState::youViewsChanged})
        connect(&watcher_, signal, this, &WatchSection::refresh);
}

// With the switch off, the watcher isn't asked at all. Otherwise its own status text comes first,
// and at most one remark is added to it.
QString WatchSection::statusLine(bool watchOn, const WatcherState& watcher)
{
    if (!watchOn)
        return QStringLiteral("Uses the camera, like Cheese. Its green light is on while it watches.");
    QString line = watcher.status().text();
    // A look going on now takes precedence over the last one caught, so the two remarks never
    // appear together. The time of the last one is turned into local time and written in the
    // user's short format.
    if (watcher.someoneLooking())
        line += QStringLiteral(" \u00B7 someone is looking");
    else if (const auto& caught = watcher.lastCaught())
        line += QStringLiteral(" \u00B7 last blurred for a look at ") +
                QLocale().toString(caught->toLocalTime().time(), QLocale::ShortFormat);
    return line;
}

// Follows the same order as statusLine, so text and colour agree: the switch first, then the
// watcher's state.
Caption::Tone WatchSection::statusTone(bool watchOn, const WatcherState& watcher)
{
    if (!watchOn)
        return Caption::Tone::dimmed;
    switch (watcher.status().kind) {
    // Only while watching does a look change the colour: red with someone looking, green without.
    case WatchStatus::Case::watching: return watcher.someoneLooking() ? Caption::Tone::red : Caption::Tone::green;
    case WatchStatus::Case::off:
    case WatchStatus::Case::starting: return Caption::Tone::dimmed;
    case WatchStatus::Case::failed:
    case WatchStatus::Case::noAccess:
    case WatchStatus::Case::noCamera: return Caption::Tone::red;
    }
    // Reached only by a kind outside the cases above, as they all return.
    return Caption::Tone::dimmed;
}

// Sets everything on every signal instead of tracking what changed, so the order in which signals
// arrive doesn't matter.
void WatchSection::refresh()
{
    watchOn_->setChecked(prefs_.watchOn());
    watchOn_->caption()->setText(statusLine(prefs_.watchOn(), watcher_));
    watchOn_->caption()->setTone(statusTone(prefs_.watchOn(), watcher_));
    // Depends on the watcher's status alone, so the row can show even while the switch is off.
    noAccess_->setVisible(watcher_.status().kind == WatchStatus::Case::noAccess);

    sensitivity_->select(WatchSensitivityInfo::name(prefs_.watchSensitivity()));
    sensitivityNote_->setText(sensitivityNote(prefs_.watchSensitivity()));
    showAgain_->setChecked(prefs_.watchShowAgain());
    wink_->setChecked(prefs_.watchWink());

    youViews_->caption()->setText(youViewsNote(watcher_.youViews()));
    // Possible from the first view on, well before the face counts as learned: at 1 view the note
    // still says "Learning" but there is already something to forget.
    forgetFace_->setEnabled(watcher_.youViews() > 0);

    // The first entry is there whatever the watcher reports. The list has to be set before select,
    // so that the stored camera is looked up among the current ones.
    std::vector<PickerRow::Item> cameras{{QStringLiteral("The computer's own camera"), QString()}};
    for (const WatchCamera& camera : watcher_.cameras())
        cameras.emplace_back(camera.name, camera.id);
    camera_->setItems(cameras);
    camera_->select(prefs_.watchCamera());
    // Counts the watcher's cameras, not the entries: one camera makes two entries, yet leaves no
    // real choice, so the picker stays hidden. Hiding it doesn't touch the stored camera.
    camera_->setVisible(watcher_.cameras().size() >= 2);

    // Written as 0u so that the value has an unsigned type, in keeping with the toUInt that reads
    // a pick.
    std::vector<PickerRow::Item> places{{QStringLiteral("The main screen"), 0u}};
    for (const ScreensModel::Item& screen : screens_.items())
        places.emplace_back(screen.shortName, screen.id);
    cameraScreen_->setItems(places);
    cameraScreen_->select(prefs_.watchCameraScreen());
    // The question makes sense only for a camera that isn't built in and with at least two screens
    // it could sit on.
    cameraScreen_->setVisible(!watcher_.cameraIsBuiltIn() && screens_.items().size() >= 2);
}
