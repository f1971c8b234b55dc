/*
 * Ties the blur controls to the preferences in a loop: a user's change is written to Prefs, and
 * Prefs::changed runs refresh(), which sets the controls from the stored values. The rows' setters
 * are silent, so the loop ends there and does not write again. The button that blurs all screens
 * stands outside this loop and calls the cover directly.
 */
#include "windows/settings/sections/BlurSection.h"

#include "cover/Cover.h"
#include "settings/Prefs.h"
#include "windows/settings/rows/Caption.h"
#include "windows/settings/rows/CheckRow.h"
#include "windows/settings/rows/PickerRow.h"
#include "windows/settings/rows/SliderRow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

BlurSection::BlurSection(Prefs& prefs, Cover& cover, QWidget* parent)
    : FormSection(QStringLiteral("Blur"), parent),
      prefs_(prefs)
{
    setObjectName(QStringLiteral("blur"));
    auto* strengthBlock = new QWidget(this);
    auto* strengthColumn = new QVBoxLayout(strengthBlock);
    strengthColumn->setContentsMargins(0, 0, 0, 0);
    strengthColumn->setSpacing(2);
    strength_ = new SliderRow(QStringLiteral("Strength"), 10, 200, 1, 48, strengthBlock);
    strength_->setObjectName(QStringLiteral("strength"));
    strengthNote_ = new Caption({}, strengthBlock);
    strengthNote_->setObjectName(QStringLiteral("strengthNote"));
    strengthColumn->addWidget(strength_);
    strengthColumn->addWidget(strengthNote_);
    addRow(strengthBlock);
    // The slider reports a double; whole() rounds it to the integer that the preferences take.
    connect(strength_, &SliderRow::moved, this, [this](double value) { prefs_.setStrength(SliderRow::whole(value)); });

    look_ = new PickerRow(QStringLiteral("Look"), this);
    look_->setObjectName(QStringLiteral("style"));
    // Each item carries the look's name as its value, so a pick is turned back into a look by name
    // and does not depend on the order of the list.
    std::vector<PickerRow::Item> looks;
    for (Look look : LookInfo::all)
        looks.emplace_back(LookInfo::title(look), LookInfo::name(look));
    look_->setItems(looks);
    addRow(look_);
    // A name that matches no look is ignored and leaves the preference as it was.
    connect(look_, &PickerRow::picked, this, [this](const QVariant& value) {
        if (auto look = LookInfo::fromName(value.toString()))
            prefs_.setLook(*look);
    });

    animations_ = new CheckRow(QStringLiteral("Animations"),
                               QStringLiteral("A quick fade when the blur appears and goes. Off: instant."), this);
    animations_->setObjectName(QStringLiteral("animations"));
    addRow(animations_);
    connect(animations_, &CheckRow::clicked, this, [this](bool on) { prefs_.setAnimations(on); });

    auto* blurNowRow = new QWidget(this);
    auto* blurNowLayout = new QHBoxLayout(blurNowRow);
    blurNowLayout->setContentsMargins(0, 0, 0, 0);
    auto* blurNow = new QPushButton(QStringLiteral("Blur All Screens Now"), blurNowRow);
    blurNow->setObjectName(QStringLiteral("blurAllNow"));
    blurNowLayout->addStretch(1);
    blurNowLayout->addWidget(blurNow);
    addRow(blurNowRow);
    // The cover is captured by reference and not kept as a member, so it must outlive this
    // section.
    connect(blurNow, &QPushButton::clicked, this, [&cover] { cover.show(); });

    setFooter(QStringLiteral("Every connected screen is blurred, panels and docks included. Clicks, scrolling and "
                             "typing still go to the app underneath. Click the floating button again, or press "
                             "Ctrl+Alt+Super+B, to show the screens."));

    // Runs last because it touches every row made above; it also gives the strength note its first
    // text.
    refresh();
    connect(&prefs_, &Prefs::changed, this, &BlurSection::refresh);
}

QString BlurSection::strengthNote(int strength)
{
    // The first part of Prefs::blur() is the number of layers. One layer gets the plain note; with
    // 2 the text begins "Extra strong: 2 layers of blur on each screen".
    const int layers = Prefs::blur(strength).first;
    if (layers == 1)
        return QStringLiteral("Up to 100 %: one layer of blur, stronger as the slider goes up.");
    return QStringLiteral("Extra strong: ") + QString::number(layers) +
           QStringLiteral(" layers of blur on each screen (uses more graphics power).");
}

void BlurSection::refresh()
{
    // Rereads all the values on any change, since the signal is not used to tell which preference
    // changed.
    strength_->setValue(prefs_.strength());
    strengthNote_->setText(strengthNote(prefs_.strength()));
    look_->select(LookInfo::name(prefs_.look()));
    animations_->setChecked(prefs_.animations());
}
