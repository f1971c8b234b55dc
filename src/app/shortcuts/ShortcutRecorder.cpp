#include "app/shortcuts/ShortcutRecorder.h"

#include "app/shortcuts/HotKeys.h"
#include "settings/Prefs.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// X key codes of the keys that end recording when pressed alone.
constexpr uint32_t kBackspace = 22;
constexpr uint32_t kDelete = 119;
constexpr uint32_t kEscape = 9;

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Mode_switch: return true;
    default: return false;
    }
}

} // namespace

ShortcutRecorder::ShortcutRecorder(Prefs& prefs, HotKeys& hotKeys, std::function<void()> beep, QObject* parent)
    : QObject(parent), prefs_(prefs), hotKeys_(hotKeys), beep_(std::move(beep))
{
}

ShortcutRecorder::~ShortcutRecorder()
{
    // Never leave the global shortcuts switched off.
    if (monitoring_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    monitoring_ = false;
    if (recording_) {
        recording_.reset();
        hotKeys_.setSuspended(false);
        hotKeys_.reload();
    }
}

void ShortcutRecorder::start(ShortcutAction action)
{
    stop();
    recording_ = action;
    setMessage(std::nullopt);
    emit recordingChanged();
    hotKeys_.setSuspended(true);
    hotKeys_.unregisterAll();
    if (auto* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        monitoring_ = true;
    }
}

void ShortcutRecorder::stop()
{
    if (monitoring_) {
        if (auto* app = QCoreApplication::instance())
            app->removeEventFilter(this);
        monitoring_ = false;
    }
    if (!recording_)
        return;
    recording_.reset();
    // The rows redraw on the change below and show which keys are taken: the
    // hot keys must know that first.
    hotKeys_.setSuspended(false);
    hotKeys_.reload();
    emit recordingChanged();
}

void ShortcutRecorder::handle(const KeyPress& press)
{
    if (!recording_ || press.modifierOnly)
        return;
    const ShortcutAction action = *recording_;
    const Shortcut shortcut{press.keyCode, Shortcut::modifiersOf(press.modifiers)};

    if (shortcut.modifiers == 0) {
        if (press.keyCode == kBackspace || press.keyCode == kDelete) {
            stop();
            setMessage(std::nullopt);
            prefs_.setShortcut(std::nullopt, action);
            return;
        }
        if (press.keyCode == kEscape) {
            stop();
            return;
        }
    }
    if ((shortcut.modifiers & Shortcut::commandOptionControl) == 0) {
        refuse(QStringLiteral("Hold Super, Ctrl or Alt with the key."));
        return;
    }
    for (ShortcutAction other : ShortcutActionInfo::all) {
        if (other == action)
            continue;
        if (prefs_.shortcut(other) == shortcut) {
            refuse(shortcut.display() + QStringLiteral(" is already used for \u201C") +
                   ShortcutActionInfo::title(other) + QStringLiteral("\u201D."));
            return;
        }
    }
    setMessage(std::nullopt);
    // Stored once the hot keys are live again, so the reload the change
    // triggers learns whether another application holds the keys.
    stop();
    prefs_.setShortcut(shortcut, action);
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event)
{
    if (!recording_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Keep the window's own shortcuts (Esc closing it, say) from taking the key.
        event->accept();
        return true;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // One press is one answer: a held key's repeats are swallowed.
        if (!key->isAutoRepeat())
            handle({key->nativeScanCode(), key->modifiers(), isModifierKey(key->key())});
        return true;
    }
    default: return QObject::eventFilter(watched, event);
    }
}

void ShortcutRecorder::setMessage(std::optional<QString> message)
{
    if (message_ == message)
        return;
    message_ = std::move(message);
    emit messageChanged();
}

void ShortcutRecorder::refuse(QString message)
{
    setMessage(std::move(message));
    if (beep_)
        beep_();
}
