/*
 * Runs TwainScanProcess against a fake probe program and checks how a run ends when the probe's
 * events are broken, cancelled or at odds with its pages. A test writes the probe's script to a
 * file and names that file in an environment variable. It then starts the process and spins the
 * event loop while a ScanRun gathers pages and the end text from the signals. Refused starts and
 * the capture lease, seen through its lock file, are checked as well.
 */
#include "doc-integration/camera/capture_process_lease.h"
#include "doc-integration/scanner/scanner_service.h"
#include "doc-integration/scanner/scanner_service_backend.h"
#include "doc-integration/scanner/twain_scan_process.h"
#include "scanner_test_support.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace doc::integration;
using namespace scanner_test;

// The spool lives in the shared temporary folder: each test gets its own, so
// a test running beside it in another process never sees (or clears) its pages.
class TwainScanProcessTest : public ::testing::Test {
protected:
    // Runs before the test body creates a process, so temporary paths worked out from then on fall
    // inside this test's own folder.
    void SetUp() override
    {
        previous = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
    }

    void TearDown() override
    {
        qunsetenv("QUILLO_FAKE_PROBE_SCRIPT");
        qputenv("TMPDIR", previous);
    }

    // Must come before start(), because a child gets its copy of the environment when it is
    // launched. The file name is reused and opening it for writing empties it, so in a loop each
    // call replaces the script of the row before.
    void script(const QByteArray& lines)
    {
        qputenv("QUILLO_FAKE_PROBE_SCRIPT", QFile::encodeName(writeFile(dir, "script", lines)));
    }

    // Holds the probe script, while temp is the folder behind TMPDIR. Being members, both are
    // removed after TearDown() has run.
    QTemporaryDir dir;
    QTemporaryDir temp;
    QByteArray previous;
};

TEST_F(TwainScanProcessTest, BrokenStreamsEndTheRunWithTheirReason)
{
    // Each row gives the probe's script, the full end text and the pages delivered before the end.
    // Pages already delivered stay delivered: in the fourth row one arrives, the probe then claims
    // 2, and the run ends with the count error and 1 page. In the third row the completed event
    // that follows the error does not replace its text.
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
        ASSERT_TRUE(spinUntil([&] { return run.finished > 0; })) << row.error;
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
    ASSERT_TRUE(spinUntil([&] { return run.finished > 0; }));
    ASSERT_EQ(run.pages.size(), 1);
    // One byte less than the descriptor's count is enough for the loader to refuse the page.
    QFile::resize(run.pages[0].file->path, run.pages[0].byteCount - 1);
    QString error;
    EXPECT_TRUE(loadScannerPageImage(run.pages[0], &error).isNull());
    EXPECT_EQ(error, QStringLiteral("扫描栅格被截断或包含多余行"));
    // The path is copied first because clearing the list drops the descriptor, and the spool file
    // goes with it.
    const QString path = run.pages[0].file->path;
    run.pages.clear();
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(TwainScanProcessTest, StartRefusesWhatCannotRunAndGivesTheLeaseBackWhenDropped)
{
    // Held by pointer so that the test can destroy it in the middle of a run.
    auto process = std::make_unique<TwainScanProcess>(nullptr, fakeProbe());
    EXPECT_FALSE(process->start(QStringLiteral("  "), ScannerScanSettings()));
    EXPECT_EQ(process->lastError(), QStringLiteral("未指定 TWAIN 扫描设备"));
    // Keeps the child running, so the second start meets an unfinished run and is refused.
    script("@wait-cancel\n");
    ASSERT_TRUE(process->start(QStringLiteral("dev"), ScannerScanSettings()));
    EXPECT_FALSE(process->start(QStringLiteral("dev"), ScannerScanSettings()));
    EXPECT_EQ(process->lastError(), QStringLiteral("上一轮 TWAIN 扫描仍在收尾，请稍候重试。"));
    EXPECT_TRUE(QFile::exists(captureLockFilePath()));

    // The abandoned child is killed; the device is free again once it is gone,
    // not before (it may still be talking to the scanner).
    process.reset();
    EXPECT_TRUE(spinUntil([] { return !QFile::exists(captureLockFilePath()); }));
}

} // namespace
