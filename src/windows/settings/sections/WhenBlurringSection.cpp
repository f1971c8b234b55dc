/*
 * Edits what else happens on a blur: muting, pausing media and resuming it. Clicks write to Prefs,
 * and its changed signal runs refresh, which sets the boxes from the stored values. The boxes are
 * tied together only in refresh, where resuming depends on pausing.
 */
#include "windows/settings/sections/WhenBlurringSection.h"

#include "settings/Prefs.h"
#include "windows/settings/rows/CheckRow.h"

WhenBlurringSection::WhenBlurringSection(Prefs& prefs, QWidget* parent)
    : FormSection(QStringLiteral("When you blur"), parent),
      prefs_(prefs)
{
    setObjectName(QStringLiteral("whenBlurring"));
    mute_ = new CheckRow(QStringLiteral("Mute the sound"),
                         QStringLiteral("It comes back when you show the screens again."), this);
    mute_->setObjectName(QStringLiteral("muteSound"));
    pause_ =
        new CheckRow(QStringLiteral("Pause what's playing"),
                     QStringLiteral("Videos and music in any app (Chrome, Firefox, Rhythmbox, Spotify\u2026)."), this);
    pause_->setObjectName(QStringLiteral("pauseMedia"));
    resume_ = new CheckRow(QStringLiteral("Play it again when you show the screens"),
                           QStringLiteral("Only what was paused for the blur: something you'd paused yourself stays "
                                          "paused. Untick to keep it paused."),
                           this);
    resume_->setObjectName(QStringLiteral("resumeMedia"));
    // It only means something while pausing is on.
    resume_->setContentsMargins(18, 0, 0, 0);
    // The order of these calls is the order on screen; resume_ has to follow pause_ for its indent
    // to read as belonging to it.
    addRow(mute_);
    addRow(pause_);
    addRow(resume_);
    connect(mute_, &CheckRow::clicked, this, [this](bool on) { prefs_.setMuteSound(on); });
    connect(pause_, &CheckRow::clicked, this, [this](bool on) { prefs_.setPauseMedia(on); });
    connect(resume_, &CheckRow::clicked, this, [this](bool on) { prefs_.setResumeMedia(on); });

    setFooter(QStringLiteral("With the floating button, the tray icon, a shortcut, a link or a gesture. A blur "
                             "because someone looked leaves the sound alone."));

    // Needed before the first change arrives, or the boxes would open without the stored ticks.
    refresh();
    connect(&prefs_, &Prefs::changed, this, &WhenBlurringSection::refresh);
}

void WhenBlurringSection::refresh()
{
    mute_->setChecked(prefs_.muteSound());
    pause_->setChecked(prefs_.pauseMedia());
    resume_->setChecked(prefs_.resumeMedia());
    // Only greys the box out. Its preference and tick stay, so with resuming on, switching pausing
    // off and on again brings back the earlier choice.
    resume_->setEnabled(prefs_.pauseMedia());
}
