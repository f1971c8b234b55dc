/*
 * Lists one row per shortcut action, with a single red message line below them. The rows share one
 * ShortcutRecorder, so its message belongs to the section and not to a row. Each messageChanged
 * runs refresh.
 */
#include "windows/settings/sections/ShortcutSection.h"

#include "app/shortcuts/ShortcutRecorder.h"
#include "windows/settings/rows/Caption.h"
#include "windows/settings/rows/ShortcutRow.h"

ShortcutSection::ShortcutSection(Prefs& prefs, HotKeys& hotKeys, ShortcutRecorder& recorder, QWidget* parent)
    : FormSection(QStringLiteral("Keyboard shortcuts"), parent),
      recorder_(recorder)
{
    setObjectName(QStringLiteral("keyboardShortcuts"));
    // The rows follow the order of ShortcutActionInfo::all, so an action added there gets its row
    // without a change here.
    for (ShortcutAction action : ShortcutActionInfo::all)
        addRow(new ShortcutRow(action, prefs, hotKeys, recorder, this));
    message_ = new Caption({}, this);
    message_->setObjectName(QStringLiteral("shortcutMessage"));
    message_->setTone(Caption::Tone::red);
    addRow(message_);
    setFooter(QStringLiteral("Click a shortcut, then press the new keys together with Super, Ctrl or Alt. Esc "
                             "cancels, Backspace or Delete removes it. They work from any app."));
    refresh();
    connect(&recorder_, &ShortcutRecorder::messageChanged, this, &ShortcutSection::refresh);
}

void ShortcutSection::refresh()
{
    // No message means an empty text and a hidden caption, so the panel keeps no blank line for
    // it.
    message_->setText(recorder_.message().value_or(QString()));
    message_->setVisible(recorder_.message().has_value());
}
