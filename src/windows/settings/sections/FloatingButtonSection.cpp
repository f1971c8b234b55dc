/*
 * Edits four floating button preferences, with Prefs as the one place they are stored. A click,
 * pick or slider move writes to Prefs, and Prefs::changed leads back to refresh, which copies the
 * stored values into the controls. The constructor builds every control before its first refresh,
 * because refresh uses all four.
 */
#include "windows/settings/sections/FloatingButtonSection.h"

#include "settings/Prefs.h"
#include "windows/settings/rows/CheckRow.h"
#include "windows/settings/rows/PickerRow.h"
#include "windows/settings/rows/SliderRow.h"

FloatingButtonSection::FloatingButtonSection(Prefs& prefs, QWidget* parent)
    : FormSection(QStringLiteral("Floating button"), parent),
      prefs_(prefs)
{
    setObjectName(QStringLiteral("floatingButton"));
    on_ = new CheckRow(QStringLiteral("Show the floating button"), {}, this);
    on_->setObjectName(QStringLiteral("buttonOn"));
    addRow(on_);
    connect(on_, &CheckRow::clicked, this, [this](bool on) { prefs_.setButtonOn(on); });

    everyScreen_ = new CheckRow(QStringLiteral("On every screen"),
                                QStringLiteral("One on each connected screen, so one is always at hand. Each blurs "
                                               "them all."),
                                this);
    everyScreen_->setObjectName(QStringLiteral("buttonEveryScreen"));
    addRow(everyScreen_);
    connect(everyScreen_, &CheckRow::clicked, this, [this](bool on) { prefs_.setButtonEveryScreen(on); });

    size_ = new PickerRow(QStringLiteral("Size"), this);
    size_->setObjectName(QStringLiteral("buttonSize"));
    // The numbers are the stored values: picking Medium hands 1 to setButtonSize, and refresh
    // passes the stored 1 back to select. Renumbering them would change what an already saved size
    // means.
    size_->setItems({{QStringLiteral("Small"), 0}, {QStringLiteral("Medium"), 1}, {QStringLiteral("Large"), 2}});
    addRow(size_);
    connect(size_, &PickerRow::picked, this, [this](const QVariant& value) { prefs_.setButtonSize(value.toInt()); });

    opacity_ = new SliderRow(QStringLiteral("Opacity when idle"), 20, 100, 5, 44, this);
    opacity_->setObjectName(QStringLiteral("idleOpacity"));
    addRow(opacity_);
    // The slider reports a double, so the value goes through SliderRow::whole before it is stored.
    connect(opacity_, &SliderRow::moved, this,
            [this](double value) { prefs_.setIdleOpacity(SliderRow::whole(value)); });

    setFooter(QStringLiteral(
        "Drag a button to move it; it glides to the nearer side (on every screen, each stays on its own screen; a "
        "single button can go to any screen). Right-click it for the menu. While blurred the buttons always show, "
        "even when switched off here, so there's always one to click to show the screens."));

    // Fills the controls once by hand, since the signal connected next only reports later changes.
    refresh();
    connect(&prefs_, &Prefs::changed, this, &FloatingButtonSection::refresh);
}

void FloatingButtonSection::refresh()
{
    on_->setChecked(prefs_.buttonOn());
    everyScreen_->setChecked(prefs_.buttonEveryScreen());
    size_->select(prefs_.buttonSize());
    opacity_->setValue(prefs_.idleOpacity());
    // The other settings are greyed out while the button is off, but keep showing their stored
    // values. The casts give the braced list a single element type, which the loop needs.
    for (QWidget* control :
         {static_cast<QWidget*>(everyScreen_), static_cast<QWidget*>(size_), static_cast<QWidget*>(opacity_)})
        control->setEnabled(prefs_.buttonOn());
}
