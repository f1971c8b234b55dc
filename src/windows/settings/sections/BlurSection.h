#pragma once

#include "windows/settings/sections/FormSection.h"

class Caption;
class CheckRow;
class Cover;
class PickerRow;
class Prefs;
class SliderRow;

// "Blur": the strength, the look, the fade, and blurring every screen now.
class BlurSection final : public FormSection {
    Q_OBJECT
public:
    BlurSection(Prefs& prefs, Cover& cover, QWidget* parent = nullptr);

    // The caption under the strength: one layer up to 100, more above.
    static QString strengthNote(int strength);

private:
    void refresh();

    Prefs& prefs_;
    SliderRow* strength_;
    Caption* strengthNote_;
    PickerRow* look_;
    CheckRow* animations_;
};
