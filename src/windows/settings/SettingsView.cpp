#include "windows/settings/SettingsView.h"

#include "app/shell/launch/LoginSwitch.h"
#include "app/shortcuts/ShortcutRecorder.h"
#include "platform/screens/Screens.h"
#include "windows/settings/sections/BlurSection.h"
#include "windows/settings/sections/FloatingButtonSection.h"
#include "windows/settings/sections/GeneralSection.h"
#include "windows/settings/ScreensModel.h"
#include "windows/settings/sections/ShortcutSection.h"
#include "windows/settings/sections/WatchSection.h"
#include "windows/settings/sections/WhenBlurringSection.h"
#include "windows/settings/sections/WhichScreensSection.h"

#include <QAbstractSlider>
#include <QComboBox>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Below this the window would be no use; a screen that small gets a scroll bar anyway.
constexpr int kLeastHeight = 240;
}

SettingsView::SettingsView(SettingsServices services)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      services_(std::move(services)),
      screens_(std::make_unique<ScreensModel>(services_.screens)),
      login_(std::make_unique<LoginSwitch>(services_.loginEnabled, services_.setLogin)),
      recorder_(std::make_unique<ShortcutRecorder>(services_.prefs, services_.hotKeys, services_.beep))
{
    setWindowTitle(QStringLiteral("Peeklid"));
    setObjectName(QStringLiteral("settings"));

    auto* form = new QWidget;
    auto* sections = new QVBoxLayout(form);
    sections->setContentsMargins(16, 16, 16, 16);
    sections->setSpacing(18);
    sections->addWidget(new BlurSection(services_.prefs, services_.cover, form));
    sections->addWidget(new WhenBlurringSection(services_.prefs, form));
    sections->addWidget(new WatchSection(services_, *screens_, form));
    sections->addWidget(new WhichScreensSection(services_.prefs, *screens_, form));
    sections->addWidget(new FloatingButtonSection(services_.prefs, form));
    sections->addWidget(new ShortcutSection(services_.prefs, services_.hotKeys, *recorder_, form));
    sections->addWidget(new GeneralSection(*login_, form));
    sections->addStretch(1);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    // Rows wrap to the width; a scroll bar rather than cut text should one still not fit.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidget(form);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);

    // Scrolling the form over a list or a slider scrolls the form: only a
    // control the user has clicked or tabbed into takes the wheel.
    for (QWidget* control : form->findChildren<QWidget*>()) {
        if (!qobject_cast<QComboBox*>(control) && !qobject_cast<QAbstractSlider*>(control))
            continue;
        control->setFocusPolicy(Qt::StrongFocus);
        control->installEventFilter(this);
    }

    fitToScreens();
    connect(&services_.screens, &Screens::changed, this, &SettingsView::fitToScreens);
}

SettingsView::~SettingsView()
{
    // The sections first: they use the recorder, the login switch and the screens.
    delete scroll_;
}

int SettingsView::formHeight(const std::vector<ScreenInfo>& screens)
{
    if (screens.empty())
        return 840;
    return std::max(kLeastHeight, std::min(int(screens.front().available.height()) - 60, 1000));
}

void SettingsView::fitToScreens() { setFixedSize(formWidth, formHeight(services_.screens.list())); }

void SettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Start at login may have been switched elsewhere meanwhile; the switch
    // follows, and passes the value on like any change.
    const bool enabled = services_.loginEnabled();
    if (enabled != login_->on())
        login_->setOn(enabled);
}

bool SettingsView::eventFilter(QObject* watched, QEvent* event)
{
    auto* control = qobject_cast<QWidget*>(watched);
    if (event->type() != QEvent::Wheel || !control || control->hasFocus())
        return QWidget::eventFilter(watched, event);
    QCoreApplication::sendEvent(scroll_->verticalScrollBar(), event);
    return true;
}

void SettingsView::hideEvent(QHideEvent* event)
{
    // A recording must not outlive the window: the global shortcuts are off meanwhile.
    recorder_->stop();
    QWidget::hideEvent(event);
}
