#include "doc-ui/tests/scannercapturepage_test_support.h"
#include "doc-ui/widgets/captureoutputbar.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

// How a scan starts: what stops it before the scanner runs, what the page
// offers and sends, and a retake that must not lose its page.

namespace {

using namespace doc::integration;
using namespace scanner_page_test;
using doc::app::CaptureItem;
using scanner_test::spinUntil;

// A retake keeps its page until the replacement has arrived: every way a
// retake can stop without a page leaves the queue and the session as they
// were; a good one replaces the page in its row.
TEST_F(ScannerCapturePageTest, ARetakeNeverLosesItsPage)
{
    QTemporaryDir sane;
    scanner_test::useSaneTestBackend(sane);
    enum class Stop { NoDevice, ClearPending, SessionGone, OpenFails, Canceled, EmptyFeeder, Replaced };
    struct Case {
        Stop stop;
        const char* what;
    } cases[] = {{Stop::NoDevice, "no device chosen"},     {Stop::ClearPending, "a clear is pending"},
                 {Stop::SessionGone, "session cannot reopen"}, {Stop::OpenFails, "the device does not open"},
                 {Stop::Canceled, "cancelled"},            {Stop::EmptyFeeder, "no paper"},
                 {Stop::Replaced, "a good retake"}};
    const auto rows = [this](ScannerCapturePage& page) {
        QList<QPair<QUuid, QString>> out;
        for (const auto& stored : repository->sessionSnapshot(page.currentSession().sessionId).pages) {
            out.append({stored.summary.pageId, stored.imageAsset.hash});
        }
        return out;
    };
    for (const Case& c : cases) {
        ScannerCapturePage page(nullptr, repository);
        page.coordinator()->setJobProcessor(pagesPerSequence({}));
        for (int i = 0; i < 3; ++i) {
            emit page.service()->scanPageReady(spooledPage());
        }
        emit page.service()->scanCompleted(QString());
        ASSERT_TRUE(spinUntil([&] { return rows(page).size() == 3 && page.queueCount() == 3; })) << c.what;
        ASSERT_TRUE(spinUntil([&] {
            return page.findChild<QPushButton*>(QStringLiteral("ScannerPrimaryAction"))->text() == QStringLiteral("开始扫描");
        })) << c.what;
        const auto before = rows(page);
        QList<ScannerDevice> devices{listedDevice("missing")};
        devices.prepend(listedDevice("test:0"));
        if (c.stop != Stop::NoDevice) {
            emit page.service()->devicesUpdated(devices);
            auto* list = page.findChild<QComboBox*>(QStringLiteral("scannerDeviceCombo"));
            const bool good = c.stop == Stop::Replaced;
            list->setCurrentIndex(list->findData(good ? QStringLiteral("sane:test:0") : QStringLiteral("sane:missing"),
                                                 kDeviceKeyRole));
            if (good) {
                scanOption(page, "ScannerSourceBox", QStringLiteral("flatbed"))->click();
            }
        }
        if (c.stop == Stop::ClearPending) {
            page.requestClearSession();
        }
        // A frozen session whose manifest cannot be rewritten cannot reopen.
        const QString manifest = dir.filePath(QStringLiteral("sessions/%1.json")
                                                  .arg(page.currentSession().sessionId.toString(QUuid::WithoutBraces)));
        if (c.stop == Stop::SessionGone) {
            ASSERT_TRUE(repository->freezeSession(page.currentSession().sessionId));
            ASSERT_TRUE(QFile::remove(manifest));
            ASSERT_TRUE(QDir().mkpath(manifest + QStringLiteral("/blocked")));
        }
        page.retakePage(1);
        if (c.stop == Stop::Canceled) {
            emit page.service()->scanError(QStringLiteral("扫描已取消"));
        } else if (c.stop == Stop::EmptyFeeder) {
            emit page.service()->scanCompleted(QStringLiteral("没有扫描到页面，请确认已放好纸张后重试。"));
        }
        auto* scan = page.findChild<QPushButton*>(QStringLiteral("ScannerPrimaryAction"));
        ASSERT_TRUE(spinUntil([&] { return scan->text() == QStringLiteral("开始扫描"); })) << c.what;
        // The open failure and the replacement arrive from the pool.
        spinUntil([] { return false; }, c.stop == Stop::Replaced ? 1500 : 300);
        ASSERT_TRUE(spinUntil([&] { return scan->text() == QStringLiteral("开始扫描"); })) << c.what;
        if (c.stop == Stop::SessionGone) {
            QDir(manifest).removeRecursively();
        }
        const auto after = rows(page);
        ASSERT_EQ(after.size(), 3) << c.what;
        EXPECT_EQ(page.queueCount(), 3) << c.what;
        if (c.stop == Stop::Replaced) {
            EXPECT_EQ(after[0], before[0]);
            EXPECT_NE(after[1].first, before[1].first);
            EXPECT_EQ(after[2], before[2]);
        } else {
            EXPECT_EQ(after, before) << c.what;
        }
    }
}

// A scan whose pages could not be saved does not start: the output folder
// is checked first, in the banner and in red on the output bar.
TEST_F(ScannerCapturePageTest, AScanIsRefusedWhenTheOutputFolderCannotBeMade)
{
    QTemporaryDir sane;
    scanner_test::useSaneTestBackend(sane);
    QFile blocker(dir.filePath(QStringLiteral("a-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString folder = dir.filePath(QStringLiteral("a-file/out"));
    AppConfig::instance().setCaptureValue(QStringLiteral("captureOutput/dir"), folder);
    ScannerCapturePage page(nullptr, repository);
    QSignalSpy pages(page.service(), &ScannerService::scanPageReady);
    emit page.service()->devicesUpdated({listedDevice("test:0")});
    page.toggleScan();
    const QString expected = QStringLiteral("保存位置不可创建：%1").arg(folder);
    EXPECT_EQ(page.statusText(), expected);
    auto* path = page.outputBar()->findChild<QLabel*>(QStringLiteral("CaptureOutputPathLabel"));
    EXPECT_EQ(path->toolTip(), expected);
    EXPECT_TRUE(path->styleSheet().contains(QStringLiteral("#B42318")));
    EXPECT_EQ(page.findChild<QPushButton*>(QStringLiteral("ScannerPrimaryAction"))->text(), QStringLiteral("开始扫描"));
    spinUntil([] { return false; }, 300);
    EXPECT_EQ(pages.count(), 0);
}

// The device's own resolutions are offered; the stored one, when the
// device lacks it, gives way to the nearest the device has.
TEST_F(ScannerCapturePageTest, TheResolutionListIsTheDevicesOwn)
{
    AppConfig& config = AppConfig::instance();
    config.resetGroups(AppConfig::ResetScope::ScannerCapture);
    config.setCaptureValue(QStringLiteral("scannerCapture/dpi"), 300);
    ScannerCapturePage page(nullptr, repository);
    ScannerDevice device = listedDevice("quantised");
    device.capabilityState = ScannerCapabilityRead;
    device.capabilities.probed = true;
    device.capabilities.sources = {QStringLiteral("flatbed")};
    device.capabilities.dpiValues = {1, 101, 201, 301, 401};
    emit page.service()->devicesUpdated({device});
    auto* dpi = page.findChild<QComboBox*>(QStringLiteral("ScannerDpiCombo"));
    QStringList offered;
    for (int i = 0; i < dpi->count(); ++i) {
        offered.append(dpi->itemText(i));
    }
    EXPECT_EQ(offered, (QStringList{"1", "101", "201", "301", "401"}));
    EXPECT_EQ(dpi->currentText(), QStringLiteral("301"));
    EXPECT_EQ(page.currentScanSettings().dpi, 301);
    config.resetGroups(AppConfig::ResetScope::ScannerCapture);
}

// A source the user chose that the device lacks is not swapped for one it
// has: nothing is checked and the scan is refused, naming the reason.
TEST_F(ScannerCapturePageTest, AChosenSourceTheDeviceLacksIsRefusedNotSwapped)
{
    QTemporaryDir sane;
    scanner_test::useSaneTestBackend(sane);
    AppConfig& config = AppConfig::instance();
    config.resetGroups(AppConfig::ResetScope::ScannerCapture);
    config.setCaptureValue(QStringLiteral("scannerCapture/scanSource"), QStringLiteral("adf_duplex"));
    ScannerCapturePage page(nullptr, repository);
    QSignalSpy pages(page.service(), &ScannerService::scanPageReady);
    page.refreshDevices(true);
    auto* devices = page.findChild<QComboBox*>(QStringLiteral("scannerDeviceCombo"));
    ASSERT_TRUE(spinUntil([&] { return devices->findData(QStringLiteral("sane:test:0"), kDeviceKeyRole) >= 0; }));
    devices->setCurrentIndex(devices->findData(QStringLiteral("sane:test:0"), kDeviceKeyRole));
    for (const char* source : {"flatbed", "adf_front"}) {
        EXPECT_FALSE(scanOption(page, "ScannerSourceBox", QString::fromLatin1(source))->isChecked()) << source;
    }
    EXPECT_EQ(page.currentScanSettings().source, QStringLiteral("adf_duplex"));
    page.toggleScan();
    auto* scan = page.findChild<QPushButton*>(QStringLiteral("ScannerPrimaryAction"));
    ASSERT_TRUE(spinUntil([&] { return scan->text() == QStringLiteral("开始扫描"); }));
    EXPECT_EQ(page.statusText(), QStringLiteral("当前扫描仪没有所选的扫描来源，请选择设备实际支持的来源。"));
    EXPECT_EQ(pages.count(), 0);
    config.resetGroups(AppConfig::ResetScope::ScannerCapture);
}

} // namespace
