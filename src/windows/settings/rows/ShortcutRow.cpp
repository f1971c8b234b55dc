/*
 * Shows one action's shortcut and lets the user record, remove or restore it. The click handlers
 * only talk to the recorder and the preferences and do not touch the row's widgets; refresh()
 * redraws the row from both whenever either signals a change. The recorder is shared between rows,
 * so each row compares the recorder's current action with its own to know whether it is the one
 * recording.
 */
#include "windows/settings/rows/ShortcutRow.h"

#include "settings/Prefs.h"
#include "app/shortcuts/HotKeys.h"
#include "app/shortcuts/ShortcutRecorder.h"
#include "windows/settings/rows/Caption.h"
#include "windows/settings/rows/TitledRow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

ShortcutRow::ShortcutRow(ShortcutAction action, Prefs& prefs, HotKeys& hotKeys, ShortcutRecorder& recorder,
                         QWidget* parent)
    : QWidget(parent),
      action_(action),
      prefs_(prefs),
      hotKeys_(hotKeys),
      recorder_(recorder)
{
    setObjectName(QStringLiteral("shortcut.") + ShortcutActionInfo::name(action));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new TitledRow(ShortcutActionInfo::title(action), subtitle(action), this);
    layout->addWidget(row);
    note_ = row->caption();

    // Made without a parent: addControl() below hands it to the row.
    record_ = new QPushButton;
    record_->setMinimumWidth(96);
    // Keys typed while recording go to the recorder, not to this button.
    record_->setFocusPolicy(Qt::TabFocus);

    // The remove and "Default" buttons take turns in one place of fixed
    // width, so the record buttons of all rows line up.
    auto* trailing = new QWidget;
    auto* trailingLayout = new QHBoxLayout(trailing);
    trailingLayout->setContentsMargins(0, 0, 0, 0);
    remove_ = new QToolButton(trailing);
    remove_->setAutoRaise(true);
    remove_->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
    remove_->setToolTip(QStringLiteral("Remove this shortcut"));
    remove_->setAccessibleName(QStringLiteral("Remove this shortcut"));
    default_ = new QToolButton(trailing);
    default_->setAutoRaise(true);
    default_->setText(QStringLiteral("Default"));
    trailingLayout->addWidget(remove_, 0, Qt::AlignCenter);
    trailingLayout->addWidget(default_, 0, Qt::AlignCenter);
    // The wider of the two size hints: hints of 24 and 60 pixels would give 60. The place keeps
    // this width even when both buttons are hidden.
    trailing->setFixedWidth(std::max(remove_->sizeHint().width(), default_->sizeHint().width()));

    row->addControl(record_);
    row->addControl(trailing);

    // The same button starts and stops: a second click while this row records ends the recording,
    // while a click during another row's recording starts this one.
    connect(record_, &QPushButton::clicked, this, [this] {
        if (isRecording())
            recorder_.stop();
        else
            recorder_.start(action_);
    });
    // Ends any running recording first, whichever row began it, so none is open while the stored
    // shortcut changes.
    connect(remove_, &QToolButton::clicked, this, [this] {
        recorder_.stop();
        recorder_.clearMessage();
        prefs_.setShortcut(std::nullopt, action_);
    });
    // refresh() shows this button only when the action has a default, so a click has a real
    // shortcut to store and not an empty optional.
    connect(default_, &QToolButton::clicked, this, [this] {
        recorder_.stop();
        recorder_.clearMessage();
        prefs_.setShortcut(ShortcutActionInfo::defaultShortcut(action_), action_);
    });

    refresh();
    connect(&prefs_, &Prefs::changed, this, &ShortcutRow::refresh);
    connect(&recorder_, &ShortcutRecorder::recordingChanged, this, &ShortcutRow::refresh);
}

QString ShortcutRow::subtitle(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::toggle: return QStringLiteral("Follows Settings \u203A Which screens");
    case ShortcutAction::all: return QStringLiteral("Every screen at once, whatever Which screens says");
    case ShortcutAction::this_: return QStringLiteral("Only the screen the pointer is on");
    case ShortcutAction::showAll: return QStringLiteral("Brings every screen back");
    }
    // Reached only by a value that none of the cases name.
    return {};
}

bool ShortcutRow::isRecording() const { return recorder_.recording() == action_; }

void ShortcutRow::refresh()
{
    const std::optional<Shortcut> shortcut = prefs_.shortcut(action_);
    const bool recording = isRecording();
    // Both conditions are needed: an action without a shortcut keeps its usual note even if
    // taken() lists it.
    if (shortcut && hotKeys_.taken().count(action_)) {
        note_->setText(QStringLiteral("In use by another app: pick other keys"));
        note_->setTone(Caption::Tone::red);
    } else {
        note_->setText(subtitle(action_));
        note_->setTone(Caption::Tone::dimmed);
    }
    // Recording wins over a stored shortcut, so the prompt replaces the old keys until the
    // recording ends.
    record_->setText(recording  ? QStringLiteral("Type shortcut\u2026")
                     : shortcut ? shortcut->display()
                                : QStringLiteral("Record"));
    const std::optional<Shortcut> fallback = ShortcutActionInfo::defaultShortcut(action_);
    // At most one of the two buttons is visible. A stored shortcut shows remove, a missing one
    // shows "Default" if there is a default to return to, and while recording both are hidden.
    remove_->setVisible(shortcut && !recording);
    default_->setVisible(!shortcut && !recording && fallback);
    if (fallback)
        default_->setToolTip(QStringLiteral("Back to ") + fallback->display());
}
