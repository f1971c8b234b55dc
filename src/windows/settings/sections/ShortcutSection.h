#pragma once

#include "windows/settings/sections/FormSection.h"

class Caption;
class HotKeys;
class Prefs;
class ShortcutRecorder;

// "Keyboard shortcuts": a row per action, then what the recorder has to say.
class ShortcutSection final : public FormSection {
    Q_OBJECT
public:
    ShortcutSection(Prefs& prefs, HotKeys& hotKeys, ShortcutRecorder& recorder, QWidget* parent = nullptr);

private:
    void refresh();

    ShortcutRecorder& recorder_;
    Caption* message_;
};
