/*
 * Fills in who a camera physically is, from two sources in turn. Numbers found in the native id
 * text are taken first; then the climb through sysfs, from the camera's video node up through its
 * parent directories, overwrites them with what the nearest USB interface and USB device report.
 * The keys gathered on the way become the identity strings by which cameras of one device are
 * later grouped.
 */
#include "doc-integration/camera/camera_device_identity.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

namespace doc::integration {

namespace {

// Upper limit on the directories one climb visits; the climb normally ends earlier, on leaving the
// device tree.
constexpr int kMaxTreeNodes = 16;

// Matches "vid_1234", "VID1234" or "vendor=1234" and captures exactly four hex digits, so a
// shorter number is not found at all. The pattern is compiled once, on first use.
const QRegularExpression& vendorPattern()
{
    static const QRegularExpression pattern(QStringLiteral("(?:vid[_:= -]?|vendor[_:= -]?)([0-9a-f]{4})"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& productPattern()
{
    static const QRegularExpression pattern(QStringLiteral("(?:pid[_:= -]?|product[_:= -]?)([0-9a-f]{4})"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Two hex digits, read as base 16 by the caller: "mi_0a" is interface 10.
const QRegularExpression& interfacePattern()
{
    static const QRegularExpression pattern(QStringLiteral("(?:mi_|interface[_:= -]?)([0-9a-f]{2})"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// A missing attribute and an empty one both come back as an empty string. Trimming removes the
// newline that ends a sysfs value, which would otherwise get into ids and keys.
QString readAttribute(const QString& node, const char* name)
{
    QFile file(QDir(node).filePath(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.read(4096)).trimmed();
}

// Leaves `*value` untouched on failure. Empty text fails, and so does a number beyond 16 bits such
// as "1ffff".
bool parseHex16(const QString& text, quint16* value)
{
    bool ok = false;
    const uint parsed = text.toUInt(&ok, 16);
    if (!ok || parsed > 0xffff) {
        return false;
    }
    *value = static_cast<quint16>(parsed);
    return true;
}

// A USB node of the device tree in the id form that Windows gives its device
// instances, so that keys read alike on every platform: the device itself
// "usb\vid_xxxx&pid_yyyy\<serial or port>", one of its interfaces
// "usb\vid_xxxx&pid_yyyy&mi_nn\<interface node>".
struct UsbNode {
    bool isDevice = false;
    bool isInterface = false;
    QString id;
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString serial;
    int interfaceNumber = -1;
};

// Tells the two kinds of node apart by their attributes: a device carries idVendor and idProduct
// itself, an interface carries bInterfaceNumber and takes the ids from its parent directory. For
// any other node both flags stay false. Node "1-2" with ids 1234 and 00ab and no serial becomes
// "usb\vid_1234&pid_00ab\1-2"; its interface "1-2:1.0" becomes
// "usb\vid_1234&pid_00ab&mi_00\1-2:1.0".
UsbNode readUsbNode(const QString& node)
{
    UsbNode result;
    const QString name = QFileInfo(node).fileName();
    quint16 vendor = 0;
    quint16 product = 0;
    if (parseHex16(readAttribute(node, "idVendor"), &vendor)
        && parseHex16(readAttribute(node, "idProduct"), &product)) {
        result.isDevice = true;
        result.vendorId = vendor;
        result.productId = product;
        result.serial = readAttribute(node, "serial");
        // The arguments go in with one call, so a percent sign inside a serial number is not taken
        // for a placeholder. Without a serial the node name stands in, which ties the id to the
        // port.
        result.id = QStringLiteral("usb\\vid_%1&pid_%2\\%3")
                        .arg(usbIdText(vendor), usbIdText(product), result.serial.isEmpty() ? name : result.serial);
        return result;
    }
    bool ok = false;
    const int number = readAttribute(node, "bInterfaceNumber").toInt(&ok, 16);
    const QString parent = QFileInfo(node).absolutePath();
    if (ok && parseHex16(readAttribute(parent, "idVendor"), &vendor)
        && parseHex16(readAttribute(parent, "idProduct"), &product)) {
        result.isInterface = true;
        result.interfaceNumber = number;
        result.id = QStringLiteral("usb\\vid_%1&pid_%2&mi_%3\\%4")
                        .arg(usbIdText(vendor), usbIdText(product), QStringLiteral("%1").arg(number, 2, 16, QLatin1Char('0')),
                             name);
    }
    return result;
}

// The sysfs node of the camera's video4linux device: the id is its device
// file, possibly through one of udev's symbolic links.
QString videoDeviceNode(const QString& idText, const QString& sysfsRoot)
{
    const QFileInfo device(idText);
    // An existing path is followed to its real device file; otherwise the last part of the text is
    // used as it stands, so a bare "video0" works too.
    const QString name = device.exists() ? QFileInfo(device.canonicalFilePath()).fileName() : device.fileName();
    static const QRegularExpression videoName(QStringLiteral("^video[0-9]+$"));
    if (!videoName.match(name).hasMatch()) {
        return {};
    }
    // The class entry is reached through symbolic links. The canonical path is needed because the
    // caller climbs by parent directory and compares against the device root.
    const QFileInfo node(QDir(sysfsRoot).filePath(QStringLiteral("class/video4linux/%1/device").arg(name)));
    return node.exists() ? node.canonicalFilePath() : QString();
}

} // namespace

QString usbIdText(quint16 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

// The three searches are independent and each takes its first match: "vid_1234&pid_00ab&mi_02"
// gives 0x1234, 0x00ab and 2.
void parseUsbIds(const QString& text, CameraBackendDevice& record)
{
    quint16 value = 0;
    if (const auto match = vendorPattern().match(text); match.hasMatch() && parseHex16(match.captured(1), &value)) {
        record.vendorId = value;
    }
    if (const auto match = productPattern().match(text); match.hasMatch() && parseHex16(match.captured(1), &value)) {
        record.productId = value;
    }
    if (const auto match = interfacePattern().match(text); match.hasMatch()) {
        bool ok = false;
        const int number = match.captured(1).toInt(&ok, 16);
        if (ok) {
            record.interfaceNumber = number;
        }
    }
}

void resolveCameraIdentity(CameraBackendDevice* record)
{
    resolveCameraIdentityFromSysfs(record, QStringLiteral("/sys"));
}

void resolveCameraIdentityFromSysfs(CameraBackendDevice* record, const QString& sysfsRoot)
{
    if (record == nullptr) {
        return;
    }
    const QString idText = QString::fromUtf8(record->nativeId);
    parseUsbIds(idText, *record);

    // Made canonical like the node, so that the prefix test compares two paths without links. It
    // is empty if the directory does not exist, and the climb is then skipped.
    const QString devicesRoot = QFileInfo(QDir(sysfsRoot).filePath(QStringLiteral("devices"))).canonicalFilePath();
    QString node = videoDeviceNode(idText, sysfsRoot);
    if (!node.isEmpty() && !devicesRoot.isEmpty()) {
        QStringList usbEntries;
        bool interfaceSeen = false;
        for (int visited = 0; visited < kMaxTreeNodes; ++visited) {
            // The added slash ends the climb at the root itself and keeps a sibling that merely
            // begins with the same name from passing.
            if (!node.startsWith(devicesRoot + QLatin1Char('/'))) {
                break;
            }
            const UsbNode usb = readUsbNode(node);
            if (usb.isDevice || usb.isInterface) {
                // The climb goes on past the camera's own device, so the hubs above it are listed
                // as well. Cameras on one hub can therefore share such an entry.
                const QString key = QStringLiteral("linux-usb:") + usb.id.trimmed().toCaseFolded();
                if (!usbEntries.contains(key)) {
                    usbEntries.append(key);
                }
                // The first interface met is the one nearest to the camera; later ones must not
                // replace its number.
                if (usb.isInterface && !interfaceSeen) {
                    interfaceSeen = true;
                    record->interfaceNumber = usb.interfaceNumber;
                }
                // The key is the USB device the camera's interface belongs to,
                // so that every camera of one composite device shares it.
                if (usb.isDevice && record->physicalDeviceKey.isEmpty()) {
                    // A record that arrives with a key keeps it, together with its own ids, serial
                    // number and location.
                    record->physicalDeviceKey = key;
                    record->vendorId = usb.vendorId;
                    record->productId = usb.productId;
                    if (!usb.serial.isEmpty()) {
                        record->serialNumber = usb.serial;
                    }
                    record->usbLocation = QDir(devicesRoot).relativeFilePath(node);
                }
            }
            node = QFileInfo(node).absolutePath();
        }
        for (const QString& entry : usbEntries) {
            if (!record->physicalIdentities.contains(entry)) {
                record->physicalIdentities.append(entry);
            }
        }
    }
    if (!record->physicalDeviceKey.isEmpty()) {
        const QString container = QStringLiteral("physical-container:usb:") + record->physicalDeviceKey;
        if (!record->physicalIdentities.contains(container)) {
            // Placed first because the role manager derives the group id from the first identity
            // that all cameras of a group share.
            record->physicalIdentities.prepend(container);
        }
    }
}

} // namespace doc::integration
