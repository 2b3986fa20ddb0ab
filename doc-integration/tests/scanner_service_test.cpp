/*
 * Exercises scanner discovery, scanning and some SANE details from the service's side. Discovery
 * tests run a ScannerServiceBackend that asks SANE's test backend directly and WIA and TWAIN
 * through a fake probe program, then read the lists and error texts from its signals. Scan tests
 * send settings through ScannerService and inspect the pages that come back. Tests that need a
 * different SANE configuration start themselves again in a child process with its own environment.
 * The last tests check the frame rule and the thread cancellation rule without a device.
 */
#include "doc-integration/scanner/scanner_service.h"
#include "doc-integration/scanner/platform/sanewrapper.h"
#include "doc-integration/scanner/scanner_service_backend.h"
#include "scanner_test_support.h"

#include <QImage>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <cstdio>
#include <thread>

namespace {

using namespace doc::integration;
using namespace scanner_test;

ScannerDevice device(const QString& backend, const QString& id, const QString& vendor, const QString& name,
                     int availability = 1)
{
    ScannerDevice d;
    // The same form the backend gives its own entries, such as wia:w1. Availability defaults to 1,
    // the value a device found ready has in these tests.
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
    // The two differ in case, in a leading space and in a doubled space, and must still count as
    // one scanner. The WIA entry is the one that stays, while a TWAIN device that matches nothing
    // is added after it.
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
    // With the WIA route unavailable and the TWAIN one ready, the entry keeps its WIA key but
    // scans through TWAIN. The key therefore identifies the entry and does not tell its route;
    // that is what backend is for.
    offline.availability = 2;
    merged = ScannerServiceBackend::mergeScannerDevices({offline}, {twain});
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged[0].key, QStringLiteral("wia:w1"));
    EXPECT_EQ(merged[0].backend, QStringLiteral("twain"));
    EXPECT_EQ(merged[0].availability, 1);
    EXPECT_TRUE(merged[0].vendorTwainRoute);

    // Two WIA entries with one key are not matched to anything.
    auto second = wia;
    // Vendor and name stay equal to those of the first, so the two share what devices are matched
    // by, although their key fields differ. The TWAIN device could belong to either, so all three
    // stay listed.
    second.key = QStringLiteral("wia:w2");
    EXPECT_EQ(ScannerServiceBackend::mergeScannerDevices({wia, second}, {twain}).size(), 3);
}

class ScannerDiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        useSaneTestBackend(sane);
        // By default the probe answers with text that is no JSON; a test that wants real
        // inventories points the variable elsewhere.
        qputenv("QUILLO_FAKE_PROBE_REPLY", QFile::encodeName(writeFile(dir, "reply.json", "not json")));
    }
    void TearDown() override
    {
        // Both variables steer probes started anywhere in this process, so they are removed even
        // if the test did not set them.
        qunsetenv("QUILLO_FAKE_PROBE_REPLY");
        qunsetenv("QUILLO_FAKE_PROBE_SLEEP_MS");
    }

    // A discovery through the fake probe: devicesFound and deviceRefreshFinished.
    struct Discovery {
        QList<QList<ScannerDevice>> found;
        QStringList finished;
    };
    // Collects what one discovery emits until it reports its end. The list and the error text are
    // separate signals, so a discovery can deliver devices and still report failed routes.
    Discovery discover(ScannerServiceBackend& backend)
    {
        Discovery discovery;
        // Owns both connections. It is destroyed when this method returns, so a later signal of
        // the backend cannot reach the lambdas, whose reference to the local result would no
        // longer be valid.
        QObject context;
        QObject::connect(&backend, &ScannerServiceBackend::devicesFound, &context,
                         [&discovery](const QList<ScannerDevice>& devices) { discovery.found.append(devices); });
        QObject::connect(&backend, &ScannerServiceBackend::deviceRefreshFinished, &context,
                         [&discovery](const QString& error) { discovery.finished.append(error); });
        backend.enumerateDevices(1);
        EXPECT_TRUE(spinUntil([&discovery] { return !discovery.finished.isEmpty(); }));
        return discovery;
    }

    // Switches on both inventories, so the two probe routes run whatever the platform offers, and
    // points them at the fake program.
    static ScannerServiceBackend::Options options()
    {
        ScannerServiceBackend::Options options;
        options.probeProgramPath = fakeProbe();
        options.wiaInventory = true;
        options.twainInventory = true;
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
    // The device id test:0 has a colon of its own, so only the first colon of a key separates the
    // backend from the id.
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
    // The failures of the first discovery are not repeated with the stored list.
    EXPECT_EQ(finished.value(0).value(0).toString(), QString());
}

// One probe reply listing `devices` (a JSON array).
QByteArray inventory(const char* operation, const char* devices)
{
    // Unlike the reply of a single device, this takes the device array as ready JSON text and
    // leaves the capabilities empty.
    return QByteArrayLiteral("{\"version\":2,\"operation\":\"") + operation
           + "\",\"ok\":true,\"error\":\"\",\"nativeErrorCode\":\"0x0\",\"capabilities\":{},\"devices\":" + devices
           + "}";
}

TEST_F(ScannerDiscoveryTest, BothInventoriesMakeOneListOfScanners)
{
    // In these raw strings the double backslash is JSON's escape for a single one, so the ids read
    // {6BDD}\0001 and so on. The third device writes its type in lower case and is accepted as a
    // scanner nonetheless.
    writeFile(dir, "wia-enumerate.json",
              inventory("wia-enumerate",
                        R"([{"backend":"wia","id":"{6BDD}\\0001","name":"Desk  Feeder","vendor":"ACME","type":"Scanner"},)"
                        R"({"backend":"wia","id":"{6BDD}\\0002","name":"Doc Cam","vendor":"ACME","type":"Camera"},)"
                        R"({"backend":"wia","id":"{6BDD}\\0003","name":"","vendor":"Other","type":"scanner"}])"));
    writeFile(dir, "twain-enumerate.json",
              inventory("twain-enumerate",
                        R"([{"backend":"twain","id":"Desk Feeder TW","name":"desk feeder","vendor":"Acme","type":"Scanner"},)"
                        R"({"backend":"twain","id":"Sheetfed X","name":"Sheetfed X","vendor":"Acme","type":"Scanner"}])"));
    // The %1 stands for the operation, so one setting gives each of the two probes its own file.
    qputenv("QUILLO_FAKE_PROBE_REPLY", QFile::encodeName(dir.filePath(QStringLiteral("%1.json"))));
    ScannerServiceBackend backend(options());
    const Discovery discovery = discover(backend);
    ASSERT_EQ(discovery.found.size(), 1);
    EXPECT_EQ(discovery.finished[0], QString());

    QStringList keys;
    QStringList names;
    for (const ScannerDevice& device : discovery.found[0]) {
        // The SANE test devices are in the same list and are skipped, as their number is up to the
        // test backend.
        if (device.backend != QLatin1String("sane")) {
            keys.append(device.key);
            names.append(device.name);
        }
    }
    // The camera is left out, the feeder both routes report is listed once
    // under its WIA entry, and a device without a name shows its id.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("wia:{6BDD}\\0001"), QStringLiteral("wia:{6BDD}\\0003"),
                                 QStringLiteral("twain:Sheetfed X")}));
    // The doubled space in the first name is still there: names are evened out for matching, not
    // for display.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Desk  Feeder"), QStringLiteral("{6BDD}\\0003"),
                                  QStringLiteral("Sheetfed X")}));
}

TEST_F(ScannerDiscoveryTest, AHangingProbeIsCutAtTheDeadline)
{
    qputenv("QUILLO_FAKE_PROBE_SLEEP_MS", "4000");
    ScannerServiceBackend::Options hurried = options();
    // The fake sleeps for 4 seconds and the wait below ends after 3.5, so a finish seen in time
    // can come from the 1.5 second deadline but not from the fake's answer.
    hurried.discoveryDeadlineMs = 1500;
    ScannerServiceBackend backend(hurried);
    QSignalSpy updated(&backend, &ScannerServiceBackend::devicesUpdated);
    QSignalSpy finished(&backend, &ScannerServiceBackend::deviceRefreshFinished);
    backend.enumerateDevices(1);
    ASSERT_TRUE(spinUntil([&] { return !finished.isEmpty(); }, 3500));
    EXPECT_EQ(finished.value(0).value(0).toString(),
              QStringLiteral("扫描仪查找超过 1.5 秒，已停止等待无响应的驱动；可以继续使用已发现的设备。"));
    // SANE's test devices, found before the deadline, stay listed.
    EXPECT_FALSE(updated.last().value(0).value<QList<ScannerDevice>>().isEmpty());
}

// Settings unlike the test device's defaults (Gray, 50 dpi), so a mode or
// resolution that never reached the device shows.
TEST_F(ScannerDiscoveryTest, TheSaneTestDeviceScansInTheAskedModeAndResolution)
{
    // One service does all six scans, so a mode or resolution left over from the scan before would
    // show in the next.
    ScannerService service;
    struct Case {
        const char* mode;
        int dpi;
        QImage::Format format;
    } cases[] = {{"Color", 75, QImage::Format_RGB888},  {"Color", 150, QImage::Format_RGB888},
                 {"Color", 300, QImage::Format_RGB888}, {"Gray", 75, QImage::Format_Grayscale8},
                 {"Gray", 150, QImage::Format_Grayscale8}, {"Gray", 300, QImage::Format_Grayscale8}};
    for (const Case& c : cases) {
        ScannerScanSettings settings;
        settings.source = QStringLiteral("flatbed");
        settings.duplex = false;
        settings.dpi = c.dpi;
        settings.colorMode = QString::fromLatin1(c.mode);
        const ServiceScan scan = scanThrough(service, QStringLiteral("sane"), QStringLiteral("test:0"), settings);
        const std::string label = std::string(c.mode) + " " + std::to_string(c.dpi);
        ASSERT_TRUE(scan.ended) << label;
        ASSERT_EQ(scan.error, QString()) << label;
        ASSERT_EQ(scan.pages.size(), 1) << label;
        QString error;
        const QImage image = loadScannerPageImage(scan.pages[0], &error);
        ASSERT_FALSE(image.isNull()) << error.toStdString();
        // The test device's default area is 80 x 100 mm.
        EXPECT_NEAR(image.width(), 80 / 25.4 * c.dpi, 2) << label;
        EXPECT_NEAR(image.height(), 100 / 25.4 * c.dpi, 2) << label;
        EXPECT_EQ(image.format(), c.format) << label;
        // The resolution is recorded with the page as well, where later steps can read it without
        // opening the image.
        EXPECT_EQ(scan.pages[0].dpi, c.dpi) << label;
    }
}

// A feeder run ends when the feeder is empty: that is the normal end, not
// a warning.
TEST_F(ScannerDiscoveryTest, AFeederRunEndsWithoutAWarning)
{
    ScannerService service;
    ScannerScanSettings settings;
    settings.source = QStringLiteral("adf_front");
    settings.duplex = false;
    // A low resolution keeps ten pages small; the test is about how the run ends, not about the
    // picture.
    settings.dpi = 30;
    ServiceScan scan = scanThrough(service, QStringLiteral("sane"), QStringLiteral("test:0"), settings);
    ASSERT_TRUE(scan.ended);
    EXPECT_EQ(scan.error, QString());
    EXPECT_EQ(scan.completed, QString());
    // SANE's test backend hands out ten sheets before it reports an empty feeder, so ten pages
    // mean that the run went on to the real end.
    EXPECT_EQ(scan.pages.size(), 10);

    // The same run's wrapper reports nothing about paper either.
    SaneWrapper wrapper;
    ASSERT_TRUE(wrapper.open(QStringLiteral("test:0")));
    EXPECT_EQ(wrapper.scanAll(settings), 10);
    EXPECT_EQ(wrapper.statusText(), QString());
    EXPECT_EQ(wrapper.errorText(), QString());
}

// Only the device's own sources are offered; one it lacks is refused,
// never replaced by another.
TEST_F(ScannerDiscoveryTest, OnlyTheDevicesSourcesAreOfferedAndAMissingOneIsRefused)
{
    ScannerServiceBackend backend(options());
    const Discovery discovery = discover(backend);
    ASSERT_EQ(discovery.found.size(), 1);
    // If the device is not in the list this stays at its defaults, and the comparisons below fail.
    ScannerDevice test;
    for (const ScannerDevice& device : discovery.found[0]) {
        if (device.key == QLatin1String("sane:test:0")) {
            test = device;
        }
    }
    // The capabilities have come with the discovery itself, without a separate request for this
    // device.
    EXPECT_EQ(test.capabilityState, ScannerCapabilityRead);
    EXPECT_EQ(test.capabilities.sources, (QStringList{QStringLiteral("flatbed"), QStringLiteral("adf_front")}));
    EXPECT_EQ(test.capabilities.colorModes, (QStringList{QStringLiteral("Gray"), QStringLiteral("Color")}));
    EXPECT_TRUE(test.capabilities.dpiValues.contains(150));
    EXPECT_TRUE(test.capabilities.dpiValues.contains(300));
    EXPECT_FALSE(test.capabilities.supportsDuplex);

    ScannerService service;
    // The refusals come first and the flatbed last, so the same service must still be able to scan
    // after turning two requests down.
    struct Case {
        const char* source;
        int pages;
        const char* error;
    } cases[] = {{"adf_back", 0, "当前扫描仪没有所选的扫描来源，请选择设备实际支持的来源。"},
                 {"adf_duplex", 0, "当前扫描仪没有所选的扫描来源，请选择设备实际支持的来源。"},
                 {"flatbed", 1, ""}};
    for (const Case& c : cases) {
        ScannerScanSettings settings;
        settings.source = QString::fromLatin1(c.source);
        // Set in agreement with the source, so a refusal is about the missing source and not about
        // a contradiction within the settings.
        settings.duplex = settings.source == QLatin1String("adf_duplex");
        settings.dpi = 30;
        const ServiceScan scan = scanThrough(service, QStringLiteral("sane"), QStringLiteral("test:0"), settings);
        ASSERT_TRUE(scan.ended) << c.source;
        EXPECT_EQ(scan.pages.size(), c.pages) << c.source;
        EXPECT_EQ(scan.error, QString::fromUtf8(c.error)) << c.source;
    }
}

// A device that rounds the resolution to its own steps: each page says the
// resolution it was scanned at, so its size on paper stays right.
TEST(SaneQuantisedResolutions, PagesCarryTheResolutionTheDeviceUsed)
{
    // The first pass writes the device's settings and runs this same test in a child that finds
    // them through SANE_CONFIG_DIR; everything after the return happens in the child. The folder
    // lives until the child has ended, since its exit code is waited for.
    if (!inChildTest()) {
        QTemporaryDir sane;
        QProcessEnvironment environment;
        useSaneTestBackend(sane, "resolution_min 1.0\nresolution_max 1200.0\nresolution_quant 100.0\n");
        environment.insert(QStringLiteral("SANE_CONFIG_DIR"), sane.path());
        ASSERT_EQ(runChildTest(environment), 0);
        return;
    }
    ServiceScan scan;
    ScannerService service;
    // With a minimum of 1 and steps of 100 the device knows 1, 101, 201, 301 and so on, and takes
    // the nearest. 250 is 49 away from 201 and 51 away from 301, so 201 is used; 150 goes to 101
    // in the same way.
    struct Case {
        int asked;
        int used;
    } cases[] = {{250, 201}, {200, 201}, {300, 301}, {150, 101}};
    for (const Case& c : cases) {
        ScannerScanSettings settings;
        settings.source = QStringLiteral("flatbed");
        settings.duplex = false;
        settings.dpi = c.asked;
        settings.colorMode = QStringLiteral("Color");
        scan = scanThrough(service, QStringLiteral("sane"), QStringLiteral("test:0"), settings);
        ASSERT_EQ(scan.error, QString()) << c.asked;
        ASSERT_EQ(scan.pages.size(), 1) << c.asked;
        const ScannerPageDescriptor& page = scan.pages[0];
        const double widthInches = 80 / 25.4;
        std::printf("asked %d dpi: used %d dpi, page %d x %d px, %.1f x %.1f mm\n", c.asked, page.dpi,
                    page.size.width(), page.size.height(), page.size.width() * 25.4 / page.dpi,
                    page.size.height() * 25.4 / page.dpi);
        EXPECT_EQ(page.dpi, c.used) << c.asked;
        EXPECT_EQ(page.raster.dpi, c.used) << c.asked;
        // At 201 dpi, 80 mm are about 633 pixels. Labelled with the 250 that was asked for, the
        // page would measure only some 64 mm across.
        EXPECT_NEAR(page.size.width() / widthInches, page.dpi, 1.0) << c.asked;
        EXPECT_NEAR(page.size.height() * 25.4 / page.dpi, 100.0, 0.5) << c.asked;
    }

    // The device's own steps are what is offered.
    ScannerCapabilities capabilities;
    ASSERT_TRUE(SaneWrapper::readCapabilities(QStringLiteral("test:0"), &capabilities));
    EXPECT_EQ(capabilities.dpiValues.first(), 1);
    // 201 lies on a step and 200 does not, so a list of common round values in place of the
    // device's own would fail here.
    EXPECT_TRUE(capabilities.dpiValues.contains(201));
    EXPECT_FALSE(capabilities.dpiValues.contains(200));
}

TEST_F(ScannerDiscoveryTest, ABackendThatWasDeletedIsMadeAgain)
{
    ScannerService service;
    auto* first = service.findChild<ScannerServiceBackend*>(QStringLiteral("scanner-service-backend"));
    ASSERT_NE(first, nullptr);
    // A deleted child leaves its parent's list of children, so the service really is without a
    // backend until it needs one again.
    delete first;
    QSignalSpy errors(&service, &ScannerService::scanError);
    service.cancelScan();
    // Found by its name and compared with null, not with the old pointer, since a new object may
    // be given the same address.
    EXPECT_NE(service.findChild<ScannerServiceBackend*>(QStringLiteral("scanner-service-backend")), nullptr);
    EXPECT_EQ(errors.value(0).value(0).toString(), QStringLiteral("当前扫描方式暂不支持取消。"));
}

// Where neither WIA nor a TWAIN manager exists, a discovery asks only
// SANE: no probe program is started, and no scanner is no error.
TEST(ScannerDiscoveryWithoutScanners, NothingFoundIsNoErrorAndStartsNoProbe)
{
    QTemporaryDir dir;
    if (!inChildTest()) {
        // An empty dll.conf names no SANE back ends, so the child's SANE finds no devices.
        QFile empty(dir.filePath(QStringLiteral("dll.conf")));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        // Closed before the child starts, so the file is in place when SANE reads it.
        empty.close();
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("SANE_CONFIG_DIR"), dir.path());
        environment.insert(QStringLiteral("QUILLO_CHILD_DIR"), dir.path());
        environment.insert(QStringLiteral("QUILLO_TWAIN_DSM"), QString());
        ASSERT_EQ(runChildTest(environment), 0);
        return;
    }
    // The child makes a temporary folder of its own too, but uses the parent's, passed by name.
    // The fake probe writes its arguments to this path when it runs, so the file's existence would
    // prove that it was started.
    const QString childStarted = QDir(qEnvironmentVariable("QUILLO_CHILD_DIR")).filePath(QStringLiteral("probe-started"));
    qputenv("QUILLO_FAKE_PROBE_ARGS_FILE", QFile::encodeName(childStarted));
    // The two inventory switches are left at their defaults, unlike in the fixture's options, so
    // the platform decides which routes exist.
    ScannerServiceBackend::Options options;
    options.probeProgramPath = fakeProbe();
    ScannerServiceBackend backend(options);
    QSignalSpy found(&backend, &ScannerServiceBackend::devicesFound);
    QSignalSpy finished(&backend, &ScannerServiceBackend::deviceRefreshFinished);
    backend.enumerateDevices(1);
    ASSERT_TRUE(spinUntil([&] { return !finished.isEmpty(); }));
    EXPECT_EQ(finished.value(0).value(0).toString(), QString());
    EXPECT_TRUE(found.value(0).value(0).value<QList<ScannerDevice>>().isEmpty());
    // A probe that was started without being waited for gets this long to leave its file before
    // its absence is taken as proof.
    QThread::msleep(300);
    EXPECT_FALSE(QFile::exists(childStarted));
}

// A frame is taken only when each line holds what its pixels need: the
// conversion reads that much of every line.
TEST(SaneFrameCheck, ALineShorterThanItsPixelsIsRefused)
{
    // The bytes needed are the bits rounded up: 10 one-bit pixels take 2 bytes, 10 grey ones of 16
    // bits take 20, and 10 RGB ones of 8 bits take 30. Longer lines are padding and are fine. The
    // last row would have room for its 30 bits in 4 bytes, so it is refused for being RGB at a
    // depth of 1.
    struct Case {
        bool rgb;
        int depth;
        int bytesPerLine;
        bool usable;
    } cases[] = {
        // 10 pixels a line.
        {false, 1, 1, false}, {false, 1, 2, true},  {false, 1, 4, true},
        {false, 8, 9, false}, {false, 8, 10, true}, {false, 8, 12, true},
        {false, 16, 19, false}, {false, 16, 20, true}, {false, 16, 24, true},
        {true, 8, 29, false}, {true, 8, 30, true},  {true, 8, 32, true},
        {true, 16, 59, false}, {true, 16, 60, true}, {true, 16, 64, true},
        {true, 1, 4, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detail::saneFrameUsable(c.rgb, !c.rgb, true, c.depth, 10, c.bytesPerLine), c.usable)
            << "rgb=" << c.rgb << " depth=" << c.depth << " bytes=" << c.bytesPerLine;
    }
    // These lines are long enough; each call spoils one other argument, first the third flag and
    // then the number of pixels, which must not be 0.
    EXPECT_FALSE(detail::saneFrameUsable(false, true, false, 8, 10, 10));
    EXPECT_FALSE(detail::saneFrameUsable(false, true, true, 8, 0, 10));
}

// A back end's reader thread asks for asynchronous cancellation through the
// symbol it binds at load time; it must be given deferred cancellation, or a
// cancel landing in malloc leaves the heap locked and the scan hangs.
TEST(SaneReaderThreads, AskingForAsynchronousCancellationGivesDeferred)
{
    using SetCancelType = int (*)(int, int*);
    // Looks the symbol up in the global search order, where a definition in the program comes
    // before the one in the C library. A library loaded later binds by the same order, so this is
    // the function that a reader thread would call.
    const auto bound = reinterpret_cast<SetCancelType>(dlsym(RTLD_DEFAULT, "pthread_setcanceltype"));
    ASSERT_NE(bound, nullptr);
    // Asking for the asynchronous type reports success although the type stays deferred, so a back
    // end that checks the result carries on. An unknown type still gets EINVAL, as from the real
    // function.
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
        // The cancellation type belongs to the calling thread, so a thread of its own starts with
        // the default each time and leaves the test's thread alone.
        std::thread reader([&] {
            int old = -1;
            result = bound(c.asked, &old);
            // The type cannot be read without setting it: this second call stores the previous one
            // in typeAfter, which is what the first call left behind.
            bound(PTHREAD_CANCEL_DEFERRED, &typeAfter);
        });
        // The results are written by the thread, so they may be read only after it has been
        // joined.
        reader.join();
        EXPECT_EQ(result, c.result) << c.asked;
        EXPECT_EQ(typeAfter, c.typeAfter) << c.asked;
    }
}

} // namespace
