#pragma once

#include "settings/ShortcutAction.h"

#include <QWidget>

class Caption;
class HotKeys;
class Prefs;
class QLabel;
class QPushButton;
class QToolButton;
class ShortcutRecorder;

// One global shortcut: its title, a note (or the warning that another
// application holds it), the button that records new keys, and a button that
// removes the shortcut or puts its default back.
class ShortcutRow final : public QWidget {
    Q_OBJECT
public:
    ShortcutRow(ShortcutAction action, Prefs& prefs, HotKeys& hotKeys, ShortcutRecorder& recorder,
                QWidget* parent = nullptr);

    // The note under an action's title.
    static QString subtitle(ShortcutAction action);

    Caption* note() const { return note_; }
    QPushButton* recordButton() const { return record_; }
    QToolButton* removeButton() const { return remove_; }
    QToolButton* defaultButton() const { return default_; }

private:
    void refresh();
    bool isRecording() const;

    ShortcutAction action_;
    Prefs& prefs_;
    HotKeys& hotKeys_;
    ShortcutRecorder& recorder_;
    Caption* note_;
    QPushButton* record_;
    QToolButton* remove_;
    QToolButton* default_;
};
