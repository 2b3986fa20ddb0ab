#pragma once

#include "doc-integration/camera/camera_types.h"

#include <QtCore/QString>

// The physical facts behind an enumerated camera: USB ids, interface,
// serial number, port and the identity strings by which the role manager
// recognises one physical device across runs. On Linux they come from sysfs,
// starting at the camera's video4linux node.

namespace doc::integration {

// Vendor, product and interface numbers found in an id text; a field whose
// pattern does not match keeps its value.
void parseUsbIds(const QString& text, CameraBackendDevice& record);

// A USB vendor or product number as the ids write it: four hex digits.
QString usbIdText(quint16 value);

// Fills the identity fields of one enumerated camera; what the system cannot
// tell stays as it was. A null record does nothing.
void resolveCameraIdentity(CameraBackendDevice* record);
// The same, reading the device tree below `sysfsRoot` instead of "/sys".
void resolveCameraIdentityFromSysfs(CameraBackendDevice* record, const QString& sysfsRoot);

} // namespace doc::integration
