/*
 * Checks what is told of a camera node: where the camera sits, its stable id and the path to open
 * it. A temporary folder stands in for the root of the file system, filled with the few files and
 * links each test needs, so the results do not depend on the machine. A table of cases covers the
 * kind of camera, and two tests cover the names udev links to the node.
 */
#include "platform/linux/camera/V4l2Node.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Kind = CameraDevice::Kind;

// A tree of /dev and /sys as udev and the kernel lay them out for one camera.
class FakeRoot {
public:
    // `sysfsDevice`: where the node sits under /sys/devices, a USB interface
    // for a USB camera; `removable`: the port's own word, written to the USB
    // device's folder, the interface's parent.
    // `usbFiles`: more of what the USB device's folder holds ("product",
    // "port/connect_type", ...) and their contents.
    void camera(const QString& sysfsDevice, const QString& removable = {},
                const std::vector<std::pair<QString, QString>>& usbFiles = {})
    {
        // An empty plain file, not a device, so the answers have to come from the tree around it.
        write("/dev/video0", "");
        const QString node = "/sys/devices/" + sysfsDevice + "/video4linux/video0";
        QDir().mkpath(dir_.path() + node);
        QDir().mkpath(dir_.path() + "/sys/class/video4linux");
        // As in the real /sys, the class folder holds a link to the node's place among the
        // devices, from which the folders above it can be reached.
        QFile::link(dir_.path() + node, dir_.path() + "/sys/class/video4linux/video0");
        // Without a word for the port no USB files are written, and `usbFiles` is not looked at.
        if (!removable.isEmpty()) {
            QDir usbDevice(dir_.path() + node);
            // Three steps up from ".../3-5/3-5:1.0/video4linux/video0" pass "video4linux" and the
            // interface "3-5:1.0" and end at the USB device's folder "3-5".
            for (int up = 0; up < 3; ++up)
                usbDevice.cdUp();
            // write() puts the temporary root in front again, so it is cut off here.
            const QString folder = usbDevice.path().mid(dir_.path().size());
            // The kernel ends such values with a newline, so a reader has to cope with it.
            write(folder + "/removable", removable + "\n");
            for (const auto& [file, text] : usbFiles)
                write(folder + "/" + file, text + "\n");
        }
    }
    void link(const QString& folder, const QString& name)
    {
        QDir().mkpath(dir_.path() + folder);
        // The target is relative to the link's folder: from /dev/v4l/by-id two steps up is /dev,
        // which stays inside the temporary root. `folder` must therefore lie two levels below
        // /dev.
        QFile::link("../../video0", dir_.path() + folder + "/" + name);
    }
    QString path() const { return dir_.path(); }

private:
    void write(const QString& path, const QString& text)
    {
        // Makes the folders on the way too, so a name such as "port/physical_location/lid" works.
        QDir().mkpath(QFileInfo(dir_.path() + path).path());
        QFile file(dir_.path() + path);
        // Leaves only this method: a failed write marks the test as failed, but camera() goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    TempDir dir_;
};

struct KindCase {
    std::string name;
    // Empty for a node without any tree, neither in /dev nor in /sys.
    QString sysfsDevice;
    QString removable;
    QString driver;
    Kind kind;
    // These two have defaults so that cases decided by the port or the driver can leave them out.
    QString deviceName = {};
    std::vector<std::pair<QString, QString>> usbFiles = {};
};

class V4l2NodeKind : public testing::TestWithParam<KindCase> {};

TEST_P(V4l2NodeKind, TellsWhereTheCameraSits)
{
    const KindCase& c = GetParam();
    FakeRoot root;
    if (!c.sysfsDevice.isEmpty())
        root.camera(c.sysfsDevice, c.removable, c.usbFiles);
    EXPECT_EQ(V4l2Node("/dev/video0", root.path()).kind(c.driver, c.deviceName), c.kind);
}

// The cases also fix which sign wins. A port called "fixed" or "removable" decides whatever the
// name; for an "unknown" one the connect type or the lid comes before the name, so a hotplug port
// is external even for an "Integrated Camera". The name may come from the device or from the
// "product" file, and with no sign at all a USB camera is external.
INSTANTIATE_TEST_SUITE_P(
    Cases, V4l2NodeKind,
    testing::Values(
        KindCase{"FixedUsbPort", "pci0000:00/0000:00:14.0/usb3/3-5/3-5:1.0", "fixed", "uvcvideo", Kind::builtIn},
        KindCase{"RemovableUsbPort", "pci0000:00/0000:00:14.0/usb3/3-2/3-2:1.0", "removable", "uvcvideo",
                 Kind::external},
        KindCase{"UsbPortOfUnknownKind", "pci0000:00/0000:00:14.0/usb3/3-2/3-2:1.0", "unknown", "uvcvideo",
                 Kind::external},
        // Laptops whose firmware leaves the port "unknown": what the platform
        // says of the port, else the camera's own name, decides.
        KindCase{"UnknownPortHardWired", "pci0000:00/0000:00:14.0/usb3/3-5/3-5:1.0", "unknown", "uvcvideo",
                 Kind::builtIn, "USB2.0 HD UVC WebCam", {{"port/connect_type", "hardwired"}}},
        KindCase{"UnknownPortInTheLid", "pci0000:00/0000:00:14.0/usb3/3-5/3-5:1.0", "unknown", "uvcvideo",
                 Kind::builtIn, "USB2.0 HD UVC WebCam",
                 {{"port/connect_type", "unknown"}, {"port/physical_location/lid", "yes"}}},
        KindCase{"UnknownPortHotPlug", "pci0000:00/0000:00:14.0/usb3/3-2/3-2:1.0", "unknown", "uvcvideo",
                 Kind::external, "Integrated Camera", {{"port/connect_type", "hotplug"}}},
        KindCase{"UnknownPortIntegratedCamera", "pci0000:00/0000:00:14.0/usb3/3-5/3-5:1.0", "unknown", "uvcvideo",
                 Kind::builtIn, "Integrated Camera: Integrated C", {}},
        KindCase{"UnknownPortHpTrueVision", "pci0000:00/0000:00:14.0/usb1/1-7/1-7:1.0", "unknown", "uvcvideo",
                 Kind::builtIn, "HP TrueVision HD Camera: HP Tru", {}},
        KindCase{"UnknownPortFaceTimeByProduct", "pci0000:00/0000:00:14.0/usb1/1-6/1-6:1.0", "unknown", "uvcvideo",
                 Kind::builtIn, "Camera", {{"product", "FaceTime HD Camera (Built-in)"}}},
        KindCase{"UnknownPortPlugInWebcam", "pci0000:00/0000:00:14.0/usb3/3-2/3-2:1.0", "unknown", "uvcvideo",
                 Kind::external, "HD Pro Webcam C920", {{"product", "HD Pro Webcam C920"}}},
        KindCase{"RemovablePortWhateverTheName", "pci0000:00/0000:00:14.0/usb3/3-2/3-2:1.0", "removable",
                 "uvcvideo", Kind::external, "Integrated Camera", {}},
        KindCase{"NotOnUsb", "pci0000:00/0000:00:05.0/intel-ipu6-isys", "", "isys", Kind::builtIn},
        KindCase{"VirtualDevice", "virtual", "", "akvcam", Kind::loopback},
        KindCase{"LoopbackDriverAnywhere", "platform/v4l2loopback.0", "", "v4l2 loopback", Kind::loopback},
        KindCase{"NoSysfs", "", "", "uvcvideo", Kind::external}),
    [](const testing::TestParamInfo<KindCase>& info) { return info.param.name; });

TEST(V4l2Node, TheByIdNameIsTheStableIdAndThePathToOpen)
{
    FakeRoot root;
    root.camera("pci0000:00/0000:00:14.0/usb3/3-2/3-2:1.0", "removable");
    root.link("/dev/v4l/by-path", "pci-0000:00:14.0-usb-0:2:1.0-video-index0");
    root.link("/dev/v4l/by-id", "usb-Logitech_Webcam_C920_1234-video-index0");
    const V4l2Node node("/dev/video0", root.path());
    // Both links exist, and the by-id one is taken. The id is the bare name of the link, while the
    // path to open is given without the temporary root.
    EXPECT_EQ(node.stableId(), "usb-Logitech_Webcam_C920_1234-video-index0");
    EXPECT_EQ(node.openPath(), "/dev/v4l/by-id/usb-Logitech_Webcam_C920_1234-video-index0");
}

TEST(V4l2Node, WithoutByIdTheByPathNameThenTheDevicePath)
{
    FakeRoot root;
    root.camera("pci0000:00/0000:00:05.0/intel-ipu6-isys");
    const V4l2Node node("/dev/video0", root.path());
    EXPECT_EQ(node.stableId(), "/dev/video0");
    EXPECT_EQ(node.openPath(), "/dev/video0");

    // The link is added after the node was made and must still be found, so the names cannot be
    // fixed on construction. A by-path name serves as the id only; the path to open stays the
    // device's own.
    root.link("/dev/v4l/by-path", "pci-0000:00:05.0-video-index0");
    EXPECT_EQ(node.stableId(), "pci-0000:00:05.0-video-index0");
    EXPECT_EQ(node.openPath(), "/dev/video0");
}

}
