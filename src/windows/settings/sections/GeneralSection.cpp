/*
 * Connects the "Open at login" box to LoginSwitch, which holds the state: a click calls setOn, and
 * onChanged brings the box back in line through refresh. The footer is built from the application
 * version once, in the constructor.
 */
#include "windows/settings/sections/GeneralSection.h"

#include "app/shell/launch/LoginSwitch.h"
#include "windows/settings/rows/CheckRow.h"

#include <QCoreApplication>

GeneralSection::GeneralSection(LoginSwitch& login, QWidget* parent)
    : FormSection(QStringLiteral("General"), parent),
      login_(login)
{
    setObjectName(QStringLiteral("general"));
    openAtLogin_ = new CheckRow(QStringLiteral("Open at login"), {}, this);
    openAtLogin_->setObjectName(QStringLiteral("openAtLogin"));
    addRow(openAtLogin_);
    connect(openAtLogin_, &CheckRow::clicked, this, [this](bool on) { login_.setOn(on); });
    setFooter(about(QCoreApplication::applicationVersion()));
    refresh();
    connect(&login_, &LoginSwitch::onChanged, this, &GeneralSection::refresh);
}

// Static and free of widget state, so the text can be had for any version: "0.1" begins "Peeklid
// 0.1 lives in the tray".
QString GeneralSection::about(const QString& version)
{
    return QStringLiteral("Peeklid ") + version +
           QStringLiteral(" lives in the tray (the crossed-out eye): click it to blur or show the ") +
           QStringLiteral("screen, right-click it for the menu. Nothing on your screen is recorded or sent anywhere.");
}

void GeneralSection::refresh() { openAtLogin_->setChecked(login_.on()); }
