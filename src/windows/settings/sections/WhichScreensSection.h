#pragma once

#include "windows/settings/sections/FormSection.h"

#include <cstdint>
#include <vector>

class Prefs;
class QButtonGroup;
class QCheckBox;
class QVBoxLayout;
class ScreensModel;

// "Which screens": the blur scope, and for "Screens I choose" which ones.
class WhichScreensSection final : public FormSection {
    Q_OBJECT
public:
    WhichScreensSection(Prefs& prefs, ScreensModel& screens, QWidget* parent = nullptr);

    // The footer for the current scope.
    QString scopeNote() const;
    // The short names of the chosen screens that are connected, in screen
    // order, joined by " and "; "none" when there is none.
    QString chosenNames() const;

    // Ticks or unticks a screen, keeping at least one connected screen chosen.
    void choose(uint32_t id, bool chosen);

private:
    void refresh();
    void rebuildBoxes();

    Prefs& prefs_;
    ScreensModel& screens_;
    QButtonGroup* scopes_;
    QWidget* chosenBlock_;
    QVBoxLayout* boxesLayout_;
    std::vector<QCheckBox*> boxes_;
};
