/*
 * Checks which command CameraPrivacySettings offers for opening the camera settings, given the
 * desktop names and whether the program is installed. Both are passed in, so the result does not
 * depend on the machine running the test.
 */
#include "platform/linux/camera/CameraPrivacySettings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    // Becomes the end of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    std::string name;
    // May hold several names separated by colons; "ubuntu:GNOME" counts as GNOME.
    QString desktops;
    bool installed;
    // Empty when there is nothing to open.
    QStringList command;
};

class CameraPrivacySettingsCommand : public testing::TestWithParam<Case> {};

TEST_P(CameraPrivacySettingsCommand, OpensGnomeSettingsCameraPageOnlyOnGnome)
{
    const Case& c = GetParam();
    EXPECT_EQ(CameraPrivacySettings::command(c.desktops, [&](const QString&) { return c.installed; }), c.command);
}

const QStringList gnomeCamera{"gnome-control-center", "camera"};

INSTANTIATE_TEST_SUITE_P(Cases, CameraPrivacySettingsCommand,
                         testing::Values(Case{"Gnome", "GNOME", true, gnomeCamera},
                                         Case{"UbuntuGnome", "ubuntu:GNOME", true, gnomeCamera},
                                         Case{"GnomeWithoutItsSettings", "GNOME", false, {}},
                                         Case{"Kde", "KDE", true, {}},
                                         Case{"Xfce", "XFCE", true, {}},
                                         Case{"NoDesktop", "", true, {}}),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}
