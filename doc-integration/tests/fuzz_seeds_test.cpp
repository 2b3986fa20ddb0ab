/*
 * Builds one automatic and one manual camera role group, serialises them with cameraRolesFileBytes
 * and passes the bytes to checkFuzzSeed as the camera_roles seeds, then parses one file back.
 */
#include "doc-integration/camera/camera_device_role_manager.h"
#include "testing/fuzz_seeds.h"

#include <gtest/gtest.h>

using namespace doc::integration;

namespace {

// Roles files as the role manager writes them.
TEST(CameraRolesFuzzSeeds, AreWhatTheWriterWrites)
{
    CameraRoleGroup automatic;
    automatic.groupId = QStringLiteral("usb-046d-0825-1");
    automatic.primaryFingerprint = QStringLiteral("fp-large");
    // Both fingerprints get the same device id and hash, so their entries differ by key alone.
    for (const char* fingerprint : {"fp-large", "fp-small"}) {
        automatic.fingerprints.insert(QString::fromLatin1(fingerprint));
        automatic.lastDeviceIds.insert(QString::fromLatin1(fingerprint), QStringLiteral("2f6465762f766964656f30"));
        automatic.capabilityHashes.insert(QString::fromLatin1(fingerprint), QStringLiteral("c0ffee"));
    }
    // The copy keeps the fingerprints and both maps, so fp-small, made primary below, is still a
    // member of the group.
    CameraRoleGroup manual = automatic;
    manual.groupId = QStringLiteral("container-7c1a");
    manual.primaryFingerprint = QStringLiteral("fp-small");
    manual.manual = true;
    checkFuzzSeed("doc-integration", "camera_roles", QStringLiteral("one-group.json"),
                  cameraRolesFileBytes({{automatic.groupId, automatic}}));
    checkFuzzSeed("doc-integration", "camera_roles", QStringLiteral("two-groups.json"),
                  cameraRolesFileBytes({{automatic.groupId, automatic}, {manual.groupId, manual}}));
    // The manual flag has to survive writing and parsing.
    EXPECT_EQ(parseCameraRolesFile(cameraRolesFileBytes({{manual.groupId, manual}})).value(manual.groupId).manual, true);
}

} // namespace
