/*
 * Checks how VideoDevicePermission derives a camera status from the entries of a device folder.
 * The first tests pass in a probe with fixed answers, so each mix of devices can be set up with
 * empty files. The later ones use the built-in probe on links to real character devices, placed in
 * a temporary folder under the names of video devices.
 */
#include "platform/linux/desktop/VideoDevicePermission.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Status = CameraPermission::Status;
using Probe = VideoDevicePermission::Probe;

// A failed ASSERT leaves only this helper, not the calling test; the failure is still recorded.
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

TEST(CameraPermission, DecidedFromWhatTheVideoDevicesAllow)
{
    struct Case {
        const char* what;
        std::map<QString, Probe> devices;
        Status expected;
    };
    // The best answer decides: one device that opens gives authorized, otherwise one that refuses
    // gives noAccess, otherwise there is no camera. Only names made of "video" and digits count,
    // so "video0p" is ignored although its probe would say opened.
    const Case cases[] = {
        {"no device", {}, Status::noCamera},
        {"one that opens", {{"video0", Probe::opened}}, Status::authorized},
        {"one that refuses", {{"video0", Probe::refused}}, Status::noAccess},
        {"one refuses, another opens", {{"video0", Probe::refused}, {"video2", Probe::opened}}, Status::authorized},
        {"only a node left behind", {{"video0", Probe::missing}}, Status::noCamera},
        {"a node left behind and one refusing", {{"video0", Probe::missing}, {"video1", Probe::refused}},
         Status::noAccess},
        {"other devices do not count",
         {{"video", Probe::opened}, {"videox", Probe::opened}, {"video0p", Probe::opened}, {"media0", Probe::opened}},
         Status::noCamera},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::map<QByteArray, Probe> byPath;
        for (const auto& [name, probe] : c.devices) {
            touch(dir.file(name));
            // The probe is called with the full encoded path, so the answers are stored under that
            // and not under the bare name.
            byPath[QFile::encodeName(dir.file(name))] = probe;
        }
        // at() throws for a path that is not in the table, so probing anything else fails the
        // test.
        VideoDevicePermission permission(dir.path(), [&](const QByteArray& path) { return byPath.at(path); });
        EXPECT_EQ(permission.status(), c.expected) << c.what;
    }
}

TEST(CameraPermission, AMissingDeviceFolderMeansNoCamera)
{
    TempDir dir;
    // This probe would report every device as opened, so noCamera can only come from the absent
    // folder.
    VideoDevicePermission permission(dir.file(QStringLiteral("gone")),
                                     [](const QByteArray&) { return Probe::opened; });
    EXPECT_EQ(permission.status(), Status::noCamera);
}

TEST(CameraPermission, RealDevicesMustBeCharacterDevicesThatOpen)
{
    TempDir dir;
    // A regular file is no device; /dev/null is a character device anyone opens.
    touch(dir.file(QStringLiteral("video0")));
    EXPECT_EQ(VideoDevicePermission(dir.path()).status(), Status::noCamera);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), dir.file(QStringLiteral("video1"))));
    // video0 is still the regular file from before; the link beside it is enough, since it is
    // judged by the device it leads to.
    EXPECT_EQ(VideoDevicePermission(dir.path()).status(), Status::authorized);
    // A link to nothing: the camera went away.
    EXPECT_EQ(VideoDevicePermission::openDevice(QFile::encodeName(dir.file(QStringLiteral("video9")))),
              Probe::missing);
}

TEST(CameraPermission, ADeviceThisUserMayNotOpenIsRefused)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root, which opens every device whatever its mode";
    // Character devices that only root may open for writing on usual systems.
    QString closed;
    for (const char* device : {"/dev/kmsg", "/dev/console", "/dev/mem", "/dev/tty0"}) {
        struct stat info {};
        // The device has to exist, be a character device and deny this user reading and writing
        // together; the first that fits is used. Checking this beforehand keeps the test
        // independent of how a system sets its device modes.
        if (::stat(device, &info) == 0 && S_ISCHR(info.st_mode) && ::access(device, R_OK | W_OK) != 0) {
            closed = QString::fromLatin1(device);
            break;
        }
    }
    if (closed.isEmpty())
        GTEST_SKIP() << "no character device here that this user may not open";
    TempDir dir;
    // The link gives the closed device a name that the folder scan accepts, without needing the
    // right to create device nodes.
    ASSERT_TRUE(QFile::link(closed, dir.file(QStringLiteral("video0"))));
    // The device is there and only opening it fails, so the answer is refused and not missing;
    // status() turns that into noAccess.
    EXPECT_EQ(VideoDevicePermission::openDevice(QFile::encodeName(dir.file(QStringLiteral("video0")))),
              Probe::refused);
    EXPECT_EQ(VideoDevicePermission(dir.path()).status(), Status::noAccess);
}

} // namespace
