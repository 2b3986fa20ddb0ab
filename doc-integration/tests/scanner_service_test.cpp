#include "doc-integration/scanner/scanner_service.h"
#include "doc-integration/scanner/scanner_service_backend.h"
#include "scanner_test_support.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <thread>

namespace {

using namespace doc::integration;
using namespace scanner_test;

ScannerDevice device(const QString& backend, const QString& id, const QString& vendor, const QString& name,
                     int availability = 1)
{
    ScannerDevice d;
    d.key = backend + u':' + id;
    d.backend = backend;
    d.id = id;
    d.vendor = vendor;
    d.name = name;
    d.availability = availability;
    return d;
}

TEST(ScannerServiceBackendMerge, OneScannerSeenByBothRoutesIsListedOnce)
{
    const auto wia = device(QStringLiteral("wia"), QStringLiteral("w1"), QStringLiteral("Acme"),
                            QStringLiteral("Desk  Feeder"));
    const auto twain = device(QStringLiteral("twain"), QStringLiteral("t1"), QStringLiteral(" ACME"),
                              QStringLiteral("desk feeder"));
    const auto other = device(QStringLiteral("twain"), QStringLiteral("t2"), QString(), QStringLiteral("Nameless"));
    QList<ScannerDevice> merged = ScannerServiceBackend::mergeScannerDevices({wia}, {twain, other});
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0].key, QStringLiteral("wia:w1"));
    EXPECT_EQ(merged[1].key, QStringLiteral("twain:t2"));

    auto offline = wia;
    offline.availability = 2;
    merged = ScannerServiceBackend::mergeScannerDevices({offline}, {twain});
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged[0].key, QStringLiteral("wia:w1"));
    EXPECT_EQ(merged[0].backend, QStringLiteral("twain"));
    EXPECT_EQ(merged[0].availability, 1);
    EXPECT_TRUE(merged[0].vendorTwainRoute);

    // Two WIA entries with one key are not matched to anything.
    auto second = wia;
    second.key = QStringLiteral("wia:w2");
    EXPECT_EQ(ScannerServiceBackend::mergeScannerDevices({wia, second}, {twain}).size(), 3);
}

class ScannerDiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        useSaneTestBackend(sane);
        qputenv("QUILLO_FAKE_PROBE_REPLY", QFile::encodeName(writeFile(dir, "reply.json", "not json")));
    }
    void TearDown() override
    {
        qunsetenv("QUILLO_FAKE_PROBE_REPLY");
        qunsetenv("QUILLO_FAKE_PROBE_SLEEP_MS");
    }

    // A discovery through the fake probe: devicesFound and deviceRefreshFinished.
    struct Discovery {
        QList<QList<ScannerDevice>> found;
        QStringList finished;
    };
    Discovery discover(ScannerServiceBackend& backend)
    {
        Discovery discovery;
        QObject context;
        QObject::connect(&backend, &ScannerServiceBackend::devicesFound, &context,
                         [&discovery](const QList<ScannerDevice>& devices) { discovery.found.append(devices); });
        QObject::connect(&backend, &ScannerServiceBackend::deviceRefreshFinished, &context,
                         [&discovery](const QString& error) { discovery.finished.append(error); });
        backend.enumerateDevices(1);
        EXPECT_TRUE(waitFor([&discovery] { return !discovery.finished.isEmpty(); }));
        return discovery;
    }

    static ScannerServiceBackend::Options options()
    {
        ScannerServiceBackend::Options options;
        options.probeProgramPath = fakeProbe();
        return options;
    }

    QTemporaryDir sane;
    QTemporaryDir dir;
};

TEST_F(ScannerDiscoveryTest, DiscoveryListsSaneDevicesAndReportsFailedProbes)
{
    ScannerServiceBackend backend(options());
    const Discovery first = discover(backend);
    ASSERT_EQ(first.found.size(), 1);
    const QList<ScannerDevice> devices = first.found[0];
    ASSERT_GE(devices.size(), 1);
    EXPECT_EQ(devices[0].key, QStringLiteral("sane:test:0"));
    EXPECT_EQ(devices[0].backend, QStringLiteral("sane"));
    EXPECT_EQ(devices[0].statusText, QStringLiteral("设备已发现，可以开始扫描。"));
    // The probe answered nonsense on both routes: one line each.
    const QStringList errors = first.finished[0].split(u'\n');
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors.contains(QStringLiteral("扫描仪查找失败，请检查设备连接后刷新列表。")));
    EXPECT_TRUE(errors.filter(QStringLiteral("扫描仪检测程序返回了无效数据：invalid helper JSON")).size() == 1);

    // A second call within 30 s is answered from the list just found.
    QSignalSpy found(&backend, &ScannerServiceBackend::devicesFound);
    QSignalSpy finished(&backend, &ScannerServiceBackend::deviceRefreshFinished);
    backend.enumerateDevices(0);
    EXPECT_EQ(found.count(), 1);
    EXPECT_EQ(found.value(0).value(0).value<QList<ScannerDevice>>(), devices);
    EXPECT_EQ(finished.value(0).value(0).toString(), QString());
}

// One probe reply listing `devices` (a JSON array).
QByteArray inventory(const char* operation, const char* devices)
{
    return QByteArrayLiteral("{\"version\":2,\"operation\":\"") + operation
           + "\",\"ok\":true,\"error\":\"\",\"nativeErrorCode\":\"0x0\",\"capabilities\":{},\"devices\":" + devices
           + "}";
}

TEST_F(ScannerDiscoveryTest, BothInventoriesMakeOneListOfScanners)
{
    writeFile(dir, "wia-enumerate.json",
              inventory("wia-enumerate",
                        R"([{"backend":"wia","id":"{6BDD}\\0001","name":"Desk  Feeder","vendor":"ACME","type":"Scanner"},)"
                        R"({"backend":"wia","id":"{6BDD}\\0002","name":"Doc Cam","vendor":"ACME","type":"Camera"},)"
                        R"({"backend":"wia","id":"{6BDD}\\0003","name":"","vendor":"Other","type":"scanner"}])"));
    writeFile(dir, "twain-enumerate.json",
              inventory("twain-enumerate",
                        R"([{"backend":"twain","id":"Desk Feeder TW","name":"desk feeder","vendor":"Acme","type":"Scanner"},)"
                        R"({"backend":"twain","id":"Sheetfed X","name":"Sheetfed X","vendor":"Acme","type":"Scanner"}])"));
    qputenv("QUILLO_FAKE_PROBE_REPLY", QFile::encodeName(dir.filePath(QStringLiteral("%1.json"))));
    ScannerServiceBackend backend(options());
    const Discovery discovery = discover(backend);
    ASSERT_EQ(discovery.found.size(), 1);
    EXPECT_EQ(discovery.finished[0], QString());

    QStringList keys;
    QStringList names;
    for (const ScannerDevice& device : discovery.found[0]) {
        if (device.backend != QLatin1String("sane")) {
            keys.append(device.key);
            names.append(device.name);
        }
    }
    // The camera is left out, the feeder both routes report is listed once
    // under its WIA entry, and a device without a name shows its id.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("wia:{6BDD}\\0001"), QStringLiteral("wia:{6BDD}\\0003"),
                                 QStringLiteral("twain:Sheetfed X")}));
    EXPECT_EQ(names, (QStringList{QStringLiteral("Desk  Feeder"), QStringLiteral("{6BDD}\\0003"),
                                  QStringLiteral("Sheetfed X")}));
}

TEST_F(ScannerDiscoveryTest, AHangingProbeIsCutAtTheDeadline)
{
    qputenv("QUILLO_FAKE_PROBE_SLEEP_MS", "4000");
    ScannerServiceBackend::Options hurried = options();
    hurried.discoveryDeadlineMs = 1500;
    ScannerServiceBackend backend(hurried);
    QSignalSpy updated(&backend, &ScannerServiceBackend::devicesUpdated);
    QSignalSpy finished(&backend, &ScannerServiceBackend::deviceRefreshFinished);
    backend.enumerateDevices(1);
    ASSERT_TRUE(waitFor([&] { return !finished.isEmpty(); }, 3500));
    EXPECT_EQ(finished.value(0).value(0).toString(),
              QStringLiteral("扫描仪查找超过 1.5 秒，已停止等待无响应的驱动；可以继续使用已发现的设备。"));
    // SANE's test devices, found before the deadline, stay listed.
    EXPECT_FALSE(updated.last().value(0).value<QList<ScannerDevice>>().isEmpty());
}

TEST_F(ScannerDiscoveryTest, TheSaneTestDeviceScansRealPages)
{
    ScannerService service;
    ScannerScanSettings settings;
    settings.source = QStringLiteral("adf_front");
    settings.duplex = false;
    settings.dpi = 50;
    settings.colorMode = QStringLiteral("Gray");
    settings.maxPages = 3;
    ServiceScan scan = scanThrough(service, QStringLiteral("sane"), QStringLiteral("test:0"), settings);
    ASSERT_TRUE(scan.ended);
    ASSERT_EQ(scan.error, QString());
    EXPECT_EQ(scan.completed, QString());
    ASSERT_EQ(scan.pages.size(), 3);
    for (const ScannerPageDescriptor& page : scan.pages) {
        QString error;
        const QImage image = loadScannerPageImage(page, &error);
        ASSERT_FALSE(image.isNull()) << error.toStdString();
        // The test device's default area is 80 x 100 mm.
        EXPECT_NEAR(image.width(), 80 / 25.4 * 50, 2);
        EXPECT_NEAR(image.height(), 100 / 25.4 * 50, 2);
        EXPECT_EQ(image.format(), QImage::Format_Grayscale8);
    }

    // Flatbed gives one page.
    settings.source = QStringLiteral("flatbed");
    settings.maxPages = 0;
    scan = scanThrough(service, QStringLiteral("sane"), QStringLiteral("test:0"), settings);
    ASSERT_TRUE(scan.ended);
    EXPECT_EQ(scan.error, QString());
    EXPECT_EQ(scan.pages.size(), 1);
}

TEST_F(ScannerDiscoveryTest, ABackendThatWasDeletedIsMadeAgain)
{
    ScannerService service;
    auto* first = service.findChild<ScannerServiceBackend*>(QStringLiteral("scanner-service-backend"));
    ASSERT_NE(first, nullptr);
    delete first;
    QSignalSpy errors(&service, &ScannerService::scanError);
    service.cancelScan();
    EXPECT_NE(service.findChild<ScannerServiceBackend*>(QStringLiteral("scanner-service-backend")), nullptr);
    EXPECT_EQ(errors.value(0).value(0).toString(), QStringLiteral("当前扫描方式暂不支持取消。"));
}

// A back end's reader thread asks for asynchronous cancellation through the
// symbol it binds at load time; it must be given deferred cancellation, or a
// cancel landing in malloc leaves the heap locked and the scan hangs.
TEST(SaneReaderThreads, AskingForAsynchronousCancellationGivesDeferred)
{
    using SetCancelType = int (*)(int, int*);
    const auto bound = reinterpret_cast<SetCancelType>(dlsym(RTLD_DEFAULT, "pthread_setcanceltype"));
    ASSERT_NE(bound, nullptr);
    struct Case {
        int asked;
        int result;
        int typeAfter;
    } cases[] = {{PTHREAD_CANCEL_ASYNCHRONOUS, 0, PTHREAD_CANCEL_DEFERRED},
                 {PTHREAD_CANCEL_DEFERRED, 0, PTHREAD_CANCEL_DEFERRED},
                 {12345, EINVAL, PTHREAD_CANCEL_DEFERRED}};
    for (const Case& c : cases) {
        int result = -1;
        int typeAfter = -1;
        std::thread reader([&] {
            int old = -1;
            result = bound(c.asked, &old);
            bound(PTHREAD_CANCEL_DEFERRED, &typeAfter);
        });
        reader.join();
        EXPECT_EQ(result, c.result) << c.asked;
        EXPECT_EQ(typeAfter, c.typeAfter) << c.asked;
    }
}

} // namespace
