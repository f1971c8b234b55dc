#pragma once

#include "windows/settings/sections/FormSection.h"

class CheckRow;
class LoginSwitch;

// "General": starting at login, and what Peeklid is, with its version.
class GeneralSection final : public FormSection {
    Q_OBJECT
public:
    explicit GeneralSection(LoginSwitch& login, QWidget* parent = nullptr);

    // The footer for a version ("0.1"; empty when the build has none).
    static QString about(const QString& version);

private:
    void refresh();

    LoginSwitch& login_;
    CheckRow* openAtLogin_;
};
