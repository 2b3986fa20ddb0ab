#pragma once

// This program's stand-in for the Windows Image Acquisition 2.0 interfaces
// the WIA scan uses: a device manager that opens devices, an item tree with
// property storage, and a transfer that streams pages through a callback.
// Linux has no WIA service: no device manager is installed unless a test
// installs one, so the scan finds the service missing as a Windows machine
// without it would.

#include <QIODevice>
#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>

namespace doc::integration::wia {

using HRESULT = std::int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);
constexpr HRESULT HRESULT_ERROR_CANCELLED = static_cast<HRESULT>(0x800704C7u);
constexpr HRESULT WIA_ERROR_PAPER_JAM = static_cast<HRESULT>(0x80210002u);
constexpr HRESULT WIA_ERROR_PAPER_EMPTY = static_cast<HRESULT>(0x80210003u);
constexpr HRESULT WIA_ERROR_OFFLINE = static_cast<HRESULT>(0x80210005u);
constexpr HRESULT WIA_ERROR_BUSY = static_cast<HRESULT>(0x80210006u);

inline bool succeeded(HRESULT hr)
{
    return hr >= 0;
}

// Item types.
constexpr int WiaItemTypeFolder = 0x0004;
constexpr int WiaItemTypeImage = 0x0010;
constexpr int WiaItemTypeTransfer = 0x2000;

// Item categories.
enum class Category { Other, Flatbed, Feeder, FeederFront, FeederBack };

// Properties.
enum class Property {
    DocumentHandlingSelectItem,   // WIA_IPS_DOCUMENT_HANDLING_SELECT
    DocumentHandlingSelectRoot,   // WIA_DPS_DOCUMENT_HANDLING_SELECT
    DocumentHandlingCapabilities, // WIA_DPS_DOCUMENT_HANDLING_CAPABILITIES
    Tymed,                        // WIA_IPA_TYMED
    Format,                       // WIA_IPA_FORMAT (a format name here)
    XResolution,                  // WIA_IPS_XRES
    YResolution,                  // WIA_IPS_YRES
    DataType,                     // WIA_IPA_DATATYPE
    Brightness,                   // WIA_IPS_BRIGHTNESS
    XPosition,
    YPosition,
    XExtent,
    YExtent,
    PageSize,
    ItemPages,                    // WIA_IPS_PAGES
    RootPages,                    // WIA_DPS_PAGES
};

// Property attribute flags.
constexpr int WIA_PROP_WRITE = 0x0002;
constexpr int WIA_PROP_RANGE = 0x0010;
constexpr int WIA_PROP_LIST = 0x0020;
constexpr int WIA_PROP_FLAG = 0x0040;

// Document handling select values and capability bits.
constexpr int FEEDER = 0x001;
constexpr int FLATBED = 0x002;
constexpr int DUPLEX = 0x004;
constexpr int FRONT_FIRST = 0x008;
constexpr int FRONT_ONLY = 0x020;
constexpr int BACK_ONLY = 0x040;
constexpr int CAP_FEED = 0x01;
constexpr int CAP_FLAT = 0x02;
constexpr int CAP_DUP = 0x04;

constexpr int TYMED_FILE = 2;
constexpr int WIA_DATA_THRESHOLD = 0;
constexpr int WIA_DATA_GRAYSCALE = 2;
constexpr int WIA_DATA_COLOR = 3;
inline const QString kFormatBmp = QStringLiteral("WiaImgFmt_BMP");

// Transfer messages.
constexpr int WIA_TRANSFER_MSG_STATUS = 1;
constexpr int WIA_TRANSFER_MSG_END_OF_STREAM = 2;
constexpr int WIA_TRANSFER_MSG_END_OF_TRANSFER = 3;

struct PropertyAttributes {
    int flags = 0;
    // A range: min, nominal, max, step; a list or flag: the valid values.
    QList<double> values;
};

class PropertyStorage {
public:
    virtual ~PropertyStorage() = default;
    virtual HRESULT read(Property id, QVariant* value) = 0;
    virtual HRESULT write(Property id, const QVariant& value) = 0;
    virtual HRESULT attributes(Property id, PropertyAttributes* attributes) = 0;
};

struct TransferParams {
    int message = 0;
    int percentComplete = 0;
    HRESULT errorStatus = S_OK;
};

// The application's side of a transfer (IWiaTransferCallback).
class TransferCallback {
public:
    virtual ~TransferCallback() = default;
    virtual HRESULT QueryInterface(const QString& interfaceId, void** object) = 0;
    virtual unsigned long AddRef() = 0;
    virtual unsigned long Release() = 0;
    virtual HRESULT TransferCallback_(int flags, TransferParams* params) = 0;
    virtual HRESULT GetNextStream(int flags, const QString& itemName, const QString& fullItemName,
                                  std::shared_ptr<QIODevice>* destination) = 0;
};

class Item {
public:
    virtual ~Item() = default;
    virtual int itemType() const = 0;
    virtual Category category() const = 0;
    virtual QString fullName() const = 0;
    virtual QList<std::shared_ptr<Item>> children() const = 0;
    virtual PropertyStorage* properties() = 0;
    // Null when the item cannot transfer (IWiaTransfer missing).
    virtual bool canDownload() const = 0;
    virtual HRESULT download(int flags, TransferCallback* callback) = 0;
};

// One device's information properties (WIA_DIP_DEV_ID, _DEV_NAME,
// _DEV_DESC, _VEND_DESC, _DEV_TYPE); an empty text is a property that could
// not be read.
struct DeviceInfo {
    QString id;
    QString name;
    QString description;
    QString vendor;
    int type = 0;
};

class DeviceManager {
public:
    virtual ~DeviceManager() = default;
    virtual HRESULT createDevice(int flags, const QString& deviceId, std::shared_ptr<Item>* root) = 0;
    // The local devices (EnumDeviceInfo with WIA_DEVINFO_ENUM_LOCAL).
    virtual HRESULT enumerateDevices(QList<DeviceInfo>* devices)
    {
        Q_UNUSED(devices);
        return E_FAIL;
    }
};

// The CoCreateInstance of the device manager; tests install a stand-in
// device here.
using DeviceManagerFactory = std::function<std::shared_ptr<DeviceManager>()>;
void setDeviceManagerFactory(DeviceManagerFactory factory);
std::shared_ptr<DeviceManager> createDeviceManagerInstance();
// The SHCreateStreamOnFileEx of a page file.
HRESULT createFileStream(const QString& path, std::shared_ptr<QIODevice>* stream);

} // namespace doc::integration::wia
