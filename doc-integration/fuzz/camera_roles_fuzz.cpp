// libFuzzer target: the camera roles file. What reads is written again and
// must read back to the same groups.

#include "doc-integration/camera/camera_device_role_manager.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Equal sizes are checked first, so walking `a` alone is enough: if both hold two groups and each
// key of `a` is found in `b`, then `b` can have no extra one.
bool sameGroups(const QHash<QString, doc::integration::CameraRoleGroup>& a,
                const QHash<QString, doc::integration::CameraRoleGroup>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const auto other = b.constFind(it.key());
        if (other == b.cend() || other->groupId != it->groupId || other->primaryFingerprint != it->primaryFingerprint
            || other->manual != it->manual || other->fingerprints != it->fingerprints
            || other->lastDeviceIds != it->lastDeviceIds || other->capabilityHashes != it->capabilityHashes) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace doc::integration;
    const auto groups =
        parseCameraRolesFile(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    // The comparison is between two parses, not with the raw input, so text that the parser drops
    // or normalizes is no failure. abort() makes the fuzzer record the input as a crash.
    if (!sameGroups(parseCameraRolesFile(cameraRolesFileBytes(groups)), groups)) {
        std::abort();
    }
    return 0;
}
