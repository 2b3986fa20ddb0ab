/*
 * Scans through a WIA device tree and reports each finished page as a staged page descriptor.
 * Device properties and items are first reduced to a WiaHandlingInfo, from which planWiaScan
 * chooses the item and the handling bits; probing and scanning share that planner, so they judge a
 * source by the same rules. scanAll needs a device opened by openDevice, writes the plan and image
 * settings, and then starts the download. During the download WiaTransferCallback supplies a file
 * for each page, passes finished files back, and turns the shared cancel flag into an early end.
 * Since drivers may accept a write without applying it, most settings are confirmed by reading
 * them back.
 */
#include "doc-integration/scanner/platform/wiawrapper.h"

#include "doc-integration/scanner/scanner_entrance.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace doc::integration {

namespace wia {

namespace {

// Process-wide factory slot; the mutex guards both replacing and calling the factory.
struct FactoryHolder {
    QMutex mutex;
    DeviceManagerFactory factory;
};

FactoryHolder& factoryHolder()
{
    // Built on first use, so a factory can be set during static initialisation of another source
    // file.
    static FactoryHolder holder;
    return holder;
}

} // namespace

void setDeviceManagerFactory(DeviceManagerFactory factory)
{
    QMutexLocker lock(&factoryHolder().mutex);
    factoryHolder().factory = std::move(factory);
}

// The factory runs with the mutex held and therefore must not call setDeviceManagerFactory or this
// function, which would deadlock. Null means no factory is installed or the factory gave none.
std::shared_ptr<DeviceManager> createDeviceManagerInstance()
{
    QMutexLocker lock(&factoryHolder().mutex);
    return factoryHolder().factory ? factoryHolder().factory() : nullptr;
}

HRESULT createFileStream(const QString& path, std::shared_ptr<QIODevice>* stream)
{
    auto file = std::make_shared<QFile>(path);
    // Truncation drops the content of an earlier file of the same name. stream is left untouched
    // when opening fails.
    if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        return E_FAIL;
    }
    *stream = file;
    return S_OK;
}

WiaTransferCallback::WiaTransferCallback(QString directory, std::shared_ptr<std::atomic<bool>> cancel,
                                         std::function<void(const QString&)> pageReady,
                                         std::function<void(int)> progress)
    : directory_(std::move(directory))
    , cancel_(std::move(cancel))
    , pageReady_(std::move(pageReady))
    , progress_(std::move(progress))
{
}

HRESULT WiaTransferCallback::QueryInterface(const QString& interfaceId, void** object)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    // A successful query hands out a reference, which the receiver has to give back with Release.
    if (interfaceId == QLatin1String("IUnknown") || interfaceId == QLatin1String("IWiaTransferCallback")) {
        *object = this;
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

unsigned long WiaTransferCallback::AddRef()
{
    return ++references_;
}

unsigned long WiaTransferCallback::Release()
{
    // The count is kept in a local because the object, and references_ with it, may be gone by the
    // time of the return.
    const unsigned long left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

// Ends the transfer from inside a callback and wakes a waiter. S_FALSE is not negative, so
// succeeded() accepts it; scanAll therefore looks at the cancel flag before it looks at the
// download result.
HRESULT WiaTransferCallback::endCancelled()
{
    QMutexLocker lock(&mutex_);
    result_ = HRESULT_ERROR_CANCELLED;
    done_ = true;
    condition_.wakeAll();
    return S_FALSE;
}

// Called for a new page; creates its file and makes it the current one. Cancellation is checked
// first, so no empty file is left for a page that will not be transferred.
HRESULT WiaTransferCallback::GetNextStream(int flags, const QString& itemName, const QString& fullItemName,
                                           std::shared_ptr<QIODevice>* destination)
{
    Q_UNUSED(flags);
    Q_UNUSED(itemName);
    if (destination == nullptr) {
        return E_POINTER;
    }
    if (cancel_ && cancel_->load()) {
        return endCancelled();
    }
    QString name = fullItemName;
    // Full item names are paths and may hold characters that Windows forbids in file names.
    // "0000\Root\Feeder" becomes "0000_Root_Feeder", and the first page is then
    // "0000_Root_Feeder-001.bmp".
    for (const QChar c : {u'\\', u'/', u':', u'*', u'?', u'"', u'<', u'>', u'|'}) {
        name.replace(c, u'_');
    }
    if (name.isEmpty()) {
        name = QStringLiteral("page");
    }
    // The number is stored in streams_ after the file has been opened, so a failed attempt does
    // not use one up.
    const int number = streams_ + 1;
    const QString path = QStringLiteral("%1/%2-%3.bmp").arg(directory_, name).arg(number, 3, 10, QLatin1Char('0'));
    const HRESULT hr = createFileStream(path, destination);
    if (!succeeded(hr)) {
        return hr == 0 ? E_FAIL : hr;
    }
    streams_ = number;
    qInfo().noquote() << QStringLiteral("[PERF][wia.nextPage] page=%1 interPageWaitMs=%2")
                             .arg(number)
                             .arg(sincePage_.isValid() ? sincePage_.elapsed() : 0);
    pageTimer_.start();
    // The end-of-stream message carries no path, so TransferCallback_ takes the last entry of this
    // list as the finished page.
    paths_.append(path);
    return S_OK;
}

HRESULT WiaTransferCallback::TransferCallback_(int flags, TransferParams* params)
{
    Q_UNUSED(flags);
    if (params == nullptr) {
        return E_POINTER;
    }
    if (cancel_ && cancel_->load()) {
        return endCancelled();
    }
    switch (params->message) {
    case WIA_TRANSFER_MSG_STATUS:
        // Clamped because the percentage comes from the driver.
        progress_(std::clamp(params->percentComplete, 0, 100));
        break;
    case WIA_TRANSFER_MSG_END_OF_STREAM: {
        QElapsedTimer callback;
        callback.start();
        // Runs synchronously: the driver's call returns after the page has been staged, and the
        // time spent is logged as callbackMs. An end of stream without an earlier GetNextStream
        // passes an empty path.
        pageReady_(paths_.isEmpty() ? QString() : paths_.last());
        qInfo().noquote() << QStringLiteral("[PERF][wia.page] page=%1 transferMs=%2 callbackMs=%3")
                                 .arg(streams_)
                                 .arg(pageTimer_.isValid() ? pageTimer_.elapsed() : -1)
                                 .arg(callback.elapsed());
        sincePage_.restart();
        break;
    }
    case WIA_TRANSFER_MSG_END_OF_TRANSFER: {
        QMutexLocker lock(&mutex_);
        result_ = S_OK;
        done_ = true;
        condition_.wakeAll();
        // Released before progress_ is called, so that outside code never runs under this mutex.
        lock.unlock();
        progress_(100);
        break;
    }
    default:
        break;
    }
    return S_OK;
}

// done_ is tested under the mutex before waiting, so a transfer that ended earlier is not missed.
// False means it had not ended when the wait returned.
bool WiaTransferCallback::waitForCompletion(int milliseconds)
{
    QMutexLocker lock(&mutex_);
    if (done_) {
        return true;
    }
    condition_.wait(&mutex_, milliseconds);
    return done_;
}

} // namespace wia

namespace {

using namespace wia;

// Translates WIA select bits to this program's Wia flags; bits not listed here are dropped.
// flagsToSelect is the reverse, and a new mode has to be added to both.
int selectToFlags(int value)
{
    int flags = 0;
    flags |= (value & FLATBED) ? WiaFlatbed : 0;
    flags |= (value & FEEDER) ? WiaFeeder : 0;
    flags |= (value & DUPLEX) ? WiaDuplex : 0;
    flags |= (value & FRONT_ONLY) ? WiaFrontOnly : 0;
    flags |= (value & BACK_ONLY) ? WiaBackOnly : 0;
    flags |= (value & FRONT_FIRST) ? WiaFrontFirst : 0;
    return flags;
}

int flagsToSelect(int flags)
{
    int value = 0;
    value |= (flags & WiaFlatbed) ? FLATBED : 0;
    value |= (flags & WiaFeeder) ? FEEDER : 0;
    value |= (flags & WiaDuplex) ? DUPLEX : 0;
    value |= (flags & WiaFrontOnly) ? FRONT_ONLY : 0;
    value |= (flags & WiaBackOnly) ? BACK_ONLY : 0;
    value |= (flags & WiaFrontFirst) ? FRONT_FIRST : 0;
    return value;
}

// Capability bits are a separate set from the select bits and must not go through selectToFlags,
// even though some of the values coincide.
int capabilitiesToFlags(int value)
{
    return ((value & CAP_FLAT) ? WiaFlatbed : 0) | ((value & CAP_FEED) ? WiaFeeder : 0)
           | ((value & CAP_DUP) ? WiaDuplex : 0);
}

// Walks the tree depth first and keeps the first item found for each role, so later duplicates are
// ignored.
void searchItems(const std::shared_ptr<Item>& parent, WiaScanItems* items)
{
    for (const std::shared_ptr<Item>& child : parent->children()) {
        std::shared_ptr<Item>* slot = nullptr;
        switch (child->category()) {
        case Category::Flatbed:
            slot = &items->flatbed;
            break;
        case Category::Feeder:
            slot = &items->feeder;
            break;
        case Category::FeederFront:
            slot = &items->feederFront;
            break;
        case Category::FeederBack:
            slot = &items->feederBack;
            break;
        case Category::Other:
            break;
        }
        if (slot != nullptr && !*slot) {
            *slot = child;
        }
        const int type = child->itemType();
        // An image item counts if it can also be transferred. It is the target when there is
        // neither a flatbed nor a feeder item.
        if (!items->image && (type & WiaItemTypeImage) && (type & WiaItemTypeTransfer)) {
            items->image = child;
        }
        if (type & WiaItemTypeFolder) {
            searchItems(child, items);
        }
    }
}

// Usable when the select already holds the required bits, or can be set to
// them.
bool selectUsable(bool present, bool writable, int mask, int value, int required, bool emptyMaskCounts)
{
    if (!present) {
        return false;
    }
    if ((value & required) == required) {
        return true;
    }
    // A mask of 0 means the driver listed no valid values. With emptyMaskCounts that is not a
    // refusal: the write is tried later and its read-back decides. For example, required duplex
    // with a mask of feeder and front-only fails, while the same with a mask of 0 passes.
    return writable && ((mask == 0 && emptyMaskCounts) || (mask & required) == required);
}

// Outcome of a write as seen by reading the property again. actual stays -1 when it could not be
// read, which scanAll tells apart from a real select value of 0.
struct WriteResult {
    bool verified = false;
    int actual = -1;
    HRESULT writeHr = E_FAIL;
};

// verified depends on the value read back and not on writeHr. For flags, extra bits are accepted:
// writing 5 and reading 13 is verified, since 13 & 5 is 5; without flags the two must be equal.
WriteResult writeInt(PropertyStorage* storage, Property id, int value, bool flags)
{
    WriteResult result;
    if (storage == nullptr) {
        return result;
    }
    result.writeHr = storage->write(id, value);
    QVariant back;
    if (succeeded(storage->read(id, &back)) && back.canConvert<int>()) {
        result.actual = back.toInt();
        result.verified = flags ? (result.actual & value) == value : result.actual == value;
    }
    return result;
}

} // namespace

WiaScanItems findWiaScanItems(const std::shared_ptr<Item>& root)
{
    WiaScanItems items;
    if (root) {
        searchItems(root, &items);
    }
    return items;
}

// Reads the value and the write attributes independently, so one may be known while the other
// failed. With flags set, value and mask come back as Wia flags instead of raw select bits.
WiaPropertyState readWiaPropertyState(PropertyStorage* storage, Property id, bool flags)
{
    WiaPropertyState state;
    if (storage == nullptr) {
        return state;
    }
    QVariant value;
    state.readHr = storage->read(id, &value);
    state.present = succeeded(state.readHr) && value.isValid();
    if (state.present) {
        // A property may arrive as a vector; its first element is then the value.
        const QVariantList list = value.toList();
        state.value = list.isEmpty() ? value.toInt() : list.first().toInt();
    }
    PropertyAttributes attributes;
    state.attributeHr = storage->attributes(id, &attributes);
    if (succeeded(state.attributeHr)) {
        state.writable = (attributes.flags & WIA_PROP_WRITE) != 0;
        for (double valid : attributes.values) {
            // The valid values are single bits or combinations, so joining them gives all the bits
            // that can be set. Values 1, 4 and 32 give 37, which selectToFlags turns into feeder,
            // duplex and front-only.
            state.validMask |= static_cast<int>(valid);
        }
    }
    if (flags) {
        state.value = selectToFlags(state.value);
        state.validMask = selectToFlags(state.validMask);
    }
    return state;
}

// The fallback covers a missing storage, a failed read and an invalid value, so callers need not
// tell these apart.
int readWiaIntProperty(PropertyStorage* storage, Property id, int fallback)
{
    QVariant value;
    if (storage == nullptr || !succeeded(storage->read(id, &value)) || !value.isValid()) {
        return fallback;
    }
    const QVariantList list = value.toList();
    return list.isEmpty() ? value.toInt() : list.first().toInt();
}

// Accepts a writable range whose four values are finite and ordered as min, nominal, max, with a
// step that is not negative. range is written on success and otherwise left alone.
bool readWiaRange(PropertyStorage* storage, Property id, WiaRange* range)
{
    PropertyAttributes attributes;
    if (storage == nullptr || !succeeded(storage->attributes(id, &attributes))
        || (attributes.flags & (WIA_PROP_RANGE | WIA_PROP_WRITE)) != (WIA_PROP_RANGE | WIA_PROP_WRITE)
        || attributes.values.size() < 4) {
        return false;
    }
    const WiaRange read{attributes.values[0], attributes.values[1], attributes.values[2], attributes.values[3]};
    if (!std::isfinite(read.min) || !std::isfinite(read.nominal) || !std::isfinite(read.max)
        || !std::isfinite(read.step) || read.step < 0 || read.min > read.nominal || read.nominal > read.max) {
        return false;
    }
    *range = read;
    return true;
}

// Maps -100 to 100 onto the driver's range with 0 at the nominal value. The two halves are scaled
// separately, because the nominal value need not lie in the middle.
int wiaBrightnessValue(const WiaRange& range, int brightness)
{
    const double f = brightness / 100.0;
    double target = f > 0 ? range.nominal + f * (range.max - range.nominal)
                          : range.nominal + f * (range.nominal - range.min);
    if (range.step > 0) {
        // Snaps to the driver's grid, counted from min. With min 0, nominal 50, max 100, step 20
        // and brightness 25, the target 62.5 is 3.125 steps, rounded to 3, giving 60. A step of 0
        // means no grid.
        target = range.min + std::round((target - range.min) / range.step) * range.step;
    }
    // Rounding to a step can pass the end of the range when its length is not a multiple of the
    // step, and so can a brightness beyond 100.
    target = std::clamp(target, range.min, range.max);
    return static_cast<int>(std::round(target));
}

// Collects what planWiaScan needs into plain values, with all handling bits as Wia flags. It reads
// properties but writes none, so it can also serve a probe.
WiaHandlingInfo inspectWiaHandling(const std::shared_ptr<Item>& root, const WiaScanItems& items)
{
    WiaHandlingInfo info;
    info.hasFlatbed = items.flatbed != nullptr;
    info.hasFeeder = items.feeder != nullptr;
    info.hasFeederFront = items.feederFront != nullptr;
    info.hasFeederBack = items.feederBack != nullptr;
    info.hasImage = items.image != nullptr;
    if (!root) {
        return info;
    }
    info.rootTransfer = (root->itemType() & WiaItemTypeTransfer) != 0;
    info.rootCapabilities = capabilitiesToFlags(
        readWiaIntProperty(root->properties(), Property::DocumentHandlingCapabilities, 0));
    const WiaPropertyState rootSelect = readWiaPropertyState(root->properties(), Property::DocumentHandlingSelectRoot, true);
    info.rootSelectPresent = rootSelect.present;
    info.rootSelectWritable = rootSelect.writable;
    info.rootSelectMask = rootSelect.validMask;
    info.rootSelectValue = rootSelect.value;
    // The item's select is the modern way to choose a side and the root's select the legacy way.
    // Both are recorded, because the planner weighs them separately.
    if (items.feeder) {
        const WiaPropertyState select =
            readWiaPropertyState(items.feeder->properties(), Property::DocumentHandlingSelectItem, true);
        info.feederSelectPresent = select.present;
        info.feederSelectWritable = select.writable;
        info.feederSelectMask = select.validMask;
        info.feederSelectValue = select.value;
    }
    return info;
}

// Chooses without touching the device. itemKind is 1 for the flatbed item, 2 for the feeder item
// and 3 for the image item or the root. error is 1 when the source is not available and 2 when
// there is a feeder but the requested mode cannot be set.
WiaScanPlan planWiaScan(ScannerScanSource source, const WiaHandlingInfo& info)
{
    WiaScanPlan plan;
    const bool feederPresent = info.hasFeeder || (info.rootCapabilities & WiaFeeder);
    if (source == ScannerScanSource::Auto) {
        // Auto prefers the feeder. The resolved source is stored in the plan, and scanAll uses
        // that for its later decisions.
        source = feederPresent ? ScannerScanSource::AdfFront : ScannerScanSource::Flatbed;
    }
    plan.source = source;
    const bool imageItem = info.rootTransfer || info.hasImage;

    if (source == ScannerScanSource::Flatbed) {
        // A flatbed item of its own needs no handling select, so the plan is complete here.
        if (info.hasFlatbed) {
            plan.itemKind = 1;
            return plan;
        }
        plan.legacyRequest = plan.legacyRequired = WiaFlatbed;
        // Without a flatbed item the root must report the flatbed capability and either have it
        // selected already or let it be selected.
        plan.legacyUsable = (info.rootCapabilities & WiaFlatbed) && info.rootSelectPresent
                            && ((info.rootSelectValue & WiaFlatbed)
                                || (info.rootSelectWritable
                                    && (info.rootSelectMask == 0 || (info.rootSelectMask & WiaFlatbed))));
        if (plan.legacyUsable && imageItem) {
            plan.itemKind = 3;
        } else {
            plan.error = 1;
        }
        return plan;
    }

    // Reached by feeder sources alone, since both flatbed paths have returned.
    plan.setPageCount = true;
    switch (source) {
    case ScannerScanSource::AdfBack:
        plan.modernRequest = plan.modernRequired = WiaDuplex | WiaBackOnly;
        plan.legacyRequest = plan.legacyRequired = WiaFeeder | WiaDuplex | WiaBackOnly;
        break;
    case ScannerScanSource::AdfDuplex:
        // Required and requested bits differ here. Front-first is asked for when the mask offers
        // it, but a driver that does not keep it still passes, because scanAll compares with the
        // required bits.
        plan.modernRequired = WiaDuplex;
        plan.modernRequest = WiaDuplex | ((info.feederSelectMask & WiaFrontFirst) ? WiaFrontFirst : 0);
        plan.legacyRequired = WiaFeeder | WiaDuplex;
        plan.legacyRequest = plan.legacyRequired | ((info.rootSelectMask & WiaFrontFirst) ? WiaFrontFirst : 0);
        break;
    default:
        plan.modernRequest = plan.modernRequired = WiaFrontOnly;
        plan.legacyRequest = plan.legacyRequired = WiaFeeder | WiaFrontOnly;
        break;
    }
    plan.modernUsable = info.hasFeeder
                        && selectUsable(info.feederSelectPresent, info.feederSelectWritable, info.feederSelectMask,
                                        info.feederSelectValue, plan.modernRequired, true);
    // Back-only scanning needs the duplex capability as well, as the back is reached through the
    // duplex unit.
    const int legacyCapabilities = source == ScannerScanSource::AdfFront ? WiaFeeder : (WiaFeeder | WiaDuplex);
    if ((info.rootCapabilities & legacyCapabilities) == legacyCapabilities && info.rootSelectPresent) {
        plan.legacyUsable = selectUsable(true, info.rootSelectWritable, info.rootSelectMask, info.rootSelectValue,
                                         plan.legacyRequired, true);
    }
    // Example: a duplex request to a feeder whose select mask offers just front-only, with root
    // capabilities of feeder alone. Neither way is usable, and as a feeder is present the error is
    // 2.
    if (!plan.modernUsable && !plan.legacyUsable) {
        plan.error = feederPresent ? 2 : 1;
    } else if (info.hasFeeder) {
        // The feeder item stays the transfer target even if just the legacy select on the root is
        // usable; the two choices are independent.
        plan.itemKind = 2;
    } else if (imageItem) {
        plan.itemKind = 3;
    } else {
        plan.error = feederPresent ? 2 : 1;
    }
    return plan;
}

WiaWrapper::WiaWrapper(QObject* parent)
    : QObject(parent)
{
    // Needed for pageScanned to reach a receiver in another thread through a queued connection.
    qRegisterMetaType<ScannerPageDescriptor>("doc::integration::ScannerPageDescriptor");
}

WiaWrapper::~WiaWrapper()
{
    // The item tree is let go before the manager that opened it.
    root_.reset();
    deviceId_.clear();
    manager_.reset();
    comInitialised_ = false;
}

// Can be called repeatedly; the manager is made once and kept. After a failure manager_ stays
// null, so the next call tries again.
bool WiaWrapper::createDeviceManager()
{
    if (manager_) {
        return true;
    }
    // No apartment to enter here: the stand-in objects are thread-agnostic.
    comInitialised_ = true;
    manager_ = createDeviceManagerInstance();
    if (!manager_) {
        qDebug() << "[Wia] WiaDevMgr2 failed. Is stisvc running?";
        return false;
    }
    return true;
}

QString wiaDeviceTypeName(int deviceType)
{
    // The major type is in the upper 16 bits: 0x00010002 gives 1, a scanner, and the lower half is
    // ignored.
    switch ((static_cast<quint32>(deviceType) >> 16) & 0xffff) {
    case 1:
        return QStringLiteral("Scanner");
    case 2:
        return QStringLiteral("Camera");
    case 3:
        return QStringLiteral("StreamingVideo");
    default:
        return QStringLiteral("Other");
    }
}

// Returns sorted positive values without duplicates. A property that is neither a list nor a range
// gives an empty result, as does one that cannot be read.
QList<int> readWiaValidValues(PropertyStorage* storage, Property id)
{
    PropertyAttributes attributes;
    if (storage == nullptr || !succeeded(storage->attributes(id, &attributes))) {
        return {};
    }
    QList<int> raw;
    for (double value : attributes.values) {
        const int whole = std::isfinite(value) ? static_cast<int>(value) : 0;
        if (whole >= 1 && !raw.contains(whole)) {
            raw.append(whole);
        }
    }
    QList<int> result;
    if (attributes.flags & WIA_PROP_LIST) {
        result = raw;
    } else if (attributes.flags & WIA_PROP_RANGE) {
        if (raw.size() < 2) {
            return {};
        }
        const int minimum = raw.first();
        const int maximum = *std::max_element(raw.begin(), raw.end());
        if (minimum < 1 || maximum < minimum) {
            return {};
        }
        // A range is offered as common resolutions within its limits, plus its own values. A range
        // of 75, 300, 600 with step 1 gives 75, 100, 150, 200, 240, 300, 400 and 600; the step,
        // which is also in raw, falls below the minimum.
        for (int dpi : {75, 100, 150, 200, 240, 300, 400, 600, 1200}) {
            if (dpi >= minimum && dpi <= maximum) {
                result.append(dpi);
            }
        }
        for (int value : raw) {
            if (value >= minimum && value <= maximum && !result.contains(value)) {
                result.append(value);
            }
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

QList<WiaDeviceEntry> WiaWrapper::listDevices()
{
    if (!createDeviceManager()) {
        return {};
    }
    QList<DeviceInfo> infos;
    if (!succeeded(manager_->enumerateDevices(&infos))) {
        emit errorOccurred(QCoreApplication::translate("Quillo::doc-integration/scanner/platform/wiawrapper",
                                                       "无法查找扫描仪，请检查设备连接和系统权限。"));
        return {};
    }
    QList<WiaDeviceEntry> devices;
    for (const DeviceInfo& info : infos) {
        // An entry without an id is left out, because openDevice could not open it.
        if (!info.id.isEmpty()) {
            devices.append({info.id, info.vendor, info.name.isEmpty() ? info.description : info.name,
                            wiaDeviceTypeName(info.type)});
        }
    }
    return devices;
}

// Opens the device under a local root and leaves root_ alone, so an open device stays selected. ok
// remains false on the early returns, and nativeError holds the code when opening failed.
WiaProbeResult WiaWrapper::probeCapabilities(const QString& deviceId)
{
    WiaProbeResult result;
    // Fixed: colour support is never read from the device.
    result.capabilities.colorModes = {QStringLiteral("Color"), QStringLiteral("Gray"), QStringLiteral("Lineart")};
    if (!createDeviceManager() || deviceId.isEmpty()) {
        return result;
    }
    std::shared_ptr<Item> root;
    const HRESULT hr = manager_->createDevice(0, deviceId, &root);
    if (!succeeded(hr) || !root) {
        result.nativeError = hr;
        qWarning().noquote() << "[Wia] probeCapabilities open failed:" << deviceId
                             << QStringLiteral("hr=0x%1").arg(static_cast<quint32>(hr), 8, 16, QLatin1Char('0'));
        return result;
    }
    const WiaScanItems items = findWiaScanItems(root);
    const WiaHandlingInfo info = inspectWiaHandling(root, items);
    const auto plannable = [&info](ScannerScanSource source) {
        const WiaScanPlan plan = planWiaScan(source, info);
        return plan.itemKind != 0 && plan.error == 0;
    };
    ScannerCapabilities& caps = result.capabilities;
    if (plannable(ScannerScanSource::Flatbed)) {
        caps.sources.append(QStringLiteral("flatbed"));
    }
    if (plannable(ScannerScanSource::AdfFront)) {
        caps.sources.append(QStringLiteral("adf_front"));
    }
    // The planner accepts a writable select with an empty mask, which is enough for an attempt but
    // not for an advertised feature. Duplex and back side therefore also need their bits to be
    // reported explicitly.
    const bool modern = info.hasFeeder && (info.feederSelectMask & WiaDuplex);
    const bool legacy = (info.rootCapabilities & WiaDuplex) != 0;
    caps.supportsDuplex = (modern || legacy) && plannable(ScannerScanSource::AdfDuplex);
    caps.supportsBackSide = ((modern && (info.feederSelectMask & WiaBackOnly))
                             || (legacy && (info.rootSelectMask & WiaBackOnly)))
                            && plannable(ScannerScanSource::AdfBack);
    if (caps.supportsBackSide) {
        caps.sources.append(QStringLiteral("adf_back"));
    }
    if (caps.supportsDuplex) {
        caps.sources.append(QStringLiteral("adf_duplex"));
    }
    const std::shared_ptr<Item> holder = items.feeder    ? items.feeder
                                         : items.flatbed ? items.flatbed
                                         : items.image   ? items.image
                                                         : root;
    if (PropertyStorage* storage = holder->properties(); storage != nullptr) {
        const QList<int> x = readWiaValidValues(storage, Property::XResolution);
        const QList<int> y = readWiaValidValues(storage, Property::YResolution);
        // If one axis reports nothing, the other stands for both. Otherwise a resolution must be
        // valid on both axes: 100, 200, 300 against 200, 300, 600 leaves 200 and 300.
        if (x.isEmpty() || y.isEmpty()) {
            caps.dpiValues = x.isEmpty() ? y : x;
        } else {
            for (int dpi : x) {
                if (y.contains(dpi) && !caps.dpiValues.contains(dpi)) {
                    caps.dpiValues.append(dpi);
                }
            }
            std::sort(caps.dpiValues.begin(), caps.dpiValues.end());
        }
        WiaRange brightness;
        caps.supportsBrightness = readWiaRange(storage, Property::Brightness, &brightness);
    }
    caps.probed = true;
    result.ok = true;
    qInfo().noquote() << "[Wia] capabilities: device=" << deviceId << "sources=" << caps.sources.join(QLatin1Char(','))
                      << QStringLiteral("modern=0x%1").arg(info.feederSelectMask, 0, 16)
                      << QStringLiteral("legacy=0x%1").arg(info.rootCapabilities, 0, 16)
                      << "duplex=" << caps.supportsDuplex << "back=" << caps.supportsBackSide;
    return result;
}

bool WiaWrapper::openDevice(const QString& deviceId)
{
    if (!createDeviceManager()) {
        return false;
    }
    // The previous device is closed before the new one is tried, so a failed open or an empty id
    // leaves no device open.
    closeDevice();
    if (deviceId.isEmpty()) {
        return false;
    }
    std::shared_ptr<Item> root;
    if (!succeeded(manager_->createDevice(0, deviceId, &root)) || !root) {
        emit errorOccurred(QCoreApplication::translate("Quillo::doc-integration/scanner/platform/wiawrapper", "无法打开扫描仪，请检查设备是否被占用以及系统权限。"));
        return false;
    }
    root_ = root;
    deviceId_ = deviceId;
    return true;
}

void WiaWrapper::closeDevice()
{
    root_.reset();
    deviceId_.clear();
}

// Returns whether the driver confirmed format, resolution and colour mode. Brightness is reported
// apart through brightnessOk, which is never set to true here; the caller starts it as true and
// can pass it through several calls.
bool WiaWrapper::applyImageProperties(Item* item, const ScannerScanSettings& settings, bool* brightnessOk)
{
    PropertyStorage* storage = item->properties();
    bool ok = writeInt(storage, Property::Tymed, TYMED_FILE, false).verified;
    storage->write(Property::Format, kFormatBmp);
    QVariant format;
    ok = ok && succeeded(storage->read(Property::Format, &format)) && format.toString() == kFormatBmp;
    if (settings.dpi > 0) {
        // The write stands left of && so that it is done even after an earlier property failed;
        // swapping the operands would skip it.
        ok = writeInt(storage, Property::XResolution, settings.dpi, false).verified && ok;
        ok = writeInt(storage, Property::YResolution, settings.dpi, false).verified && ok;
    }
    const QString mode = settings.colorMode.trimmed().toLower();
    // An unknown or empty mode falls through to colour.
    const int dataType = (mode == QLatin1String("gray") || mode == QLatin1String("grayscale")) ? WIA_DATA_GRAYSCALE
                         : (mode == QLatin1String("lineart") || mode == QLatin1String("bw")) ? WIA_DATA_THRESHOLD
                                                                                              : WIA_DATA_COLOR;
    ok = writeInt(storage, Property::DataType, dataType, false).verified && ok;
    // Zero leaves the property untouched, so a scanner without a brightness range can still scan
    // at the neutral setting.
    if (settings.brightness != 0) {
        WiaRange range;
        if (!readWiaRange(storage, Property::Brightness, &range)
            || !writeInt(storage, Property::Brightness, wiaBrightnessValue(range, settings.brightness), false)
                    .verified) {
            *brightnessOk = false;
        }
    }
    // These reads are for the log; -1 marks a property that could not be read.
    const auto readBack = [storage](Property id) { return readWiaIntProperty(storage, id, -1); };
    qInfo().noquote() << QStringLiteral("[Wia] applied image properties: ok=%1 requestedDpi=%2 actualDpi=%3x%4 "
                                        "dataType=%5 origin=%6,%7 extent=%8x%9 pageSize=%10")
                             .arg(ok ? 1 : 0)
                             .arg(settings.dpi)
                             .arg(readBack(Property::XResolution))
                             .arg(readBack(Property::YResolution))
                             .arg(readBack(Property::DataType))
                             .arg(readBack(Property::XPosition))
                             .arg(readBack(Property::YPosition))
                             .arg(readBack(Property::XExtent))
                             .arg(readBack(Property::YExtent))
                             .arg(readBack(Property::PageSize));
    return ok;
}

// Returns the number of pages emitted; problems are reported through errorOccurred. It blocks
// during the download. The steps run from plan to handling select, page count, image properties
// and transfer, and a refused select or brightness stops the scan before any paper is fed.
int WiaWrapper::scanAll(const ScannerScanSettings& settings, const std::shared_ptr<std::atomic<bool>>& cancel)
{
    if (!root_) {
        emit errorOccurred(QCoreApplication::translate("Quillo::doc-integration/scanner/platform/wiawrapper", "扫描仪尚未就绪，请重新选择设备。"));
        return 0;
    }
    const ScannerScanSettings normalized = normalizeScanSettings(settings);
    const ScannerScanSource requested = scanSourceFromKey(normalized.source);
    const WiaScanItems items = findWiaScanItems(root_);
    const WiaHandlingInfo info = inspectWiaHandling(root_, items);
    const WiaScanPlan plan = planWiaScan(requested, info);
    if (plan.error != 0 || plan.itemKind == 0) {
        qWarning().noquote() << "[Wia] scan plan rejected: device=" << deviceId_ << "source=" << normalized.source
                             << "error=" << plan.error << "modern=0x" + QString::number(info.feederSelectMask, 16)
                             << "legacy=0x" + QString::number(info.rootCapabilities, 16);
        emit errorOccurred(plan.error == 2
                               ? QCoreApplication::translate("Quillo::doc-integration/scanner/platform/wiawrapper", "当前 Windows 扫描驱动未提供或未接受所选的正反面模式，请更新驱动或改用受支持的扫描来源。")
                               : QCoreApplication::translate("Quillo::doc-integration/scanner/platform/wiawrapper", "当前 Windows 扫描驱动不支持所选扫描来源，请选择设备实际支持的来源。"));
        return 0;
    }
    // Kind 3 falls back to the root when no image item exists, the case where the planner accepted
    // the root as transferable.
    std::shared_ptr<Item> transfer = plan.itemKind == 1   ? items.flatbed
                                     : plan.itemKind == 2 ? items.feeder
                                                          : (items.image ? items.image : root_);
    if (!transfer) {
        emit errorOccurred(QCoreApplication::translate("Quillo::doc-integration/scanner/platform/wiawrapper", "当前 Windows 扫描驱动没有可传输的扫描项。"));
        return 0;
    }
    static const char* kinds[] = {"none", "flatbed", "feeder", "legacy-image"};
    qDebug().noquote() << "[Wia] scan plan: device=" << deviceId_ << "source=" << scanSourceKey(plan.source)
                       << "item=" << kinds[plan.itemKind] << "modernSupported=0x" + QString::number(info.feederSelectMask, 16)
                       << "legacyCapabilities=0x" + QString::number(info.rootCapabilities, 16)
                       << "frontItem=" << (items.feederFront ? "true" : "false")
                       << "backItem=" << (items.feederBack ? "true" : "false");

    bool legacyFallback = false;
    // A flatbed item needs no select. For everything else the selection must be confirmed, first
    // on the feeder item and then on the root.
    if (!(plan.source == ScannerScanSource::Flatbed && plan.itemKind == 1)) {
        bool selected = false;
        if (plan.modernUsable && items.feeder) {
            const WriteResult result = writeInt(items.feeder->properties(), Property::DocumentHandlingSelectItem,
                                                flagsToSelect(plan.modernRequest), true);
            // Compared with the required bits, so a missing optional front-first does not lead to
            // the fallback. The test for -1 must come first, since -1 has all bits set and would
            // look like a full match.
            selected = result.actual >= 0
                       && (selectToFlags(result.actual) & plan.modernRequired) == plan.modernRequired;
            qDebug().noquote() << "[Wia] modern handling: source=" << normalized.source
                               << "request=0x" + QString::number(plan.modernRequest, 16)
                               << "actual=0x" + QString::number(selectToFlags(std::max(result.actual, 0)), 16)
                               << "writeHr=0x" + QString::number(static_cast<quint32>(result.writeHr), 16)
                               << "verified=" << (selected ? "true" : "false");
        }
        if (!selected && plan.legacyUsable) {
            const WriteResult result = writeInt(root_->properties(), Property::DocumentHandlingSelectRoot,
                                                flagsToSelect(plan.legacyRequest), true);
            selected = result.actual >= 0
                       && (selectToFlags(result.actual) & plan.legacyRequired) == plan.legacyRequired;
            legacyFallback = selected;
            qDebug().noquote() << "[Wia] legacy handling fallback: source=" << normalized.source
                               << "request=0x" + QString::number(plan.legacyRequest, 16)
                               << "actual=0x" + QString::number(selectToFlags(std::max(result.actual, 0)), 16)
                               << "writeHr=0x" + QString::number(static_cast<quint32>(result.writeHr), 16)
                               << "verified=" << (selected ? "true" : "false");
        }
        // Going on would scan with whatever mode the driver holds, for instance the front when the
        // back was asked for.
        if (!selected) {
            emit errorOccurred(plan.source == ScannerScanSource::AdfBack || plan.source == ScannerScanSource::AdfDuplex
                                   ? QCoreApplication::translate("Quillo::doc-integration/scanner/platform/wiawrapper", "当前 Windows 扫描驱动未接受背面或双面设置，已停止扫描以避免错误采集正面。")
                                   : QCoreApplication::translate("Quillo::doc-integration/scanner/platform/wiawrapper", "当前 Windows 扫描驱动未接受所选扫描来源，已停止扫描。"));
            return 0;
        }
    }
    if (plan.setPageCount) {
        // Negative limits become 0, which WIA takes as all pages.
        const int request = std::max(0, normalized.maxPages);
        bool verified = false;
        // After the legacy select the root controls the feeder, so the count goes straight to the
        // root. Otherwise the root is tried if the item does not confirm the count.
        if (!legacyFallback) {
            const WriteResult result = writeInt(transfer->properties(), Property::ItemPages, request, false);
            verified = result.verified;
            qDebug().noquote() << "[Wia] pages: property=WIA_IPS_PAGES request=" << request
                               << "actual=" << result.actual << "verified=" << (verified ? 1 : 0);
        }
        if (!verified) {
            const WriteResult result = writeInt(root_->properties(), Property::RootPages, request, false);
            verified = result.verified;
            qDebug().noquote() << "[Wia] pages fallback: property=WIA_DPS_PAGES request=" << request
                               << "actual=" << result.actual << "verified=" << (verified ? 1 : 0);
        }
        if (!verified) {
            qWarning() << "[Wia] driver did not confirm page count; continuing with feeder transfer semantics";
        }
    }

    bool brightnessOk = true;
    // Rejected format, resolution or colour is logged and the scan continues, whereas rejected
    // brightness stops it further down.
    if (!applyImageProperties(transfer.get(), normalized, &brightnessOk)) {
        qWarning() << "[Wia] one or more image properties were rejected; driver defaults may be used"
                   << "source=" << normalized.source << "dpi=" << normalized.dpi << "color=" << normalized.colorMode;
    }
    // Some drivers keep separate settings for the two sides, so the child items used by this
    // source get the same properties. Their return value is not used, but a brightness failure
    // still counts.
    if ((plan.source == ScannerScanSource::AdfBack || plan.source == ScannerScanSource::AdfDuplex) && items.feederBack) {
        applyImageProperties(items.feederBack.get(), normalized, &brightnessOk);
    }
    if ((plan.source == ScannerScanSource::AdfFront || plan.source == ScannerScanSource::AdfDuplex)
        && items.feederFront) {
        applyImageProperties(items.feederFront.get(), normalized, &brightnessOk);
    }
    if (!brightnessOk) {
        emit errorOccurred(QCoreApplication::translate("Quillo::doc-integration/scanner/platform/wiawrapper", "当前扫描仪不支持所选亮度，请将亮度恢复为 0 后重试。"));
        return 0;
    }

    // The directory and its files are removed when this function returns, so each page has to be
    // staged by then. pageReady does that as soon as a page ends.
    QTemporaryDir directory;
    if (!directory.isValid()) {
        emit errorOccurred(QCoreApplication::translate("Quillo::doc-integration/scanner/platform/wiawrapper", "无法创建临时目录"));
        return 0;
    }
    if (!transfer->canDownload()) {
        emit errorOccurred(QCoreApplication::translate("Quillo::doc-integration/scanner/platform/wiawrapper", "当前扫描仪无法传输图像，请更新驱动或更换扫描方式。"));
        return 0;
    }
    int pages = 0;
    const int dpi = normalized.dpi;
    auto* callback = new WiaTransferCallback(
        directory.path(), cancel,
        [this, &pages, dpi, cancel](const QString& path) {
            QString error;
            const ScannerPageDescriptor page = stageScannerPageFile(path, dpi, &error, true);
            if (page.file) {
                ++pages;
                emit pageScanned(page);
            } else {
                if (cancel) {
                    // A page that cannot be staged stops the rest: the next callback from the
                    // driver sees the flag and ends the transfer.
                    cancel->store(true);
                }
                emit errorOccurred(error);
            }
        },
        [this](int percent) { emit scanProgress(percent); });
    const HRESULT hr = transfer->download(0, callback);
    // Tested before hr, because a cancelled transfer can return a success code.
    if (cancel && cancel->load()) {
        emit errorOccurred(QCoreApplication::translate("Quillo::doc-integration/scanner/platform/wiawrapper", "扫描已取消"));
    } else if (!succeeded(hr)) {
        emit errorOccurred(hr == WIA_ERROR_PAPER_JAM    ? QCoreApplication::translate("Quillo::doc-integration/scanner/platform/wiawrapper", "扫描仪卡纸，请清理后重试。")
                           : hr == WIA_ERROR_PAPER_EMPTY ? QCoreApplication::translate("Quillo::doc-integration/scanner/platform/wiawrapper", "扫描仪送纸器为空，请放入纸张后重试。")
                                                         : QCoreApplication::translate("Quillo::doc-integration/scanner/platform/wiawrapper", "扫描启动失败，请检查设备连接和占用情况后重试。"));
    } else {
        // The download may return before the end-of-transfer message arrives, so up to a minute is
        // allowed for it before the pages are counted.
        callback->waitForCompletion(60000);
        qDebug() << "[Wia] scan completed: device=" << deviceId_ << "source=" << normalized.source
                 << "legacyFallback=" << (legacyFallback ? 1 : 0) << "receivedPages=" << pages;
        if (pages == 0) {
            emit errorOccurred(QCoreApplication::translate("Quillo::doc-integration/scanner/platform/wiawrapper", "扫描完成，但没有获取到图像，请重试。"));
        }
    }
    // Gives up this function's reference. The callback deletes itself at a count of zero, so it
    // must not be used after this line.
    callback->Release();
    return pages;
}

} // namespace doc::integration
