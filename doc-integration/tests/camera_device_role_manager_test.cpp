/*
 * Tests how cameras are gathered into physical devices, given a primary or secondary role, and
 * remembered in a JSON file. applyRoles() groups a device list, fills in the roles and saves;
 * assignRole() changes such a list in place and saves the manual choice. A restart is played by
 * destroying one manager and starting another on the same path, so only the file links the two.
 * Expected ids are built with sha256() from their plain text.
 */
#include "camera_test_support.h"

#include "doc-integration/camera/camera_device_role_manager.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace doc::integration;

QString sha256(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

CameraDevice camera(const char* id, QSize still, QStringList identities = {}, const char* serial = "")
{
    CameraDevice device;
    device.id = QString::fromLatin1(id);
    device.description = QStringLiteral("Document Camera");
    device.stillResolutions = {still};
    device.previewResolutions = {QSize(1280, 720)};
    device.pixelFormats = {QStringLiteral("Jpeg")};
    device.maxFrameRate = 30.0;
    device.vendorId = 0x1bcf;
    device.productId = 0x2c9a;
    device.serialNumber = QString::fromLatin1(serial);
    device.physicalIdentities = identities;
    return device;
}

class RoleManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
    // SetUp() does not create the roles folder, so a saved file also shows that the manager makes
    // missing folders.
    QString path() const { return folder_.filePath(QStringLiteral("roles/camera-device-roles.json")); }
    QJsonObject file() const
    {
        QFile f(path());
        // A missing or broken file gives an empty object, in which version reads as 0 and groups
        // as an empty array, so checks on either one fail.
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }

    // Two functions of one composite camera, sharing their container.
    QList<CameraDevice> compositePair() const
    {
        const QStringList shared = {QStringLiteral("physical-container:usb:linux-usb:usb\\vid_1bcf&pid_2c9a\\sn1"),
                                    QStringLiteral("linux-usb:usb\\vid_1bcf&pid_2c9a\\sn1")};
        // The interface number keeps the two fingerprints apart, since USB ids and serial number
        // are equal. Each call builds the same pair anew, as a second enumeration after a restart
        // would.
        CameraDevice small = camera("aa", QSize(1920, 1080), shared, "SN1");
        small.interfaceNumber = 0;
        CameraDevice large = camera("bb", QSize(4000, 3000), shared, "SN1");
        large.interfaceNumber = 2;
        return {small, large};
    }

    QTemporaryDir folder_;
};

TEST_F(RoleManagerTest, GroupsOnePhysicalDeviceAndPicksItsLargestCamera)
{
    CameraDeviceRoleManager manager(path());
    const QList<CameraDevice> pair = compositePair();
    const QList<CameraDevice> result = manager.applyRoles(pair);
    ASSERT_EQ(result.size(), 2);
    EXPECT_EQ(result.at(0).groupId, result.at(1).groupId);
    // The first identity alone makes the group id, behind the prefix usb|, so the order of the
    // identity list matters.
    EXPECT_EQ(result.at(0).groupId, sha256(QStringLiteral("usb|") + pair.at(0).physicalIdentities.first()));
    EXPECT_EQ(result.at(0).groupSize, 2);
    // The larger still picture wins, not the first place in the list: 4000x3000 is 12,000,000
    // pixels against 2,073,600 for 1920x1080.
    EXPECT_EQ(result.at(0).role, CameraDeviceRole::Secondary);
    EXPECT_EQ(result.at(1).role, CameraDeviceRole::Primary);
    EXPECT_FALSE(result.at(1).roleManual);
    // The hashed text is vendor, product, serial number in lower case and interface, with an empty
    // last field. The camera id aa is not in it, so a new id leaves this fingerprint as it is.
    EXPECT_EQ(result.at(0).fingerprint,
              sha256(QStringLiteral("1bcf|2c9a|sn1|0|")));
    EXPECT_EQ(result.at(0).capabilityHash.size(), 64);

    // applyRoles() saves an automatic choice too; nothing was assigned here.
    const QJsonObject saved = file();
    EXPECT_EQ(saved.value(QStringLiteral("version")).toInt(), 2);
    const QJsonArray groups = saved.value(QStringLiteral("groups")).toArray();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups.at(0).toObject().value(QStringLiteral("primaryFingerprint")).toString(),
              result.at(1).fingerprint);
    EXPECT_EQ(groups.at(0).toObject().value(QStringLiteral("members")).toArray().size(), 2);
}

TEST_F(RoleManagerTest, LoneCamerasAndSharedSerialsStayApart)
{
    CameraDeviceRoleManager manager(path());
    // Equal serial numbers without a common identity are two devices.
    CameraDevice a = camera("aa", QSize(1920, 1080), {QStringLiteral("linux-usb:a")}, "SAME");
    a.physicalDeviceKey = QStringLiteral("linux-usb:a");
    CameraDevice b = camera("bb", QSize(1920, 1080), {QStringLiteral("linux-usb:b")}, "same");
    b.physicalDeviceKey = QStringLiteral("linux-usb:b");
    CameraDevice anonymous;
    anonymous.id = QStringLiteral("cc");
    anonymous.description = QStringLiteral("  UVC Camera ");
    const QList<CameraDevice> result = manager.applyRoles({a, b, anonymous});
    for (const CameraDevice& device : result) {
        EXPECT_EQ(device.groupSize, 1) << device.id.toStdString();
        EXPECT_EQ(device.role, CameraDeviceRole::Primary) << device.id.toStdString();
        // A camera without a partner gets its group id from its own fingerprint behind the prefix
        // camera|, not from its identities.
        EXPECT_EQ(device.groupId, sha256(QStringLiteral("camera|") + device.fingerprint));
    }
    EXPECT_NE(result.at(0).groupId, result.at(1).groupId);
    // Without USB ids the fingerprint falls back to the camera id, the trimmed lower-case
    // description and the still size. No size is set, and a default QSize is -1 by -1.
    EXPECT_EQ(result.at(2).fingerprint, sha256(QStringLiteral("cc|uvc camera|-1x-1")));
}

TEST_F(RoleManagerTest, AManualChoiceSurvivesARestartWhileItsCameraIsThere)
{
    QList<CameraDevice> devices;
    {
        CameraDeviceRoleManager manager(path());
        devices = manager.applyRoles(compositePair());
        QString error;
        // bb is primary by size, so this goes against the automatic choice. Demoting it promotes
        // aa, and both count as manual because the saved flag belongs to the group.
        ASSERT_TRUE(manager.assignRole(&devices, QStringLiteral("bb"), CameraDeviceRole::Secondary, &error));
        EXPECT_EQ(devices.at(0).role, CameraDeviceRole::Primary);
        EXPECT_EQ(devices.at(1).role, CameraDeviceRole::Secondary);
        EXPECT_TRUE(devices.at(0).roleManual && devices.at(1).roleManual);
        // Already secondary: nothing to do, nothing written.
        QFile::remove(path());
        EXPECT_TRUE(manager.assignRole(&devices, QStringLiteral("bb"), CameraDeviceRole::Secondary, &error));
        EXPECT_FALSE(QFileInfo::exists(path()));
        // aa is primary already, but the file was removed above. The choice has to be on disk
        // again before this block ends, or the restarted manager would pick bb by size.
        ASSERT_TRUE(manager.assignRole(&devices, QStringLiteral("aa"), CameraDeviceRole::Primary, &error));
        EXPECT_FALSE(manager.assignRole(&devices, QStringLiteral("zz"), CameraDeviceRole::Primary, &error));
        EXPECT_FALSE(manager.assignRole(nullptr, QStringLiteral("aa"), CameraDeviceRole::Primary, &error));
    }
    {
        CameraDeviceRoleManager restarted(path());
        const QList<CameraDevice> again = restarted.applyRoles(compositePair());
        EXPECT_EQ(again.at(0).role, CameraDeviceRole::Primary);
        EXPECT_EQ(again.at(1).role, CameraDeviceRole::Secondary);
        EXPECT_TRUE(again.at(0).roleManual);

        // Without the chosen camera the group chooses again, automatically.
        const QList<CameraDevice> alone = restarted.applyRoles({compositePair().at(1)});
        EXPECT_EQ(alone.at(0).role, CameraDeviceRole::Primary);
        EXPECT_FALSE(alone.at(0).roleManual);
        EXPECT_FALSE(file().value(QStringLiteral("groups")).toArray().at(0).toObject().value(QStringLiteral("manual")).toBool());
    }
}

TEST_F(RoleManagerTest, ALoneCameraMadeSecondaryStaysSecondary)
{
    CameraDevice lone = camera("aa", QSize(1920, 1080));
    {
        CameraDeviceRoleManager manager(path());
        QList<CameraDevice> devices = manager.applyRoles({lone});
        // There is no other camera to promote, so the group is left without a primary, and that
        // has to survive the restart as well. The error pointer may be null.
        ASSERT_TRUE(manager.assignRole(&devices, QStringLiteral("aa"), CameraDeviceRole::Secondary, nullptr));
        EXPECT_EQ(devices.at(0).role, CameraDeviceRole::Secondary);
    }
    CameraDeviceRoleManager restarted(path());
    const QList<CameraDevice> again = restarted.applyRoles({lone});
    EXPECT_EQ(again.at(0).role, CameraDeviceRole::Secondary);
    EXPECT_TRUE(again.at(0).roleManual);
}

TEST_F(RoleManagerTest, AGroupWhoseIdChangedIsFoundByItsFingerprints)
{
    QList<CameraDevice> devices;
    {
        CameraDeviceRoleManager manager(path());
        devices = manager.applyRoles(compositePair());
        // aa is the smaller camera, so finding it primary later can only come from the stored
        // choice.
        ASSERT_TRUE(manager.assignRole(&devices, QStringLiteral("aa"), CameraDeviceRole::Primary, nullptr));
    }
    // New identity strings give a new group id; the fingerprints are the same.
    QList<CameraDevice> moved = compositePair();
    for (CameraDevice& device : moved) {
        // Put in front, because the group id is made from the first identity; at the end it would
        // leave the id unchanged.
        device.physicalIdentities.prepend(QStringLiteral("physical-container:usb:renamed"));
    }
    CameraDeviceRoleManager restarted(path());
    const QList<CameraDevice> result = restarted.applyRoles(moved);
    EXPECT_NE(result.at(0).groupId, devices.at(0).groupId);
    EXPECT_EQ(result.at(0).role, CameraDeviceRole::Primary);
    EXPECT_TRUE(result.at(0).roleManual);
    const QJsonArray groups = file().value(QStringLiteral("groups")).toArray();
    // One entry, not two: the stored group takes over the new id and no copy stays under the old
    // one.
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups.at(0).toObject().value(QStringLiteral("groupId")).toString(), result.at(0).groupId);
}

TEST_F(RoleManagerTest, AnotherVersionOrBrokenFileIsReplaced)
{
    // The first content is well-formed JSON and marks its group as manual, so its version is what
    // keeps it out.
    for (const QByteArray& content : {QByteArray(R"({"version":1,"groups":[{"groupId":"x","manual":true,)"
                                                 R"("primaryFingerprint":"f","members":[{"fingerprint":"f"}]}]})"),
                                      QByteArray("not json")}) {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        CameraDeviceRoleManager manager(path());
        EXPECT_TRUE(manager.group(QStringLiteral("x")).groupId.isEmpty());
        // Even an empty device list causes a save, which is what puts version 2 on disk.
        EXPECT_TRUE(manager.applyRoles({}).isEmpty());
        EXPECT_EQ(file().value(QStringLiteral("version")).toInt(), 2);
    }
}

TEST_F(RoleManagerTest, AFailedSaveIsReported)
{
    // A plain file stands where a folder is needed, so creating the folder fails whatever rights
    // the test runs with.
    const QString blocker = folder_.filePath(QStringLiteral("blocker"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    CameraDeviceRoleManager manager(blocker + QStringLiteral("/camera-device-roles.json"));
    QList<CameraDevice> devices = manager.applyRoles({camera("aa", QSize(640, 480))});
    QString error;
    EXPECT_FALSE(manager.assignRole(&devices, QStringLiteral("aa"), CameraDeviceRole::Secondary, &error));
    EXPECT_EQ(error, QStringLiteral("无法创建设备角色配置目录"));
    // The list keeps the choice even though it could not be stored.
    EXPECT_EQ(devices.at(0).role, CameraDeviceRole::Secondary);
}

} // namespace
