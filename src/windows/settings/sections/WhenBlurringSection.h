#pragma once

#include "windows/settings/sections/FormSection.h"

class CheckRow;
class Prefs;

// "When you blur": muting the sound, pausing media and playing it again.
class WhenBlurringSection final : public FormSection {
    Q_OBJECT
public:
    explicit WhenBlurringSection(Prefs& prefs, QWidget* parent = nullptr);

private:
    void refresh();

    Prefs& prefs_;
    CheckRow* mute_;
    CheckRow* pause_;
    CheckRow* resume_;
};
