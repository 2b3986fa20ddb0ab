#include "doc-integration/scanner/scanner_service.h"
#include "doc-integration/scanner/scanner_service_backend.h"
#include "doc-integration/scanner/twain_scan_process.h"
#include "scanner_test_support.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace doc::integration;
using namespace scanner_test;

// One scan run: pages, phases and the single end.
struct ScanRun {
    QList<ScannerPageDescriptor> pages;
    QStringList phases;
    int finished = 0;
    int pageCount = -1;
    QString error;
    bool canceled = false;

    void watch(TwainScanProcess& process)
    {
        QObject::connect(&process, &TwainScanProcess::pageScanned, &process,
                         [this](const ScannerPageDescriptor& page) { pages.append(page); });
        QObject::connect(&process, &TwainScanProcess::scanPhaseChanged, &process,
                         [this](const QString& phase) { phases.append(phase); });
        QObject::connect(&process, &TwainScanProcess::scanFinished, &process,
                         [this](int count, const QString& text, bool wasCanceled) {
                             ++finished;
                             pageCount = count;
                             error = text;
                             canceled = wasCanceled;
                         });
    }
};

class TwainScanProcessTest : public ::testing::Test {
protected:
    void SetUp() override { qputenv("QUILLO_FAKE_TWAIN_DSM", QFile::encodeName(fakeTwainDsm())); }
    void TearDown() override
    {
        for (const char* name : {"QUILLO_FAKE_PROBE_SCRIPT", "QUILLO_FAKE_TWAIN_DELAY_MS", "QUILLO_FAKE_TWAIN_PAGES",
                                 "QUILLO_FAKE_TWAIN_MECHANISM", "QUILLO_FAKE_TWAIN_JAM_AT"}) {
            qunsetenv(name);
        }
    }

    void script(const QByteArray& lines)
    {
        qputenv("QUILLO_FAKE_PROBE_SCRIPT", QFile::encodeName(writeFile(dir, "script", lines)));
    }

    QTemporaryDir dir;
};

TEST_F(TwainScanProcessTest, ADuplexBatchArrivesPageByPageFromTheSource)
{
    for (const char* mechanism : {"native", "memory"}) {
        qputenv("QUILLO_FAKE_TWAIN_MECHANISM", mechanism);
        TwainScanProcess process(nullptr, fakeProbe());
        ScanRun run;
        run.watch(process);
        ASSERT_TRUE(process.start(QStringLiteral("Quillo Fake Duplex Scanner"), ScannerScanSettings()));
        ASSERT_TRUE(waitFor([&] { return run.finished > 0; })) << mechanism;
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
            EXPECT_EQ(qGray(image.pixel(10, 60)), 20 + 30 * (i + 1)) << "page " << i + 1;
            EXPECT_EQ(image.dotsPerMeterX(), 11811);
        }
        if (QByteArray(mechanism) == "native") {
            // The picture's top row is the DIB's last: it arrives upright.
            QString error;
            EXPECT_EQ(loadScannerPageImage(run.pages[0], &error).pixel(5, 0), qRgb(255, 0, 0));
        }
        EXPECT_EQ(run.finished, 1);
    }
}

TEST_F(TwainScanProcessTest, CancellingKeepsTheDuplexSheetWhole)
{
    qputenv("QUILLO_FAKE_TWAIN_DELAY_MS", "150");
    qputenv("QUILLO_FAKE_TWAIN_PAGES", "20");
    TwainScanProcess process(nullptr, fakeProbe());
    ScanRun run;
    run.watch(process);
    ASSERT_TRUE(process.start(QStringLiteral("Quillo Fake Duplex Scanner"), ScannerScanSettings()));
    ASSERT_TRUE(waitFor([&] { return run.pages.size() >= 3; }));
    process.cancel();
    process.cancel();
    ASSERT_TRUE(waitFor([&] { return run.finished > 0; }));
    EXPECT_TRUE(run.canceled);
    EXPECT_EQ(run.error, QStringLiteral("扫描已取消"));
    EXPECT_LT(run.pages.size(), 20);
    EXPECT_EQ(run.pages.size() % 2, 0) << "a sheet lost its back side";
    EXPECT_EQ(run.pageCount, run.pages.size());
}

TEST_F(TwainScanProcessTest, BrokenStreamsEndTheRunWithTheirReason)
{
    const struct {
        QByteArray lines;
        const char* error;
        int pages;
    } rows[] = {
        // A spool file cut short after its event was written.
        {"{\"version\":2,\"type\":\"ready\"}\n@page\n@page-short 10\n",
         "TWAIN 扫描进程返回无效数据：TWAIN page file size does not match its descriptor", 1},
        {"{\"version\":2,\"type\":\"ready\"}\n@page\n{\"version\":2,\"type\":\"status\",\"phase\":\"driver-ui\"}\n",
         "扫描驱动请求打开厂商窗口，已停止本次扫描。请更新扫描仪驱动。", 1},
        {"{\"version\":2,\"type\":\"ready\"}\n{\"version\":2,\"type\":\"error\",\"error\":\"卡纸\"}\n"
         "{\"version\":2,\"type\":\"completed\",\"pageCount\":0,\"canceled\":false}\n",
         "卡纸", 0},
        {"{\"version\":2,\"type\":\"ready\"}\n@page\n{\"version\":2,\"type\":\"completed\",\"pageCount\":2,"
         "\"canceled\":false}\n",
         "TWAIN 扫描进程页数校验失败", 1},
        {"{\"version\":2,\"type\":\"ready\"}\n", "TWAIN 扫描进程未返回完成状态", 0},
        {"{\"version\":2,\"type\":\"ready\"}\n{\"version\":2,\"type\":\"page\",\"page\":{\"path\":\"/etc/passwd\","
         "\"bytes\":\"10\"}}\n",
         "TWAIN 扫描进程返回无效数据：TWAIN page is outside the scanner spool", 0},
        {"{\"version\":2,\"type\":\"ready\"}\n{\"version\":2,\"type\":\"completed\",\"pageCount\":0,"
         "\"canceled\":true}\n",
         "扫描已取消", 0},
    };
    for (const auto& row : rows) {
        script(row.lines);
        TwainScanProcess process(nullptr, fakeProbe());
        ScanRun run;
        run.watch(process);
        ASSERT_TRUE(process.start(QStringLiteral("dev"), ScannerScanSettings()));
        ASSERT_TRUE(waitFor([&] { return run.finished > 0; })) << row.error;
        EXPECT_EQ(run.error, QString::fromUtf8(row.error));
        EXPECT_EQ(run.pages.size(), row.pages) << row.error;
    }
}

TEST_F(TwainScanProcessTest, ATruncatedRawPageDoesNotLoad)
{
    script("{\"version\":2,\"type\":\"ready\"}\n@page\n{\"version\":2,\"type\":\"completed\",\"pageCount\":1,"
           "\"canceled\":false}\n");
    TwainScanProcess process(nullptr, fakeProbe());
    ScanRun run;
    run.watch(process);
    ASSERT_TRUE(process.start(QStringLiteral("dev"), ScannerScanSettings()));
    ASSERT_TRUE(waitFor([&] { return run.finished > 0; }));
    ASSERT_EQ(run.pages.size(), 1);
    QFile::resize(run.pages[0].file->path, run.pages[0].byteCount - 1);
    QString error;
    EXPECT_TRUE(loadScannerPageImage(run.pages[0], &error).isNull());
    EXPECT_EQ(error, QStringLiteral("扫描栅格被截断或包含多余行"));
    const QString path = run.pages[0].file->path;
    run.pages.clear();
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(TwainScanProcessTest, StartRefusesWhatCannotRun)
{
    TwainScanProcess process(nullptr, fakeProbe());
    EXPECT_FALSE(process.start(QStringLiteral("  "), ScannerScanSettings()));
    EXPECT_EQ(process.lastError(), QStringLiteral("未指定 TWAIN 扫描设备"));
    script("@wait-cancel\n");
    ASSERT_TRUE(process.start(QStringLiteral("dev"), ScannerScanSettings()));
    EXPECT_FALSE(process.start(QStringLiteral("dev"), ScannerScanSettings()));
    EXPECT_EQ(process.lastError(), QStringLiteral("上一轮 TWAIN 扫描仍在收尾，请稍候重试。"));
}

TEST(ScannerServiceTwain, AServiceScanRelaysPagesAndPhases)
{
    qputenv("QUILLO_FAKE_TWAIN_DSM", QFile::encodeName(fakeTwainDsm()));
    ScannerServiceBackend::Options options;
    options.probeProgramPath = fakeProbe();
    ScannerServiceBackend backend(options);
    QSignalSpy pages(&backend, &ScannerServiceBackend::scanPageReady);
    QSignalSpy status(&backend, &ScannerServiceBackend::scanStatusChanged);
    QSignalSpy completed(&backend, &ScannerServiceBackend::scanCompleted);
    QSignalSpy errors(&backend, &ScannerServiceBackend::scanError);
    backend.openDevice(QStringLiteral("twain"), QStringLiteral("Quillo Fake Duplex Scanner"));
    backend.startScan(ScannerScanSettings());
    backend.startScan(ScannerScanSettings());
    ASSERT_TRUE(waitFor([&] { return !completed.isEmpty() || !errors.isEmpty(); }));
    EXPECT_EQ(completed.value(0).value(0).toString(), QString());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(pages.count(), 6);
    EXPECT_EQ(status.value(0).value(0).toString(), QStringLiteral("扫描仪已启动，正在等待页面…"));
    EXPECT_EQ(status.value(1).value(0).toString(), QStringLiteral("扫描仪正在传输页面…"));

    backend.closeDevice();
    backend.cancelScan();
    EXPECT_EQ(errors.value(0).value(0).toString(), QStringLiteral("当前扫描方式暂不支持取消。"));
    backend.openDevice(QStringLiteral("scsi"), QStringLiteral("x"));
    EXPECT_EQ(errors.value(1).value(0).toString(), QStringLiteral("当前设备暂不支持扫描，请更换设备或联系技术人员。"));
}

} // namespace
