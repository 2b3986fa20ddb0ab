/*
 * Drives WiaWrapper through scans, device listing and capability probes with an in-memory device
 * instead of a real driver. FakeDevice builds a root folder holding one feeder and installs a
 * factory whose FakeManager hands that root to the wrapper. The wrapper then writes properties to
 * the FakeItem and downloads from it, and the tests read back the stored properties, the delivered
 * pages and the error texts. The factory is shared by the whole process, so a FakeDevice must
 * outlive the wrappers that use it.
 */
#include "doc-integration/scanner/platform/wiawrapper.h"
#include "scanner_test_support.h"

#include <QImage>
#include <QMap>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace doc::integration;
using namespace doc::integration::wia;

// A WIA item whose properties accept what is in their valid values.
class FakeItem : public Item, public PropertyStorage {
public:
    FakeItem(int type, Category category, QString name)
        : type_(type), category_(category), name_(std::move(name))
    {
    }

    int itemType() const override { return type_; }
    Category category() const override { return category_; }
    QString fullName() const override { return name_; }
    QList<std::shared_ptr<Item>> children() const override { return children_; }
    // The item is its own property store, so what the wrapper writes can be read straight from
    // values.
    PropertyStorage* properties() override { return this; }
    bool canDownload() const override { return true; }

    // Plays the driver's side of a transfer: ask for a stream, fill it with a BMP, report the end
    // of that stream, and after the last page report the end of the transfer. If the callback
    // refuses at either point the download stops but still returns S_OK, so the result alone does
    // not reveal a cancelled scan.
    HRESULT download(int, TransferCallback* callback) override
    {
        // Fails before a stream is requested, so an empty feeder produces no page.
        if (emptyFeeder) {
            return WIA_ERROR_PAPER_EMPTY;
        }
        for (int page = 0; page < pages; ++page) {
            std::shared_ptr<QIODevice> stream;
            if (callback->GetNextStream(0, name_, name_, &stream) != S_OK) {
                return S_OK;
            }
            QImage image(40, 30, QImage::Format_RGB32);
            // The red value identifies the page: page 0 gets 0 and page 1 gets 40.
            image.fill(QColor(page * 40, 0, 0));
            image.save(stream.get(), "BMP");
            // Closed before the end of the stream is reported, so the receiver is told only once
            // the whole image is written.
            stream->close();
            TransferParams params{WIA_TRANSFER_MSG_END_OF_STREAM, 100, S_OK};
            if (callback->TransferCallback_(0, &params) != S_OK) {
                return S_OK;
            }
        }
        TransferParams end{WIA_TRANSFER_MSG_END_OF_TRANSFER, 100, S_OK};
        callback->TransferCallback_(0, &end);
        return S_OK;
    }

    // A property that was neither preset nor written fails to read, rather than giving an empty
    // value.
    HRESULT read(Property id, QVariant* value) override
    {
        if (!values.contains(id)) {
            return E_FAIL;
        }
        *value = values.value(id);
        return S_OK;
    }
    // Only readOnly makes a write fail. The value is stored without being compared with
    // attributeTable.
    HRESULT write(Property id, const QVariant& value) override
    {
        if (readOnly.contains(id)) {
            return E_FAIL;
        }
        values.insert(id, value);
        return S_OK;
    }
    // An entry in attributeTable wins over readOnly. Without one, only the flags are set: 0 for a
    // read-only property, otherwise WIA_PROP_WRITE.
    HRESULT attributes(Property id, PropertyAttributes* out) override
    {
        if (!attributeTable.contains(id)) {
            out->flags = readOnly.contains(id) ? 0 : WIA_PROP_WRITE;
            return S_OK;
        }
        *out = attributeTable.value(id);
        return S_OK;
    }

    QList<std::shared_ptr<Item>> children_;
    QMap<Property, QVariant> values;
    QMap<Property, PropertyAttributes> attributeTable;
    QList<Property> readOnly;
    int pages = 2;
    bool emptyFeeder = false;

private:
    int type_;
    Category category_;
    QString name_;
};

class FakeManager : public DeviceManager {
public:
    explicit FakeManager(std::shared_ptr<FakeItem> root, QList<DeviceInfo> devices = {})
        : listed(std::move(devices)), root_(std::move(root))
    {
    }
    HRESULT createDevice(int, const QString& id, std::shared_ptr<Item>* root) override
    {
        // Any other id fails to open, which the probe test uses for its missing device.
        if (id != QLatin1String("wia-1")) {
            return E_FAIL;
        }
        *root = root_;
        return S_OK;
    }
    HRESULT enumerateDevices(QList<DeviceInfo>* devices) override
    {
        *devices = listed;
        // An empty list counts as a failure, not as a successful search that found nothing.
        return listed.isEmpty() ? E_FAIL : S_OK;
    }

    QList<DeviceInfo> listed;

private:
    std::shared_ptr<FakeItem> root_;
};

// Owns the fake tree and the installed factory. Use one at a time: a second would replace the
// factory, and whichever is destroyed first clears it for both.
struct FakeDevice {
    std::shared_ptr<FakeItem> root = std::make_shared<FakeItem>(WiaItemTypeFolder, Category::Other, QString());
    std::shared_ptr<FakeItem> feeder = std::make_shared<FakeItem>(WiaItemTypeImage | WiaItemTypeTransfer,
                                                                  Category::Feeder, QStringLiteral("Root\\Feeder"));

    FakeDevice()
    {
        root->children_ = {feeder};
        feeder->values.insert(Property::DocumentHandlingSelectItem, FRONT_ONLY);
        feeder->attributeTable.insert(Property::DocumentHandlingSelectItem,
                                      {WIA_PROP_WRITE | WIA_PROP_FLAG, {FRONT_ONLY, DUPLEX, BACK_ONLY}});
        // The values are minimum, nominal, maximum and step, so brightness is centred on 500.
        feeder->attributeTable.insert(Property::Brightness, {WIA_PROP_WRITE | WIA_PROP_RANGE, {0, 500, 1000, 10}});
        // listed is copied each time the factory runs, so a test can fill it after construction.
        // The captured this is why the destructor must clear the factory.
        setDeviceManagerFactory([this] { return std::make_shared<FakeManager>(root, listed); });
    }
    ~FakeDevice() { setDeviceManagerFactory({}); }

    QList<DeviceInfo> listed;
};

// pages is the count scanAll() returned, while delivered holds the descriptors that came by
// signal, so the two can be checked against each other.
struct Scan {
    int pages = 0;
    QList<ScannerPageDescriptor> delivered;
    QStringList errors;
};

// Makes one scan with a new wrapper, which is gone on return; the descriptors in the result still
// lead to loadable pages. If the device does not open, pages stays 0 and errors holds whatever was
// reported. Without a cancel flag, one that stays false is used.
Scan scan(const ScannerScanSettings& settings, const std::shared_ptr<std::atomic<bool>>& cancel = {})
{
    Scan result;
    WiaWrapper wrapper;
    QObject::connect(&wrapper, &WiaWrapper::pageScanned,
                     [&result](const ScannerPageDescriptor& page) { result.delivered.append(page); });
    QObject::connect(&wrapper, &WiaWrapper::errorOccurred, [&result](const QString& e) { result.errors.append(e); });
    if (wrapper.openDevice(QStringLiteral("wia-1"))) {
        result.pages = wrapper.scanAll(settings, cancel ? cancel : std::make_shared<std::atomic<bool>>(false));
    }
    return result;
}

TEST(WiaWrapperTest, AFeederScanStagesEveryPageIntoTheSpool)
{
    FakeDevice device;
    ScannerScanSettings settings;
    settings.source = QStringLiteral("adf_duplex");
    settings.brightness = 50;
    // A negative limit is written to the device as 0, and both pages still arrive.
    settings.maxPages = -5;
    const Scan result = scan(settings);
    ASSERT_TRUE(result.errors.isEmpty()) << result.errors.join(u';').toStdString();
    EXPECT_EQ(result.pages, 2);
    ASSERT_EQ(result.delivered.size(), 2);
    EXPECT_TRUE(result.delivered[0].file->path.startsWith(scannerSpoolDirectory()));
    QString error;
    // Red 40 belongs to page index 1, so this also shows that the pages kept their order.
    EXPECT_EQ(loadScannerPageImage(result.delivered[1], &error).pixel(1, 1), qRgb(40, 0, 0));
    // Masked because other bits may be set beside DUPLEX.
    EXPECT_EQ(device.feeder->values.value(Property::DocumentHandlingSelectItem).toInt() & DUPLEX, DUPLEX);
    // 50 percent of the way from the nominal 500 to the maximum 1000: 500 + 250 = 750.
    EXPECT_EQ(device.feeder->values.value(Property::Brightness).toInt(), 750);
    EXPECT_EQ(device.feeder->values.value(Property::ItemPages).toInt(), 0);
    EXPECT_EQ(device.feeder->values.value(Property::DataType).toInt(), WIA_DATA_COLOR);
}

TEST(WiaWrapperTest, RefusalsAreReportedInTheUsersTerms)
{
    FakeDevice device;
    // The fake device has only a feeder, so no item matches this source.
    ScannerScanSettings flatbed;
    flatbed.source = QStringLiteral("flatbed");
    EXPECT_EQ(scan(flatbed).errors,
              QStringList{QStringLiteral("当前 Windows 扫描驱动不支持所选扫描来源，请选择设备实际支持的来源。")});

    // Both lines are needed: the table entry says the property is writable and is looked up first,
    // so it must go before readOnly decides the flags.
    device.feeder->readOnly.append(Property::DocumentHandlingSelectItem);
    device.feeder->attributeTable.remove(Property::DocumentHandlingSelectItem);
    ScannerScanSettings duplex;
    duplex.source = QStringLiteral("adf_duplex");
    EXPECT_EQ(scan(duplex).errors.value(0),
              QStringLiteral("当前 Windows 扫描驱动未提供或未接受所选的正反面模式，请更新驱动或改用受支持的扫描来源。"));

    // The selection is still read-only, but its stored value is still FRONT_ONLY, so a front scan
    // gets as far as the download and its empty feeder result.
    ScannerScanSettings front;
    front.source = QStringLiteral("adf_front");
    device.feeder->emptyFeeder = true;
    EXPECT_EQ(scan(front).errors, QStringList{QStringLiteral("扫描仪送纸器为空，请放入纸张后重试。")});

    device.feeder->emptyFeeder = false;
    // Set before the scan begins: no page is counted, and the cancel is reported as an error text.
    auto cancel = std::make_shared<std::atomic<bool>>(true);
    const Scan cancelled = scan(front, cancel);
    EXPECT_EQ(cancelled.pages, 0);
    EXPECT_EQ(cancelled.errors, QStringList{QStringLiteral("扫描已取消")});

    WiaRange range{0, 500, 1000, 10};
    // Below zero the scale runs from the nominal value down to the minimum: 500 - 250 = 250.
    EXPECT_EQ(wiaBrightnessValue(range, -50), 250);
}

} // namespace

namespace {

TEST(WiaWrapperProbe, ListingNamesEveryDeviceWithAnId)
{
    FakeDevice device;
    {
        WiaWrapper wrapper;
        QSignalSpy errors(&wrapper, &WiaWrapper::errorOccurred);
        EXPECT_TRUE(wrapper.listDevices().isEmpty());
        EXPECT_EQ(errors.value(0).value(0).toString(), QStringLiteral("无法查找扫描仪，请检查设备连接和系统权限。"));
    }
    // Four devices go in and three come out, because the one without an id is dropped. The first
    // has no name, so its next text, "Desk feeder", is shown instead. The last number gives the
    // type: 0x10000 is listed as Scanner, 0x20000 as Camera and 0 as Other.
    device.listed = {{QStringLiteral("wia-1"), QString(), QStringLiteral("Desk feeder"), QStringLiteral("ACME"), 0x10000},
                     {QStringLiteral("wia-2"), QStringLiteral("Cam"), QString(), QStringLiteral("ACME"), 0x20000},
                     {QString(), QStringLiteral("No id"), QString(), QString(), 0x10000},
                     {QStringLiteral("wia-3"), QStringLiteral("Odd"), QString(), QString(), 0}};
    WiaWrapper wrapper;
    const QList<WiaDeviceEntry> entries = wrapper.listDevices();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].name, QStringLiteral("Desk feeder"));
    EXPECT_EQ(entries[0].type, QStringLiteral("Scanner"));
    EXPECT_EQ(entries[1].type, QStringLiteral("Camera"));
    EXPECT_EQ(entries[2].type, QStringLiteral("Other"));
}

TEST(WiaWrapperProbe, CapabilitiesAreReadWithoutTouchingTheDevice)
{
    FakeDevice device;
    // The doubled 150 and the 0 are dropped and the rest is sorted, giving 150, 300 and 600. All
    // three are also among the values that the vertical range below yields.
    device.feeder->attributeTable.insert(Property::XResolution, {WIA_PROP_LIST, {300, 150, 600, 150, 0}});
    device.feeder->attributeTable.insert(Property::YResolution,
                                         {WIA_PROP_RANGE, {50, 300, 1200, 125}});
    WiaWrapper wrapper;
    const WiaProbeResult result = wrapper.probeCapabilities(QStringLiteral("wia-1"));
    EXPECT_TRUE(result.ok);
    const ScannerCapabilities& caps = result.capabilities;
    EXPECT_EQ(caps.sources, (QStringList{QStringLiteral("adf_front"), QStringLiteral("adf_back"),
                                         QStringLiteral("adf_duplex")}));
    EXPECT_EQ(caps.dpiValues, (QList<int>{150, 300, 600}));
    EXPECT_TRUE(caps.supportsBrightness && caps.supportsDuplex && caps.supportsBackSide && caps.probed);
    // Still the value FakeDevice stored, so probing the sources did not leave another one
    // selected.
    EXPECT_EQ(device.feeder->values.value(Property::DocumentHandlingSelectItem).toInt(), FRONT_ONLY);

    // A failed probe passes on the manager's E_FAIL and still fills in three colour modes. A
    // caller must look at ok or probed to tell these from values read from a device.
    const WiaProbeResult missing = wrapper.probeCapabilities(QStringLiteral("wia-9"));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.nativeError, E_FAIL);
    EXPECT_EQ(missing.capabilities.colorModes.size(), 3);
    EXPECT_FALSE(missing.capabilities.probed);
}

TEST(WiaWrapperProbe, ResolutionRangesBecomeTheUsualSteps)
{
    // The item is read directly, so no manager or factory is needed. Each row replaces the
    // attributes of the one before.
    FakeItem item(WiaItemTypeImage, Category::Flatbed, QString());
    // A range yields the usual resolutions within its limits, whether or not its step reaches
    // them: 75 and 240 appear with a step of 50. A step of 125 adds 125 itself, while a step of 1,
    // below the minimum, adds nothing. With a minimum of 0 and a nominal value of 100 the result
    // starts at 100. The last row has neither the range nor the list flag, so its 300 is ignored.
    const struct {
        PropertyAttributes attributes;
        QList<int> dpis;
    } rows[] = {
        {{WIA_PROP_RANGE, {50, 300, 1200, 50}}, {50, 75, 100, 150, 200, 240, 300, 400, 600, 1200}},
        {{WIA_PROP_RANGE, {50, 300, 1200, 125}}, {50, 75, 100, 125, 150, 200, 240, 300, 400, 600, 1200}},
        {{WIA_PROP_RANGE, {50, 300, 1200, 1}}, {50, 75, 100, 150, 200, 240, 300, 400, 600, 1200}},
        {{WIA_PROP_RANGE, {0, 100, 400, 0}}, {100, 150, 200, 240, 300, 400}},
        {{WIA_PROP_LIST, {300, 150, 600, 150, 0}}, {150, 300, 600}},
        {{WIA_PROP_WRITE, {300}}, {}},
    };
    for (const auto& row : rows) {
        item.attributeTable.insert(Property::XResolution, row.attributes);
        EXPECT_EQ(readWiaValidValues(&item, Property::XResolution), row.dpis);
    }
}

} // namespace
