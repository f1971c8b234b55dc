/*
 * Lets the user pick the blur scope and, for the chosen scope, tick the screens. Picks go to Prefs
 * and come back through its changed signal to refresh, which sets the buttons, the boxes and the
 * footer. The boxes mirror ScreensModel by position, so a change in the screens has to run
 * rebuildBoxes before refresh.
 */
#include "windows/settings/sections/WhichScreensSection.h"

#include "settings/Prefs.h"
#include "windows/settings/ScreensModel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

WhichScreensSection::WhichScreensSection(Prefs& prefs, ScreensModel& screens, QWidget* parent)
    : FormSection(QStringLiteral("Which screens"), parent),
      prefs_(prefs),
      screens_(screens)
{
    setObjectName(QStringLiteral("whichScreens"));
    auto* scopeRow = new QWidget(this);
    {
        auto* row = new QHBoxLayout(scopeRow);
        row->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(QStringLiteral("Blur"), scopeRow);
        auto* options = new QVBoxLayout;
        options->setSpacing(4);
        scopes_ = new QButtonGroup(this);
        for (BlurScope scope : BlurScopeInfo::all) {
            auto* option = new QRadioButton(BlurScopeInfo::title(scope), scopeRow);
            option->setObjectName(QStringLiteral("blurScope.") + BlurScopeInfo::name(scope));
            // The button's id is the scope's number, which lets idClicked be turned back into a
            // BlurScope and refresh find the button for the stored scope.
            scopes_->addButton(option, int(scope));
            options->addWidget(option);
        }
        row->addWidget(label, 0, Qt::AlignTop);
        row->addSpacing(12);
        row->addLayout(options, 1);
    }
    addRow(scopeRow);
    // idClicked comes from the user only.
    connect(scopes_, &QButtonGroup::idClicked, this, [this](int id) { prefs_.choose(BlurScope(id)); });

    chosenBlock_ = new QWidget(this);
    chosenBlock_->setObjectName(QStringLiteral("chosenScreens"));
    boxesLayout_ = new QVBoxLayout(chosenBlock_);
    boxesLayout_->setContentsMargins(18, 0, 0, 0);
    boxesLayout_->setSpacing(8);
    boxesLayout_->addWidget(new QLabel(QStringLiteral("Blur these screens:"), chosenBlock_));
    addRow(chosenBlock_);

    // The boxes must exist before refresh can tick them.
    rebuildBoxes();
    refresh();
    connect(&prefs_, &Prefs::changed, this, &WhichScreensSection::refresh);
    connect(&screens_, &ScreensModel::changed, this, [this] {
        rebuildBoxes();
        refresh();
    });
}

// Goes through the connected screens and not the stored ids, so an id whose screen is unplugged
// adds no name. Three matches read "A and B and C".
QString WhichScreensSection::chosenNames() const
{
    const auto& chosen = prefs_.chosenScreens();
    QStringList names;
    for (const ScreensModel::Item& item : screens_.items())
        if (std::find(chosen.begin(), chosen.end(), item.id) != chosen.end())
            names << item.shortName;
    return names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(" and "));
}

// Reads the scope and the names afresh on each call, so refresh must set the footer again after
// either changes.
QString WhichScreensSection::scopeNote() const
{
    QString note;
    switch (prefs_.blurScope()) {
    case BlurScope::all:
        note = QStringLiteral("Every button, the tray icon and Ctrl+Alt+Super+B blur all your screens at once.");
        break;
    case BlurScope::own:
        note = QStringLiteral("Each screen's button blurs just that screen. The tray icon and Ctrl+Alt+Super+B blur "
                              "the screen the pointer is on.");
        break;
    case BlurScope::chosen:
        note = QStringLiteral("Every button, the tray icon and Ctrl+Alt+Super+B blur only: ") + chosenNames() +
               QLatin1Char('.');
        break;
    }
    return note + QStringLiteral(
                      " Whatever you pick here, right-click a button for Blur Only This Screen and Blur All Screens.");
}

void WhichScreensSection::choose(uint32_t id, bool chosen)
{
    // Works on a copy. Taking the id out first means that ticking a screen twice can't list it
    // twice. Ids of unplugged screens stay in the list, so these are still chosen when they come
    // back.
    std::vector<uint32_t> list = prefs_.chosenScreens();
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
    if (chosen)
        list.push_back(id);
    // The last chosen screen that is connected cannot be unticked.
    if (std::any_of(list.begin(), list.end(), [this](uint32_t kept) { return screens_.contains(kept); }))
        prefs_.setChosenScreens(std::move(list));
    else
        refresh();
}

// Deletes the boxes at once, so it must not run from a box's own clicked signal; choose calls
// refresh instead, which leaves them in place. Deleting a box also takes it out of the layout,
// while the label above stays.
void WhichScreensSection::rebuildBoxes()
{
    for (QCheckBox* box : boxes_)
        delete box;
    boxes_.clear();
    for (const ScreensModel::Item& item : screens_.items()) {
        auto* box = new QCheckBox(item.name, chosenBlock_);
        box->setObjectName(QStringLiteral("chosenScreen.") + QString::number(item.id));
        // Captures the id by value, because item refers to an entry of a list that can change
        // before the click.
        connect(box, &QCheckBox::clicked, this, [this, id = item.id](bool on) { choose(id, on); });
        boxesLayout_->addWidget(box);
        boxes_.push_back(box);
    }
}

void WhichScreensSection::refresh()
{
    // The lookup gives null when no button has this id; the buttons are then left alone. Checking
    // one unticks the others, as the group is exclusive.
    if (QAbstractButton* shown = scopes_->button(int(prefs_.blurScope()))) {
        const QSignalBlocker quiet(shown);
        shown->setChecked(true);
    }
    chosenBlock_->setVisible(prefs_.blurScope() == BlurScope::chosen);
    const auto& chosen = prefs_.chosenScreens();
    // Box i belongs to screen i. The second bound keeps the index in range if the list of screens
    // is already shorter than the boxes.
    for (size_t i = 0; i < boxes_.size() && i < screens_.items().size(); ++i) {
        const QSignalBlocker quiet(boxes_[i]);
        boxes_[i]->setChecked(std::find(chosen.begin(), chosen.end(), screens_.items()[i].id) != chosen.end());
    }
    // Comes with every refresh because the note names the chosen screens, which can change while
    // the scope stays the same.
    setFooter(scopeNote());
}
