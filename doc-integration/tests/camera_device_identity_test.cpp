/*
 * Checks how a camera's USB identity is worked out, first from its id text alone and then from a
 * sysfs tree. The fixture builds such a tree in a temporary folder, and resolve() hands that
 * folder to the resolver as its root, so the expected values come from the nodes made here. The
 * tests compare the device key, the location and the ordered identity list.
 */
#include "camera_test_support.h"

#include "doc-integration/camera/camera_device_identity.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace doc::integration;

TEST(CameraIdentity, ParsesUsbIdsFromIdTexts)
{
    struct Case {
        const char* text;
        quint16 vendor;
        quint16 product;
        int interfaceNumber;
    };
    // The last number is -1 where the text names no interface, which keeps that apart from
    // interface 0 in the first case.
    const Case cases[] = {
        {"\\\\?\\usb#vid_046d&pid_0825&mi_00#7&1234&0&0000#{e5323777-f976-4f5b-9b55-b94699c46e44}\\global", 0x046d,
         0x0825, 0},
        {"USB\\VID_1BCF&PID_2C9A&MI_02\\6&2", 0x1bcf, 0x2c9a, 2},
        {"vendor:0c45 product=6366 interface 01", 0x0c45, 0x6366, 1},
        {"/dev/video0", 0, 0, -1},
        // A pattern that matches only in part leaves its field alone.
        {"vid_12 pid_abcd", 0, 0xabcd, -1},
    };
    for (const Case& c : cases) {
        CameraBackendDevice record;
        parseUsbIds(QString::fromLatin1(c.text), record);
        EXPECT_EQ(record.vendorId, c.vendor) << c.text;
        EXPECT_EQ(record.productId, c.product) << c.text;
        EXPECT_EQ(record.interfaceNumber, c.interfaceNumber) << c.text;
    }
}

// A small sysfs tree: a composite document camera with two video functions
// on port 1-2, a camera without a serial number on port 1-3, both behind
// the root hub of one USB controller.
class SysfsTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        const QString controller = QStringLiteral("devices/pci0000:00/0000:00:14.0");
        node(controller, {{"vendor", "0x8086"}});
        // The root hub has USB ids and a serial number of its own. The camera's key must come from
        // the nearer device node, not from this one.
        node(controller + QStringLiteral("/usb1"), {{"idVendor", "1d6b"}, {"idProduct", "0002"},
                                                    {"serial", "0000:00:14.0"}});
        node(controller + QStringLiteral("/usb1/1-2"),
             {{"idVendor", "1bcf"}, {"idProduct", "2c9a"}, {"serial", "SN-A7x"}});
        node(controller + QStringLiteral("/usb1/1-2/1-2:1.0"), {{"bInterfaceNumber", "00"}});
        node(controller + QStringLiteral("/usb1/1-2/1-2:1.2"), {{"bInterfaceNumber", "02"}});
        node(controller + QStringLiteral("/usb1/1-3"), {{"idVendor", "0c45"}, {"idProduct", "6366"}});
        node(controller + QStringLiteral("/usb1/1-3/1-3:1.0"), {{"bInterfaceNumber", "00"}});
        video(QStringLiteral("video0"), controller + QStringLiteral("/usb1/1-2/1-2:1.0"));
        video(QStringLiteral("video2"), controller + QStringLiteral("/usb1/1-2/1-2:1.2"));
        video(QStringLiteral("video4"), controller + QStringLiteral("/usb1/1-3/1-3:1.0"));
    }

    CameraBackendDevice resolve(const char* nativeId)
    {
        CameraBackendDevice record;
        record.nativeId = nativeId;
        // The entry put in beforehand must survive, and it shows which identities the resolver
        // places before it and which after.
        record.physicalIdentities = {QStringLiteral("earlier")};
        resolveCameraIdentityFromSysfs(&record, root_.path());
        return record;
    }

private:
    void node(const QString& path, std::initializer_list<std::pair<const char*, const char*>> attributes)
    {
        ASSERT_TRUE(QDir(root_.path()).mkpath(path));
        for (const auto& [name, value] : attributes) {
            QFile file(root_.filePath(path + QLatin1Char('/') + QLatin1String(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // sysfs attributes end in a newline. The expected serial number SN-A7x has none, so
            // the reader must strip it.
            file.write(QByteArray(value) + '\n');
        }
    }

    // Two links join the parts: class/video4linux/video0 leads to the node below the interface,
    // and its device link leads back to 1-2:1.0. From there the parent folders are the USB device,
    // the hub and the controller.
    void video(const QString& name, const QString& interfaceNode)
    {
        const QString device = interfaceNode + QStringLiteral("/video4linux/") + name;
        ASSERT_TRUE(QDir(root_.path()).mkpath(device));
        ASSERT_TRUE(QFile::link(root_.filePath(interfaceNode), root_.filePath(device + QStringLiteral("/device"))));
        ASSERT_TRUE(QDir(root_.path()).mkpath(QStringLiteral("class/video4linux")));
        ASSERT_TRUE(QFile::link(root_.filePath(device), root_.filePath(QStringLiteral("class/video4linux/") + name)));
    }

    QTemporaryDir root_;
};

TEST_F(SysfsTree, CamerasOfOneUsbDeviceShareItsKey)
{
    const CameraBackendDevice first = resolve("/dev/video0");
    EXPECT_EQ(first.vendorId, 0x1bcf);
    EXPECT_EQ(first.productId, 0x2c9a);
    EXPECT_EQ(first.interfaceNumber, 0);
    EXPECT_EQ(first.serialNumber, QStringLiteral("SN-A7x"));
    // The location is the path of the USB device below devices/, so the interface folder 1-2:1.0
    // is not part of it.
    EXPECT_EQ(first.usbLocation, QStringLiteral("pci0000:00/0000:00:14.0/usb1/1-2"));
    EXPECT_EQ(first.physicalDeviceKey, QStringLiteral("linux-usb:usb\\vid_1bcf&pid_2c9a\\sn-a7x"));
    // The container made from the key comes first, then the entry that was there, then the nodes
    // from the interface upwards. The interface node has no vendor or product id, so it takes them
    // from its parent and ends in its folder name. The PCI controller has no idVendor and adds
    // nothing. The serial number is in lower case here, while serialNumber keeps its spelling.
    EXPECT_EQ(first.physicalIdentities,
              QStringList({QStringLiteral("physical-container:usb:linux-usb:usb\\vid_1bcf&pid_2c9a\\sn-a7x"),
                           QStringLiteral("earlier"),
                           QStringLiteral("linux-usb:usb\\vid_1bcf&pid_2c9a&mi_00\\1-2:1.0"),
                           QStringLiteral("linux-usb:usb\\vid_1bcf&pid_2c9a\\sn-a7x"),
                           QStringLiteral("linux-usb:usb\\vid_1d6b&pid_0002\\0000:00:14.0")}));

    const CameraBackendDevice second = resolve("/dev/video2");
    EXPECT_EQ(second.interfaceNumber, 2);
    EXPECT_EQ(second.physicalDeviceKey, first.physicalDeviceKey);
    EXPECT_EQ(second.physicalIdentities.first(), first.physicalIdentities.first());
}

TEST_F(SysfsTree, ADeviceWithoutSerialIsKnownByItsPort)
{
    const CameraBackendDevice record = resolve("/dev/video4");
    EXPECT_EQ(record.vendorId, 0x0c45);
    EXPECT_TRUE(record.serialNumber.isEmpty());
    // The folder name 1-3 takes the place of the serial number, so this key follows the port and
    // not the camera.
    EXPECT_EQ(record.physicalDeviceKey, QStringLiteral("linux-usb:usb\\vid_0c45&pid_6366\\1-3"));
    EXPECT_EQ(record.usbLocation, QStringLiteral("pci0000:00/0000:00:14.0/usb1/1-3"));
}

TEST_F(SysfsTree, AnUnknownCameraKeepsOnlyWhatItsIdSays)
{
    for (const char* id : {"/dev/video9", "usb:vid_046d pid_0825", "video0-not-a-node"}) {
        const CameraBackendDevice record = resolve(id);
        EXPECT_TRUE(record.physicalDeviceKey.isEmpty()) << id;
        EXPECT_TRUE(record.usbLocation.isEmpty()) << id;
        EXPECT_EQ(record.physicalIdentities, QStringList({QStringLiteral("earlier")})) << id;
    }
    // Ids are still read from the text when no node is found.
    EXPECT_EQ(resolve("usb:vid_046d pid_0825").vendorId, 0x046d);
    // No expectation follows: the call passes if it returns on a null record.
    resolveCameraIdentity(nullptr);
}

} // namespace
