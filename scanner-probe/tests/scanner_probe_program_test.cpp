// The probe run as its own process, against the fake TWAIN manager and
// through the desktop program's real clients.
#include "doc-integration/scanner/scanner_service_backend.h"
#include "doc-integration/tests/scanner_test_support.h"

#include <QImage>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace doc::integration;
using namespace scanner_test;

// Serves as both the device id given to the probe and the id expected back in the listing.
const QString kSource = QStringLiteral("Quillo Fake Duplex Scanner");

struct ProbeRun {
    QByteArray out;
    int exitCode = -1;
};

// Runs the probe to its end and returns what it printed and its exit code. Separate channels keep
// standard error out of the bytes that the tests compare, and closing the write channel gives the
// probe end of input after the given bytes.
ProbeRun runProbe(const QStringList& arguments, const QByteArray& input = QByteArray())
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(scannerProbe(), arguments);
    process.waitForStarted();
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(30000);
    return {process.readAllStandardOutput(), process.exitCode()};
}

// The fake manager is steered through environment variables. They are set in the test process and
// inherited by the probes it starts, so a variable must be set before the process it is meant for
// is started.
class ScannerProbeProgramTest : public ::testing::Test {
protected:
    void SetUp() override { qputenv("QUILLO_TWAIN_DSM", QFile::encodeName(fakeTwainDsm())); }
    void TearDown() override
    {
        // Clears each variable the tests below set. A new one has to be added here, or it would
        // carry over into later tests in the same process.
        for (const char* name : {"QUILLO_TWAIN_DSM", "QUILLO_FAKE_TWAIN_DELAY_MS", "QUILLO_FAKE_TWAIN_PAGES",
                                 "QUILLO_FAKE_TWAIN_MECHANISM", "QUILLO_FAKE_TWAIN_CHATTER",
                                 "QUILLO_FAKE_TWAIN_HEADLESS"}) {
            qunsetenv(name);
        }
    }
};

TEST_F(ScannerProbeProgramTest, ProbeOperationsAnswerWithOneReplyTheClientAccepts)
{
    // The driver's own printing must not reach the reply.
    qputenv("QUILLO_FAKE_TWAIN_CHATTER", "1");
    const ProbeRun listing = runProbe({QStringLiteral("--operation"), QStringLiteral("twain-enumerate")});
    EXPECT_EQ(listing.exitCode, 0);
    // A reply is a bare document; the line feed at the end belongs to scan events only.
    EXPECT_FALSE(listing.out.endsWith('\n'));
    ScannerProbeReply reply;
    QString error;
    ASSERT_TRUE(parseScannerProbeReply(listing.out, TwainEnumerate, &reply, &error)) << error.toStdString();
    EXPECT_TRUE(reply.ok);
    ASSERT_EQ(reply.devices.size(), 1);
    EXPECT_EQ(reply.devices[0].backend, QStringLiteral("twain"));
    EXPECT_EQ(reply.devices[0].id, kSource);
    EXPECT_EQ(reply.devices[0].vendor, QStringLiteral("Quillo Test"));
    EXPECT_EQ(reply.devices[0].type, QStringLiteral("Fake Feeder"));

    // The id is matched ignoring letter case.
    const ProbeRun probe = runProbe({QStringLiteral("--operation"), QStringLiteral("twain-capabilities"),
                                     QStringLiteral("--device-id"), kSource.toUpper()});
    EXPECT_EQ(probe.exitCode, 0);
    ASSERT_TRUE(parseScannerProbeReply(probe.out, TwainCapabilities, &reply, &error)) << error.toStdString();
    EXPECT_TRUE(reply.ok);
    const ScannerCapabilities& caps = reply.capabilities;
    // The lists are compared in order, so the order in which the probe reports sources, colour
    // modes and resolutions is part of the expectation.
    EXPECT_EQ(caps.sources, (QStringList{QStringLiteral("adf_front"), QStringLiteral("adf_duplex"),
                                         QStringLiteral("adf_back")}));
    EXPECT_EQ(caps.colorModes, (QStringList{QStringLiteral("Color"), QStringLiteral("Gray"), QStringLiteral("Lineart")}));
    EXPECT_EQ(caps.dpiValues, (QList<int>{100, 150, 200, 300, 400, 600}));
    EXPECT_TRUE(caps.supportsDuplex && caps.supportsBackSide && caps.supportsBrightness
                && caps.supportsApplicationControl && caps.probed);
}

TEST_F(ScannerProbeProgramTest, RefusedCommandLinesAndBackEndFailures)
{
    // An empty out demands that nothing was printed, while a null one checks the exit code alone.
    // The operation name must match exactly: other letter case or a leading space gives 2, as does
    // naming no operation, but an option without its value gives 1. A blank device id ends a scan
    // with an error line and exit code 2, whereas the capabilities operation exits with 0 and puts
    // the failure into its reply.
    const struct {
        QStringList arguments;
        int exitCode;
        const char* out;
    } rows[] = {
        {{}, 2, ""},
        {{"--operation", "TWAIN-SCAN"}, 2, ""},
        {{"--operation", " twain-scan"}, 2, ""},
        {{"--operation"}, 1, ""},
        {{"--operation", "twain-scan", "--device-id", "   "}, 2,
         "{\"error\":\"missing --device-id\",\"type\":\"error\",\"version\":2}\n"},
        {{"--operation", "wia-capabilities", "--device-id", ""}, 0, nullptr},
        // No device with that name: the back end's message, then an empty run.
        {{"--operation", "twain-scan", "--device-id", "Nobody's Scanner"}, 0,
         "{\"error\":\"未找到所选扫描仪，请检查设备连接后刷新列表。\",\"type\":\"error\",\"version\":2}\n"
         "{\"canceled\":false,\"pageCount\":0,\"type\":\"completed\",\"version\":2}\n"},
    };
    for (const auto& row : rows) {
        const ProbeRun run = runProbe(row.arguments);
        const std::string label = row.arguments.join(u' ').toStdString();
        EXPECT_EQ(run.exitCode, row.exitCode) << label;
        // Without this test a null out would turn into an empty QByteArray and demand empty
        // output.
        if (row.out != nullptr) {
            EXPECT_EQ(run.out, QByteArray(row.out)) << label;
        }
    }
    ScannerProbeReply reply;
    QString error;
    // The same command as the row with a null out above; here its reply is parsed, so that the
    // message is checked rather than the exact bytes.
    const ProbeRun missing = runProbe({"--operation", "wia-capabilities", "--device-id", ""});
    ASSERT_TRUE(parseScannerProbeReply(missing.out, WiaCapabilities, &reply, &error));
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.error, QStringLiteral("missing --device-id"));

    // The manager is only ever loaded from an absolute path.
    for (const char* configured : {"", "libquillo_fake_twain_dsm.so"}) {
        // Replaces the absolute path from SetUp. An empty value and a bare file name must both end
        // in the same failed reply.
        qputenv("QUILLO_TWAIN_DSM", configured);
        const ProbeRun listing = runProbe({QStringLiteral("--operation"), QStringLiteral("twain-enumerate")});
        ASSERT_TRUE(parseScannerProbeReply(listing.out, TwainEnumerate, &reply, &error)) << configured;
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.error, QStringLiteral("缺少 64 位 TWAIN 组件，请重新安装完整版本。"));
    }
}

// The exit code is 0 although nothing was scanned. The failure shows only in the output: an error
// line, then a completed line with zero pages.
TEST_F(ScannerProbeProgramTest, ASourceThatNeedsItsOwnWindowIsNotScanned)
{
    qputenv("QUILLO_FAKE_TWAIN_HEADLESS", "0");
    const ProbeRun run = runProbe({"--operation", "twain-scan", "--device-id", kSource});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QByteArray("{\"error\":\"此扫描仪驱动不支持无窗口扫描，请更新扫描仪驱动或选择其他可用设备。\","
                                  "\"type\":\"error\",\"version\":2}\n"
                                  "{\"canceled\":false,\"pageCount\":0,\"type\":\"completed\",\"version\":2}\n"));
}

// Runs the same batch once per transfer mechanism and expects the same six pages from both, so a
// difference between the native and the memory path shows up here.
TEST_F(ScannerProbeProgramTest, ADuplexBatchArrivesPageByPageDespiteAChattyDriver)
{
    qputenv("QUILLO_FAKE_TWAIN_CHATTER", "1");
    ScannerScanSettings settings;
    settings.dpi = 200;
    for (const char* mechanism : {"native", "memory"}) {
        qputenv("QUILLO_FAKE_TWAIN_MECHANISM", mechanism);
        // Created anew in each round, after the mechanism is set, so the child inherits the right
        // value and the counters in run start afresh.
        TwainScanProcess process(nullptr, scannerProbe());
        ScanRun run;
        // The watcher is attached before the start, so that no early signal is missed.
        run.watch(process);
        ASSERT_TRUE(process.start(kSource, settings));
        ASSERT_TRUE(spinUntil([&] { return run.finished > 0; })) << mechanism;
        EXPECT_EQ(run.error, QString()) << mechanism;
        EXPECT_EQ(run.pageCount, 6);
        EXPECT_EQ(run.phases.first(), QStringLiteral("headless"));
        EXPECT_TRUE(run.phases.contains(QStringLiteral("transferring")));
        ASSERT_EQ(run.pages.size(), 6);
        for (int i = 0; i < run.pages.size(); ++i) {
            QString error;
            const QImage image = loadScannerPageImage(run.pages[i], &error);
            ASSERT_FALSE(image.isNull()) << error.toStdString();
            EXPECT_EQ(image.size(), QSize(240, 120));
            // Each page has its own grey, from 50 on the first to 200 on the sixth (20 + 30 * 6).
            // A lost, repeated or swapped page would therefore show the wrong value.
            EXPECT_EQ(qGray(image.pixel(10, 60)), 20 + 30 * (i + 1)) << "page " << i + 1;
            // The negotiated resolution, not the source's default.
            EXPECT_EQ(run.pages[i].dpi, 200);
        }
        if (QByteArray(mechanism) == "native") {
            // The picture's top row is the DIB's last: it arrives upright.
            QString error;
            EXPECT_EQ(loadScannerPageImage(run.pages[0], &error).pixel(5, 0), qRgb(255, 0, 0));
        }
        // The wait above ends at the first finish; this makes sure there was no second one by now.
        EXPECT_EQ(run.finished, 1);
    }
}

// The delay and the twenty pages leave time to cancel while the scan is still running. Cancelling
// once three pages have arrived can fall between the front and back of the second sheet, and the
// probe must then still deliver page four.
TEST_F(ScannerProbeProgramTest, ACancelLineStopsTheScanAfterAWholeSheet)
{
    qputenv("QUILLO_FAKE_TWAIN_DELAY_MS", "150");
    qputenv("QUILLO_FAKE_TWAIN_PAGES", "20");
    TwainScanProcess process(nullptr, scannerProbe());
    ScanRun run;
    run.watch(process);
    ASSERT_TRUE(process.start(kSource, ScannerScanSettings()));
    ASSERT_TRUE(spinUntil([&] { return run.pages.size() >= 3; }));
    process.cancel();
    // A repeated cancel must not disturb the orderly end checked below.
    process.cancel();
    ASSERT_TRUE(spinUntil([&] { return run.finished > 0; }));
    EXPECT_TRUE(run.canceled);
    // A cancelled run reports this text as its error as well as setting the canceled flag.
    EXPECT_EQ(run.error, QStringLiteral("扫描已取消"));
    EXPECT_LT(run.pages.size(), 20);
    EXPECT_EQ(run.pages.size() % 2, 0) << "a sheet lost its back side";
    // The total reported at the end must match the pages that really arrived, not the twenty that
    // were planned.
    EXPECT_EQ(run.pageCount, run.pages.size());
}

TEST_F(ScannerProbeProgramTest, TheServiceFindsAndScansTheSourceThroughTheProbe)
{
    ScannerServiceBackend::Options options;
    options.probeProgramPath = scannerProbe();
    ScannerServiceBackend backend(options);
    // The spies are connected before the refresh starts, so its signals cannot be missed.
    QSignalSpy refreshed(&backend, &ScannerServiceBackend::deviceRefreshFinished);
    QSignalSpy found(&backend, &ScannerServiceBackend::devicesFound);
    backend.enumerateDevices(1);
    ASSERT_TRUE(spinUntil([&] { return !refreshed.isEmpty(); }));
    QStringList keys;
    // value() returns a default for a missing entry. If no devices were signalled, the loop sees
    // an empty list and the check below fails instead of crashing.
    for (const ScannerDevice& device : found.value(0).value(0).value<QList<ScannerDevice>>()) {
        keys.append(device.key);
    }
    // Looks for the one key, backend name and id joined by a colon, and so tolerates other devices
    // in the list.
    EXPECT_TRUE(keys.contains(QStringLiteral("twain:") + kSource)) << keys.join(u',').toStdString();

    QSignalSpy pages(&backend, &ScannerServiceBackend::scanPageReady);
    QSignalSpy status(&backend, &ScannerServiceBackend::scanStatusChanged);
    QSignalSpy completed(&backend, &ScannerServiceBackend::scanCompleted);
    QSignalSpy errors(&backend, &ScannerServiceBackend::scanError);
    backend.openDevice(QStringLiteral("twain"), kSource);
    backend.startScan(ScannerScanSettings());
    // The second start comes while the first scan is under way. It must have no effect: six pages
    // and no error are still expected.
    backend.startScan(ScannerScanSettings());
    // Waiting for an error too ends a failed scan at once instead of running into the timeout.
    ASSERT_TRUE(spinUntil([&] { return !completed.isEmpty() || !errors.isEmpty(); }));
    // A missing signal would also read as an empty string here, so the check for errors on the
    // next line is needed to prove success.
    EXPECT_EQ(completed.value(0).value(0).toString(), QString());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(pages.count(), 6);
    EXPECT_EQ(status.value(0).value(0).toString(), QStringLiteral("扫描仪已启动，正在等待页面…"));
    EXPECT_EQ(status.value(1).value(0).toString(), QStringLiteral("扫描仪正在传输页面…"));

    backend.closeDevice();
    backend.cancelScan();
    // No errors had been recorded up to this point, so entry 0 belongs to the cancel without an
    // open device and entry 1 to the unknown backend below.
    EXPECT_EQ(errors.value(0).value(0).toString(), QStringLiteral("当前扫描方式暂不支持取消。"));
    backend.openDevice(QStringLiteral("scsi"), QStringLiteral("x"));
    EXPECT_EQ(errors.value(1).value(0).toString(), QStringLiteral("当前设备暂不支持扫描，请更换设备或联系技术人员。"));
}

} // namespace
