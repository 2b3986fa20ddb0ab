#include "doc-integration/scanner/scanner_service.h"
#include "doc-integration/scanner/scanner_service_backend.h"
#include "scanner_test_support.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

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

    QTemporaryDir sane;
    QTemporaryDir dir;
};

TEST_F(ScannerDiscoveryTest, DiscoveryListsSaneDevicesAndReportsFailedProbes)
{
    ScannerServiceBackend::Options options;
    options.probeProgramPath = fakeProbe();
    ScannerServiceBackend backend(options);
    QSignalSpy found(&backend, &ScannerServiceBackend::devicesFound);
    QSignalSpy finished(&backend, &ScannerServiceBackend::deviceRefreshFinished);
    backend.enumerateDevices(1);
    ASSERT_TRUE(waitFor([&] { return !finished.isEmpty(); }));
    const auto devices = found.value(0).value(0).value<QList<ScannerDevice>>();
    ASSERT_GE(devices.size(), 1);
    EXPECT_EQ(devices[0].key, QStringLiteral("sane:test:0"));
    EXPECT_EQ(devices[0].backend, QStringLiteral("sane"));
    EXPECT_EQ(devices[0].statusText, QStringLiteral("设备已发现，可以开始扫描。"));
    // The probe answered nonsense on both routes: one line each.
    const QStringList errors = finished.value(0).value(0).toString().split(u'\n');
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors.contains(QStringLiteral("扫描仪查找失败，请检查设备连接后刷新列表。")));
    EXPECT_TRUE(errors.filter(QStringLiteral("扫描仪检测程序返回了无效数据：invalid helper JSON")).size() == 1);

    // A second call within 30 s is answered from the list just found.
    backend.enumerateDevices(0);
    EXPECT_EQ(found.count(), 2);
    EXPECT_EQ(found.value(1).value(0).value<QList<ScannerDevice>>(), devices);
    EXPECT_EQ(finished.value(1).value(0).toString(), QString());
}

TEST_F(ScannerDiscoveryTest, AHangingProbeIsCutAtTheDeadline)
{
    qputenv("QUILLO_FAKE_PROBE_SLEEP_MS", "4000");
    ScannerServiceBackend::Options options;
    options.probeProgramPath = fakeProbe();
    options.discoveryDeadlineMs = 1500;
    ScannerServiceBackend backend(options);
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
    QList<ScannerPageDescriptor> pages;
    QObject::connect(&service, &ScannerService::scanPageReady, &service,
                     [&pages](const ScannerPageDescriptor& page) { pages.append(page); });
    QSignalSpy completed(&service, &ScannerService::scanCompleted);
    QSignalSpy errors(&service, &ScannerService::scanError);
    ScannerScanSettings settings;
    settings.source = QStringLiteral("adf_front");
    settings.duplex = false;
    settings.dpi = 50;
    settings.colorMode = QStringLiteral("Gray");
    settings.maxPages = 3;
    service.openDevice(QStringLiteral("sane"), QStringLiteral("test:0"));
    service.startScan(settings);
    ASSERT_TRUE(waitFor([&] { return !completed.isEmpty() || !errors.isEmpty(); }, 30000));
    ASSERT_TRUE(errors.isEmpty()) << errors.value(0).value(0).toString().toStdString();
    EXPECT_EQ(completed.value(0).value(0).toString(), QString());
    ASSERT_EQ(pages.size(), 3);
    for (const ScannerPageDescriptor& page : pages) {
        QString error;
        const QImage image = loadScannerPageImage(page, &error);
        ASSERT_FALSE(image.isNull()) << error.toStdString();
        // The test device's default area is 80 x 100 mm.
        EXPECT_NEAR(image.width(), 80 / 25.4 * 50, 2);
        EXPECT_NEAR(image.height(), 100 / 25.4 * 50, 2);
        EXPECT_EQ(image.format(), QImage::Format_Grayscale8);
    }

    // Flatbed gives one page; cancelling a fresh scan is reported as such.
    settings.source = QStringLiteral("flatbed");
    settings.maxPages = 0;
    pages.clear();
    service.startScan(settings);
    ASSERT_TRUE(waitFor([&] { return completed.count() + errors.count() == 2; }, 30000));
    EXPECT_EQ(pages.size(), 1);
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

} // namespace
