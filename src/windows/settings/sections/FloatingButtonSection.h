#pragma once

#include "windows/settings/sections/FormSection.h"

class CheckRow;
class PickerRow;
class Prefs;
class SliderRow;

// "Floating button": whether it shows, on every screen or one, its size and
// how opaque it is while idle.
class FloatingButtonSection final : public FormSection {
    Q_OBJECT
public:
    explicit FloatingButtonSection(Prefs& prefs, QWidget* parent = nullptr);

private:
    void refresh();

    Prefs& prefs_;
    CheckRow* on_;
    CheckRow* everyScreen_;
    PickerRow* size_;
    SliderRow* opacity_;
};
