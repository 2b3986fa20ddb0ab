/*
 * Drives the scanner capture page and its helper functions and checks what the user sees and what
 * is stored. Most page tests emit the scanner service's signals by hand, so sheets enter without
 * hardware; others scan through SANE's test device. A job processor set by the test decides how
 * many pages a sheet becomes. The results are then read from the status text, the queue, the
 * repository's session, the configuration and the output files. Processing and saving finish
 * later, so the tests spin the event loop until a condition holds. The configuration is one shared
 * instance, which is why several tests reset its scanner group.
 */
#include "doc-app/capture/capture_session_coordinator.h"
#include "doc-domain/config/app_config.h"
#include "doc-app/capture/capture_session_repository.h"
#include "doc-fileio/tests/asset_test_support.h"
#include "doc-integration/scanner/scanner_raster_writer.h"
#include "doc-integration/scanner/scanner_service.h"
#include "doc-integration/tests/scanner_test_support.h"
#include "doc-ui/dialogs/scannercustomsettingsdialog.h"
#include "doc-ui/pages/capture/scannercapturepage.h"
#include "doc-ui/tests/scannercapturepage_test_support.h"
#include "doc-ui/tests/shell_test_support.h"
#include "doc-ui/widgets/captureoutputbar.h"
#include "doc-ui/widgets/captureresultqueue.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QGridLayout>
#include <QPushButton>
#include <QSlider>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace doc::integration;
using namespace scanner_page_test;
using doc::app::CaptureItem;
using scanner_test::spinUntil;

// The summary takes four facts about a run and returns the banner text, whether to save and
// whether it is an error. The figure shown as kept comes from the saved count, not from received
// minus removed: in the first row 5 - 0 would give 5, but the text must say 3.
TEST(ScannerRunSummaryTest, TheEndOfARunCountsOnlyStoredPages)
{
    // With nothing saved there is no page count in the text: a failed run shows the bare error,
    // and a run that did not fail distinguishes sheets that were all removed as blank (3 received,
    // 3 removed) from no sheets at all.
    const struct {
        int received, removed, saved;
        bool failed;
        const char* text;
        bool save;
    } rows[] = {
        // Two of five pages failed: three were saved, not five.
        {5, 0, 3, true, "扫描中断：卡纸。已保存已采集的 3 页", true},
        {5, 2, 3, false, "扫描完成，共 3 页，已自动保存，已删除 2 页空白页", true},
        {4, 0, 0, true, "卡纸", false},
        {3, 3, 0, false, "未检测到有效页面，请确认纸张和进纸状态后重试。", false},
        {0, 0, 0, false, "未检测到页面，请确认已放好纸张后重试。", false},
    };
    for (const auto& row : rows) {
        const ScannerRunSummary summary = scannerRunSummary(row.received, row.removed, row.saved, row.failed,
                                                            QStringLiteral("卡纸"), QString());
        // The table holds narrow UTF-8 literals, so they are decoded explicitly before the
        // comparison.
        EXPECT_EQ(summary.text, QString::fromUtf8(row.text));
        EXPECT_EQ(summary.save, row.save) << row.text;
        // A run that saved pages can still be an error: the first row wants both `save` and
        // `error`, so neither flag may be derived from the other.
        EXPECT_EQ(summary.error, row.failed) << row.text;
    }
}

// Pages are keyed by the pair of capture sequence and index within the capture. Adding the two
// numbers would not do: capture 4 index 1 and capture 5 index 0 both give 5, and one page would
// overwrite the other.
TEST(ScannerRunAuditTest, ACaptureOfSeveralPagesKeepsTheNextCapturesPage)
{
    // Capture 4 became two pages (a book spread); capture 5 followed.
    ScannerRunPages pages;
    // Each page gets its own dpi, so the checks below can tell by that number which page ended up
    // in which place of the audit.
    for (const auto& [sequence, index, dpi] : {std::tuple{4, 0, 300}, std::tuple{4, 1, 301}, std::tuple{5, 0, 302}}) {
        CaptureItem item;
        item.image = asset_test::patternImage(10, 10, dpi);
        item.dpi = dpi;
        pages.insert({sequence, index}, item);
    }
    ScannerRunFacts facts;
    facts.runId = QStringLiteral("run");
    // Two captures were received though three pages exist; the audit must list pages, not
    // captures.
    facts.received = 2;
    facts.failed = true;
    facts.lastError = QStringLiteral("卡纸");
    const ScannerRunAudit audit = buildScannerRunAudit(facts, pages);
    // This has to be an ASSERT, because the next lines index the list and would read past its end
    // if a page had been lost.
    ASSERT_EQ(audit.pages.size(), 3);
    EXPECT_EQ(audit.pages[1].dpi, 301);
    EXPECT_EQ(audit.pages[2].dpi, 302);
    EXPECT_EQ(audit.event.outcomeDetail, QStringLiteral("PARTIAL_CAPTURE"));
    EXPECT_EQ(audit.event.errorCode, QStringLiteral("SCANNER_ERROR"));
    // The same failed facts give a different outcome once no page survives: with pages the run is
    // a partial capture, without pages it is a failed scan.
    EXPECT_EQ(buildScannerRunAudit(facts, {}).event.outcomeDetail, QStringLiteral("SCAN_FAILED"));
}

// Covers three things in turn: the defaults written on a first load, the upgrade of older stored
// forms, and a save followed by a load. The configuration outlives the test, so the scanner group
// is reset at the start and again at the end.
TEST(ScannerCustomSettingsTest, StoredOptionsLoadAndOlderFormsAreUpgraded)
{
    AppConfig& config = AppConfig::instance();
    const auto key = [](const char* name) { return QStringLiteral("scannerCapture/") + QLatin1String(name); };
    config.resetGroups(AppConfig::ResetScope::ScannerCapture);
    // A fresh run: the upgrade marks the group and everything takes its default.
    EXPECT_EQ(loadScannerCustomSettings(config), doc::integration::ScannerCustomSettings());
    // Loading also writes: the version marker was absent after the reset and is 4 now. A later
    // load can tell from it that the stored rotation choice needs no upgrade.
    EXPECT_EQ(config.captureValue(key("processingVersion")).toInt(), 4);
    EXPECT_EQ(config.captureValue(key("custom/targetDpi")).toInt(), 0);
    EXPECT_TRUE(config.captureValue(key("custom/rotationEnabled")).toBool());

    // Each case lists the raw keys to store, a predicate on the loaded settings and a label for
    // the failure message. An old strength of 0 to 100 is shifted by 50 to centre on zero, so 100
    // becomes 50 and 0 becomes -50. An old sensitivity maps by step, 0 to -25 and 2 to 30. A
    // border strength of 11 or -1 is not clamped to the nearest end but falls back to 5.
    const struct {
        QList<std::pair<const char*, QVariant>> stored;
        std::function<bool(const doc::integration::ScannerCustomSettings&)> holds;
        const char* what;
    } cases[] = {
        {{{"processingVersion", 2}, {"custom/autoRotate", false}, {"custom/rotationEnabled", false}},
         [](const auto& s) { return !s.rotationEnabled; }, "a turned-off rotation stays off"},
        {{{"processingVersion", 2}, {"custom/rotationEnabled", false}},
         [](const auto& s) { return s.rotationEnabled; }, "plain automatic turning switches rotation on"},
        {{{"processingVersion", 5}, {"custom/rotationEnabled", false}, {"custom/targetDpi", 300}},
         [](const auto& s) { return !s.rotationEnabled && s.targetDpi == 300; }, "a current version is left alone"},
        {{{"custom/blankStrength", 100}}, [](const auto& s) { return s.blankStrengthAdjustment == 50; }, "old strength 100"},
        {{{"custom/blankStrength", 0}}, [](const auto& s) { return s.blankStrengthAdjustment == -50; }, "old strength 0"},
        {{{"custom/blankSensitivity", 0}}, [](const auto& s) { return s.blankStrengthAdjustment == -25; }, "sensitivity 0"},
        {{{"custom/blankSensitivity", 2}}, [](const auto& s) { return s.blankStrengthAdjustment == 30; }, "sensitivity 2"},
        {{{"custom/blankStrengthAdjustment", -80}, {"custom/blankStrength", 100}},
         [](const auto& s) { return s.blankStrengthAdjustment == -50; }, "adjustment wins and is clamped"},
        {{{"custom/removeBorderStrength", 11}}, [](const auto& s) { return s.removeBorderStrength == 5; }, "border 11"},
        {{{"custom/removeBorderStrength", -1}}, [](const auto& s) { return s.removeBorderStrength == 5; }, "border -1"},
        {{{"colorMode", QStringLiteral(" AUTO ")}}, [](const auto& s) { return s.colorMode == 0; }, "AUTO preset"},
        {{{"colorMode", QStringLiteral("sepia")}}, [](const auto& s) { return s.colorMode == 7; }, "unknown preset"},
    };
    for (const auto& c : cases) {
        // Every case starts from an empty group, since keys left by the previous case, above all
        // the version marker written by the load, would change which upgrade applies.
        config.resetGroups(AppConfig::ResetScope::ScannerCapture);
        for (const auto& [name, value] : c.stored) {
            config.setCaptureValue(key(name), value);
        }
        EXPECT_TRUE(c.holds(loadScannerCustomSettings(config))) << c.what;
    }

    // -80 lies below the allowed range on purpose. The value must come back as -50, so the
    // expectation is altered after saving; the other changed fields must survive the round trip as
    // they are.
    doc::integration::ScannerCustomSettings changed;
    changed.blankStrengthAdjustment = -80;
    changed.greenHead = true;
    changed.canvasColor = QColor(10, 20, 30);
    changed.colorMode = 4;
    saveScannerCustomSettings(config, changed);
    changed.blankStrengthAdjustment = -50;
    EXPECT_EQ(loadScannerCustomSettings(config), changed);
    config.resetGroups(AppConfig::ResetScope::ScannerCapture);
}

// Four sheets go in and three pages come out: 2 + 1 + 0 + 0. The banner, the queue, the audit and
// the stored session must agree on the three pages, while the audit's event still counts four
// physical sheets.
TEST_F(ScannerCapturePageTest, TheRunEndCountsAndAuditsOnlyTheStoredPages)
{
    QTemporaryDir sane;
    scanner_test::useSaneTestBackend(sane);
    ScannerCapturePage page(nullptr, repository);
    // Capture 0 became two pages; capture 1 one page; captures 2 and 3 failed.
    page.coordinator()->setJobProcessor(pagesPerSequence({2, 1, 0, 0}));
    ASSERT_TRUE(chooseSaneFlatbed(page));
    // The scan is started first so that the sheets emitted below belong to its run. The loop emits
    // them without returning to the event loop, which gives them sequences 0 to 2 and leaves 3 for
    // the scanner's own page.
    page.toggleScan();
    // Three sheets arrive before the scanner's own page.
    for (int i = 0; i < 3; ++i) {
        emit page.service()->scanPageReady(spooledPage());
    }
    // The wait is long because it covers a real scan by the test device as well as the processing
    // of all four sheets. The text can only settle once the run has ended.
    ASSERT_TRUE(spinUntil([&] { return page.statusText().startsWith(QStringLiteral("扫描中断")); }, 30000))
        << page.statusText().toStdString();
    EXPECT_EQ(page.statusText(), QStringLiteral("扫描中断：页面处理失败。已保存已采集的 3 页"));
    EXPECT_EQ(page.queueCount(), 3);
    const ScannerRunAudit& audit = page.lastRunAudit();
    ASSERT_EQ(audit.pages.size(), 3);
    EXPECT_EQ(audit.event.physicalPageCount, 4);
    EXPECT_EQ(audit.event.outcomeDetail, QStringLiteral("PARTIAL_CAPTURE"));
    const doc::app::CaptureSessionRepository::Session stored =
        repository->sessionSnapshot(page.currentSession().sessionId);
    ASSERT_EQ(stored.pages.size(), 3);
    // The audit and the session are compared by image path as sets, by sorting both lists; the
    // order within the audit is not what this test is about.
    QStringList audited;
    QStringList kept;
    for (int i = 0; i < 3; ++i) {
        audited.append(audit.pages[i].assetPath);
        kept.append(stored.pages[i].imageAsset.path);
    }
    audited.sort();
    kept.sort();
    EXPECT_EQ(audited, kept);
}

// The first sheet is delayed, so the second can finish before it. The stored order must follow the
// sequence given on arrival, not the order in which the workers finish.
TEST_F(ScannerCapturePageTest, PagesKeepTheirScanningOrderWhenProcessingFinishesOutOfOrder)
{
    ScannerCapturePage page(nullptr, repository);
    const auto quick = pagesPerSequence({});
    // The processor runs on a worker, so sleeping here holds up only the job for sequence 0 and
    // not the test's event loop. 300 ms is ample for the other job to overtake it.
    page.coordinator()->setJobProcessor([quick](quint64 id, const CaptureJobRequest& request, const auto& state,
                                                const auto& segmenter) {
        if (request.sequence == 0) {
            QThread::msleep(300);
        }
        return quick(id, request, state, segmenter);
    });
    // The spy is attached before the first sheet is emitted, otherwise an early finish would be
    // missed and the count would never reach two.
    QSignalSpy finished(page.coordinator(), &CaptureSessionCoordinator::jobFinished);
    emit page.service()->scanPageReady(spooledPage());
    emit page.service()->scanPageReady(spooledPage());
    ASSERT_TRUE(spinUntil([&] { return finished.size() == 2; }));
    const doc::app::CaptureSessionRepository::Session stored =
        repository->sessionSnapshot(page.currentSession().sessionId);
    ASSERT_EQ(stored.pages.size(), 2);
    EXPECT_EQ(stored.pages[0].summary.sequence, 0);
    EXPECT_EQ(stored.pages[1].summary.sequence, 1);
    EXPECT_TRUE(stored.pages[0].imageAsset.isValid());
}

// Freezing a session closes it to further pages, so a hand-over during a run has to be remembered
// and carried out later. The test hands the session over with a page still in processing and
// expects the freeze only after the run has ended, with that page stored.
TEST_F(ScannerCapturePageTest, AHandedOverSessionIsFrozenOnceTheRunIsOver)
{
    ScannerCapturePage page(nullptr, repository);
    page.coordinator()->setJobProcessor(pagesPerSequence({}));
    const QUuid id = page.currentSession().sessionId;
    emit page.service()->scanPageReady(spooledPage());
    // Handed over while the page is still in processing: it must still arrive.
    page.handleSessionHandedOver(id);
    // Read straight after the hand-over, before the event loop turns: a freeze at this point would
    // shut out the page that is still being processed.
    EXPECT_FALSE(repository->sessionSnapshot(id).frozen);
    // The run counts as over only when the service reports completion; until then more sheets
    // might follow, so the session has to stay open.
    emit page.service()->scanCompleted(QString());
    ASSERT_TRUE(spinUntil([&] { return repository->sessionSnapshot(id).frozen; }));
    const doc::app::CaptureSessionRepository::Session stored = repository->sessionSnapshot(id);
    ASSERT_EQ(stored.pages.size(), 1);
    EXPECT_TRUE(stored.pages[0].imageAsset.isValid());
}

TEST_F(ScannerCapturePageTest, ARefusedSheetIsNamedAndTheScanStops)
{
    ScannerCapturePage page(nullptr, repository);
    page.coordinator()->setJobProcessor(pagesPerSequence({}));
    emit page.service()->scanPageReady(spooledPage());
    // The queue can show a row while its page is still pending, so the row count alone proves
    // little. The session's revision must also have moved past 1 before the next sheet is sent.
    ASSERT_TRUE(spinUntil([&] { return page.queueCount() == 1 && page.currentSession().revision > 1; }));
    // The second sheet cannot be admitted: it is larger than the spool's room.
    QFile file(dir.filePath(QStringLiteral("huge.drs")));
    // An empty file is enough. It gives the descriptor a real path, while the refusal is brought
    // about by the size claimed below and not by the file's content.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ScannerPageDescriptor huge;
    huge.file = makeScannerPageFile(file.fileName(), nullptr);
    huge.size = QSize(40, 30);
    // Half of the largest 64-bit value is about 4.6e18 bytes, more than any spool has room for.
    // Halving it also leaves headroom, so adding the bytes already in use does not overflow into a
    // negative, seemingly small number.
    huge.byteCount = std::numeric_limits<qint64>::max() / 2;
    emit page.service()->scanPageReady(huge);
    // There is no waiting here: the signal is emitted on the page's own thread and the refusal
    // must have taken effect when the emit returns. The refused sheet leaves no row behind.
    EXPECT_EQ(page.queueCount(), 1);
    // The message counts sheets from 1, so after one accepted sheet the refused one is number 2.
    // The user is also told from which sheet to feed again.
    EXPECT_TRUE(page.statusText().startsWith(QStringLiteral("第 2 页未能处理"))) << page.statusText().toStdString();
    EXPECT_TRUE(page.statusText().contains(QStringLiteral("从第 2 页起重新放入")));
}

// One row of a capture that became two pages is opened and deleted on
// its own: the other page of that capture stays, in the list and stored.
TEST_F(ScannerCapturePageTest, OnePageOfTheQueueOpensInTheEditorOrGoesAlone)
{
    ScannerCapturePage page(nullptr, repository);
    // The first capture gives rows 0 and 1 and the second gives row 2. Deleting row 1 therefore
    // separates two pages that share a sequence, which a deletion by sequence alone would get
    // wrong.
    page.coordinator()->setJobProcessor(pagesPerSequence({2, 1}));
    emit page.service()->scanPageReady(spooledPage());
    emit page.service()->scanPageReady(spooledPage());
    const auto stored = [&] { return repository->sessionSnapshot(page.currentSession().sessionId).pages; };
    // Waiting for three rows is not enough, because a pending row has no finished page to open or
    // delete yet.
    ASSERT_TRUE(spinUntil([&] {
        const QList<CaptureItem> items = page.queue()->items();
        return items.size() == 3 && std::none_of(items.cbegin(), items.cend(), [](const CaptureItem& item) {
                   return item.pending;
               });
    }));
    // A copy taken now is the reference for the later checks, since the queue's rows move up after
    // the deletion.
    const QList<CaptureItem> before = page.queue()->items();

    QSignalSpy opened(&page, &ScannerCapturePage::openCapturedSessionRequested);
    // Row 1 is the second page of the first capture. The signal carries the session token first
    // and the page's id second, which lets the editor open at that page.
    page.openPageInEditor(1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).at(1).toUuid(), before.at(1).pageId);
    EXPECT_EQ(opened.at(0).at(0).value<doc::app::CaptureSessionToken>().sessionId, page.currentSession().sessionId);
    // The rows are 0 to 2, so 3 is one past the end. The request is ignored and the signal count
    // stays at 1.
    page.openPageInEditor(3);
    EXPECT_EQ(opened.size(), 1);

    QSignalSpy updated(&page, &ScannerCapturePage::captureSessionUpdated);
    // The removal works on the view's current row, so the row has to be selected first.
    page.queue()->listView()->setCurrentIndex(page.queue()->listView()->model()->index(1, 0));
    page.queue()->removeCurrent();
    ASSERT_EQ(page.queueCount(), 2);
    EXPECT_FALSE(updated.isEmpty());
    const auto pages = stored();
    ASSERT_EQ(pages.size(), 2);
    // The remaining pages are the old rows 0 and 2, in that order. Both the repository and the
    // queue are checked, since a row removed from just one of them would reappear or leave an
    // orphaned page.
    EXPECT_EQ(pages.at(0).summary.pageId, before.at(0).pageId);
    EXPECT_EQ(pages.at(1).summary.pageId, before.at(2).pageId);
    EXPECT_EQ(page.queue()->itemAt(0).pageId, before.at(0).pageId);

    // A page left out of saving is not opened on its own.
    ASSERT_TRUE(page.queue()->markSequenceTerminal(1, QStringLiteral("本页处理失败"), QString(), {}));
    // After the deletion row 1 holds the page of sequence 1, the one just marked as failed.
    // Opening it must change only the banner, so `opened` keeps its count of 1.
    page.openPageInEditor(1);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(page.statusText(), QStringLiteral("当前页未参与保存，暂时不能打开编辑。"));
}

// The banner is decided in steps: a device that is still being probed or cannot be used determines
// the text by its availability, whatever was read of its capabilities. Only for an available
// device do the capability state and then the colour preset matter.
TEST(ScannerReadinessTest, TheBannerFollowsTheDevicesState)
{
    struct Case {
        int availability;
        int capabilityState;
        bool presetHonoured;
        const char* text;
        bool error;
    };
    // A preset that is not honoured is mentioned only once capabilities are known: with nothing
    // read the banner just says ready, with an incomplete read it names the fallback. A read still
    // under way is no error, because scanning is already possible.
    const Case cases[] = {
        {ScannerAvailabilityProbing, ScannerCapabilityRead, true, "正在检测所选扫描仪的能力…", false},
        {ScannerAvailabilityAvailable, ScannerCapabilityNotRead, false, "扫描仪已就绪", false},
        {ScannerAvailabilityAvailable, ScannerCapabilityReading, true, "正在读取当前扫描仪的可选参数；仍可直接开始扫描。", false},
        {ScannerAvailabilityAvailable, ScannerCapabilityFailed, true, "无法读取当前扫描仪的能力，请刷新设备后重试。", true},
        {ScannerAvailabilityAvailable, ScannerCapabilityRead, true, "扫描仪已就绪", false},
        {ScannerAvailabilityAvailable, ScannerCapabilityIncomplete, false,
         "扫描仪已就绪；当前设备不支持所选彩色预设，已临时使用自动优化。", false},
        {ScannerAvailabilityOffline, ScannerCapabilityRead, true, "所选扫描仪处于离线状态，请检查电源和连接。", true},
        {ScannerAvailabilityBusy, ScannerCapabilityRead, true, "所选扫描仪正被其它程序占用，请稍后重试。", true},
        {ScannerAvailabilityUnavailable, ScannerCapabilityRead, true, "所选扫描仪当前不可用，请刷新或检查驱动。", true},
    };
    for (const Case& c : cases) {
        const ScannerReadiness readiness = scannerReadiness(c.availability, c.capabilityState, c.presetHonoured);
        EXPECT_EQ(readiness.text, QString::fromUtf8(c.text)) << c.availability << " " << c.capabilityState;
        EXPECT_EQ(readiness.error, c.error) << c.availability << " " << c.capabilityState;
    }
}

// A preset that needs colour is replaced by 8 only if the device listed its modes and none of them
// is colour. A preset that does not need colour is kept on any device, as with 3 on a grey one and
// 7 on a line-art one.
TEST(ScannerColorPresetTest, APresetNeedingColourFallsBackOnlyWithoutColourScans)
{
    struct Case {
        int chosen;
        bool requiresColor;
        QStringList modes;
        int effective;
    };
    const Case cases[] = {
        {0, true, {}, 0},                                                 // modes unknown: colour assumed
        {0, true, {QStringLiteral("color"), QStringLiteral("Gray")}, 0},  // any spelling of colour
        {0, true, {QStringLiteral("Gray"), QStringLiteral("Lineart")}, 8},
        {6, true, {QStringLiteral("Lineart")}, 8},
        {3, false, {QStringLiteral("Gray")}, 3},
        {7, false, {QStringLiteral("Lineart")}, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(effectiveScannerColorPreset(c.chosen, c.requiresColor, c.modes), c.effective)
            << c.chosen << " " << c.modes.join(u',').toStdString();
    }
}

// A fresh page offers the device of the last scan; a grey-only device
// applies automatic optimisation in place of a colour preset and keeps the
// user's choice for the next colour device.
TEST_F(ScannerCapturePageTest, TheLastDeviceIsOfferedAndAGreyDeviceScansWithAutomaticOptimisation)
{
    AppConfig& config = AppConfig::instance();
    config.resetGroups(AppConfig::ResetScope::ScannerCapture);
    // The configuration remembers the bare device id, while the entries of the list are keyed with
    // the backend in front, as in `sane:grey`.
    config.setCaptureValue(QStringLiteral("scannerCapture/deviceId"), QStringLiteral("grey"));
    ScannerCapturePage page(nullptr, repository);
    QList<CaptureJobRequest> requests;
    const auto process = pagesPerSequence({});
    page.coordinator()->setJobProcessor([&requests, process](quint64 id, const CaptureJobRequest& request,
                                                             const auto& state, const auto& segmenter) {
        // The processor is called on a worker thread. Posting the append to the application object
        // runs it on the test's thread, so the list needs no lock, but it is filled only while the
        // event loop spins.
        QMetaObject::invokeMethod(qApp, [&requests, request] { requests.append(request); });
        return process(id, request, state, segmenter);
    });
    const QList<QAbstractButton*> presets = page.findChild<QWidget*>(QStringLiteral("ScannerColorOptimizationBox"))
                                                ->findChildren<QAbstractButton*>();
    // The buttons are picked by position below, so a preset added or removed must stop the test
    // here instead of shifting the meaning of those indexes.
    ASSERT_EQ(presets.size(), 9);
    presets[2]->click(); // 彩色增强
    const auto device = [](const char* id, QStringList modes) {
        ScannerDevice d;
        d.backend = QStringLiteral("sane");
        d.id = QString::fromLatin1(id);
        d.key = QStringLiteral("sane:") + d.id;
        d.name = d.id;
        d.capabilityState = ScannerCapabilityRead;
        d.capabilities.colorModes = modes;
        d.capabilities.sources = {QStringLiteral("flatbed")};
        d.capabilities.dpiValues = {300};
        d.capabilities.probed = true;
        return d;
    };
    // The colour device comes first in the list, so choosing the grey one can only be due to the
    // remembered id.
    emit page.service()->devicesUpdated({device("colour", {QStringLiteral("Color"), QStringLiteral("Gray")}),
                                         device("grey", {QStringLiteral("Gray"), QStringLiteral("Lineart")})});
    auto* devices = page.findChild<QComboBox*>(QStringLiteral("scannerDeviceCombo"));
    EXPECT_EQ(devices->currentData(kDeviceKeyRole).toString(), QStringLiteral("sane:grey"));
    EXPECT_EQ(page.statusText(), QStringLiteral("扫描仪已就绪；当前设备不支持所选彩色预设，已临时使用自动优化。"));
    // What is shown and what is stored now differ on purpose: the colour preset is disabled and
    // the automatic one checked, yet the configuration still says `enhance`. Storing the fallback
    // would lose the user's choice for the next colour device.
    EXPECT_FALSE(presets[2]->isEnabled());
    EXPECT_TRUE(presets[0]->isChecked());
    EXPECT_EQ(config.captureValue(QStringLiteral("scannerCapture/colorMode")).toString(), QStringLiteral("enhance"));
    emit page.service()->scanPageReady(spooledPage());
    ASSERT_TRUE(spinUntil([&] { return requests.size() == 1; }));
    // A button's position is not the mode number sent with the job: the fallback shown on button 0
    // goes out as 8, and button 2 goes out as 1 further down.
    EXPECT_EQ(requests[0].colorMode, 8);

    // Changing the device alone must bring the chosen preset back, without another click on it.
    devices->setCurrentIndex(devices->findData(QStringLiteral("sane:colour"), kDeviceKeyRole));
    EXPECT_EQ(page.statusText(), QStringLiteral("扫描仪已就绪"));
    EXPECT_TRUE(presets[2]->isEnabled());
    EXPECT_TRUE(presets[2]->isChecked());
    emit page.service()->scanPageReady(spooledPage());
    ASSERT_TRUE(spinUntil([&] { return requests.size() == 2; }));
    EXPECT_EQ(requests[1].colorMode, 1);
}

TEST_F(ScannerCapturePageTest, SanesTestDeviceScansIntoTheQueueAndTheSessionGoesToTheEditor)
{
    QTemporaryDir sane;
    scanner_test::useSaneTestBackend(sane);
    ScannerCapturePage page(nullptr, repository);
    QSignalSpy updated(&page, &ScannerCapturePage::captureSessionUpdated);
    QSignalSpy opened(&page, &ScannerCapturePage::openCapturedSessionRequested);
    ASSERT_TRUE(chooseSaneFlatbed(page));
    page.toggleScan();
    ASSERT_TRUE(spinUntil([&] { return page.statusText().startsWith(QStringLiteral("扫描完成")); }, 30000))
        << page.statusText().toStdString();
    EXPECT_EQ(page.queueCount(), 1);
    EXPECT_FALSE(updated.isEmpty());
    // Scanning remembers the device, by its bare id without the `sane:` prefix, which is the form
    // a fresh page looks for.
    EXPECT_EQ(AppConfig::instance().captureValue(QStringLiteral("scannerCapture/deviceId")).toString(),
              QStringLiteral("test:0"));
    const doc::app::CaptureSessionRepository::Session stored =
        repository->sessionSnapshot(page.currentSession().sessionId);
    ASSERT_EQ(stored.pages.size(), 1);
    EXPECT_EQ(stored.pages[0].summary.dpi, 200);

    // The run was saved as the template names it, into the chosen folder.
    ASSERT_TRUE(spinUntil([&] { return !page.outputBar()->sessionOutputFiles().isEmpty(); }, 20000));
    const QString file = page.outputBar()->sessionOutputFiles().first();
    EXPECT_TRUE(file.startsWith(dir.filePath(QStringLiteral("out")))) << file.toStdString();
    EXPECT_TRUE(file.endsWith(QStringLiteral("/page-001.jpg"))) << file.toStdString();
    EXPECT_TRUE(QFileInfo(file).dir().dirName().startsWith(QStringLiteral("采集件-")));
    // The written file is decoded and compared with the stored page, so an empty or wrongly scaled
    // image would be noticed and not just a missing one.
    EXPECT_EQ(QImage(file).size(), stored.pages[0].summary.size);

    page.openSessionInEditor();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].value<doc::app::CaptureSessionToken>().sessionId, stored.sessionId);
}

// Walks through finishing one document and starting the next: a scan, a request made while its
// save is writing, the confirmation, and a second scan. The first document must remain untouched
// in the repository and on disk.
TEST_F(ScannerCapturePageTest, FinishAndNewWaitsForTheSaveThenStartsAFreshSession)
{
    QWidget window;
    // The window owns the page, so it is not deleted here. A real, shown window is needed because
    // the confirmation appears as an overlay within it.
    auto* page = new ScannerCapturePage(&window, repository);
    window.resize(1200, 800);
    window.show();
    page->coordinator()->setJobProcessor(pagesPerSequence({}));
    const QUuid first = page->currentSession().sessionId;
    QSignalSpy started(page->coordinator(), &CaptureSessionCoordinator::saveStarted);
    scanPages(*page, 2);
    // The save may begin before the page has taken in the last processed
    // page; until then the run is still going and the page ignores the ask.
    const auto* scanButton = page->findChild<QPushButton*>(QStringLiteral("ScannerPrimaryAction"));
    ASSERT_TRUE(spinUntil([&] { return !started.isEmpty() && scanButton->text() == QStringLiteral("开始扫描"); }))
        << page->statusText().toStdString();
    // Asked while the run's save is still writing: the page waits for it.
    QStringList seen;
    // The answer is arranged before the request, because the confirmation may open inside that
    // call. `seen` collects the texts shown, so the test can later prove that the user was really
    // asked.
    shell_test::answerOverlayLater(&window, QStringLiteral("next"), &seen);
    page->startNewOutputFile();
    // Under load the save may end, and the fresh session begin, before the
    // call returns; only a page still on the first session is waiting.
    if (page->currentSession().sessionId == first) {
        EXPECT_EQ(page->statusText(), QStringLiteral("已接收完成操作，正在等待当前采集件保存。"));
        EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("scannerFinishNewButton"))->text(),
                  QStringLiteral("保存后确认…"));
    }
    ASSERT_TRUE(spinUntil([&] { return page->currentSession().sessionId != first; }, 20000))
        << page->statusText().toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("采集文件已保存")));
    EXPECT_EQ(page->statusText(), QStringLiteral("已保留上一份文件，继续扫描会生成新的输出文件。"));
    EXPECT_EQ(page->queueCount(), 0);
    // The bar lists only the current session's files, so it is empty although the first document's
    // files are still on disk.
    EXPECT_TRUE(page->outputBar()->sessionOutputFiles().isEmpty());
    // The finished document stays: its session is frozen and its files are on disk.
    const doc::app::CaptureSessionRepository::Session previous = repository->sessionSnapshot(first);
    EXPECT_TRUE(previous.frozen);
    EXPECT_EQ(previous.pages.size(), 2);
    const QDir folder(dir.filePath(QStringLiteral("out")));
    // Each document gets a folder of its own, so one folder means that both pages went into the
    // same document.
    const QStringList documents = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(QDir(folder.filePath(documents.first())).entryList(QDir::Files),
              (QStringList{QStringLiteral("page-001.jpg"), QStringLiteral("page-002.jpg")}));

    // The next scan goes into the new session and a document of its own.
    scanPages(*page, 1);
    ASSERT_TRUE(spinUntil([&] { return !page->outputBar()->sessionOutputFiles().isEmpty(); }, 20000));
    EXPECT_EQ(repository->sessionSnapshot(page->currentSession().sessionId).pages.size(), 1);
    // The second document must be a new folder beside the first, not further pages added to the
    // old one.
    EXPECT_EQ(folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
}

TEST_F(ScannerCapturePageTest, AFailedSaveKeepsTheQueueAndTheSession)
{
    // The chosen folder lies under a plain file, so it can never be made.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The setting is made before the page is created, so the page works with the unusable folder
    // from the beginning.
    AppConfig::instance().setCaptureValue(QStringLiteral("captureOutput/dir"), dir.filePath(QStringLiteral("blocker/out")));
    ScannerCapturePage page(nullptr, repository);
    page.coordinator()->setJobProcessor(pagesPerSequence({}));
    const QUuid id = page.currentSession().sessionId;
    scanPages(page, 2);
    ASSERT_TRUE(spinUntil([&] { return page.statusText().startsWith(QStringLiteral("保存失败：")); }, 20000))
        << page.statusText().toStdString();
    // Once the run is over, finishing refuses: nothing was saved.
    EXPECT_TRUE(spinUntil([&] {
        page.startNewOutputFile();
        return page.statusText() == QStringLiteral("当前采集尚未成功保存，请先检查保存位置。");
    }));
    // The session must stay open as well as present: a frozen one would take no further pages, and
    // the user still has to be able to correct the folder and save.
    EXPECT_EQ(page.currentSession().sessionId, id);
    EXPECT_EQ(page.queueCount(), 2);
    EXPECT_EQ(repository->sessionSnapshot(id).pages.size(), 2);
    EXPECT_FALSE(repository->sessionSnapshot(id).frozen);
}

// Once the processing dialog shows under `root`, lets `edit` change it and
// presses `button` ("AppSettingsPrimary" saves, "AppSettingsSecondary" cancels).
void answerProcessingDialogLater(QWidget* root, std::function<void(ScannerCustomSettingsDialog&)> edit,
                                 const QString& button)
{
    // The timer is a child of `root`, and `root` is also the connection's context, so the polling
    // ends with the window even if the dialog never appears.
    auto* timer = new QTimer(root);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, root, [timer, root, edit, button] {
        // The dialog does not exist yet when the timer is started, so it is looked up anew on each
        // tick, every 10 ms, and ignored until it is visible.
        auto* dialog = root->findChild<ScannerCustomSettingsDialog*>();
        if (!dialog || !dialog->isVisible()) {
            return;
        }
        // The timer is stopped before anything is changed or clicked: closing the dialog can run
        // further events, and another tick would then press the button twice. It is deleted later
        // because it is still delivering its own signal.
        timer->stop();
        timer->deleteLater();
        edit(*dialog);
        dialog->findChild<QPushButton*>(button)->click();
    });
    timer->start();
}

TEST_F(ScannerCapturePageTest, ProcessingChoicesAreStoredAndReachTheNextPage)
{
    AppConfig& config = AppConfig::instance();
    config.resetGroups(AppConfig::ResetScope::ScannerCapture);
    // Reads the configuration itself and not the page's copy, so a choice that reached only the
    // page is noticed.
    const auto stored = [&config](const char* key) { return config.captureValue(QStringLiteral("scannerCapture/") + QLatin1String(key)); };
    QWidget window;
    auto* page = new ScannerCapturePage(&window, repository);
    window.resize(1200, 800);
    window.show();
    QList<CaptureJobRequest> requests;
    const auto process = pagesPerSequence({});
    page->coordinator()->setJobProcessor([&requests, process](quint64 id, const CaptureJobRequest& request,
                                                              const auto& state, const auto& segmenter) {
        QMetaObject::invokeMethod(qApp, [&requests, request] { requests.append(request); });
        return process(id, request, state, segmenter);
    });
    const auto toggle = [page](int kind) {
        return page->findChild<QCheckBox*>(QStringLiteral("scannerProcessingToggle%1").arg(kind));
    };
    ASSERT_TRUE(toggle(2)->isChecked());
    toggle(2)->click();
    const QList<QAbstractButton*> presets = page->findChild<QWidget*>(QStringLiteral("ScannerColorOptimizationBox"))
                                                ->findChildren<QAbstractButton*>();
    ASSERT_EQ(presets.size(), 9);
    presets[3]->click(); // 黑白模式
    EXPECT_FALSE(stored("custom/deleteBlank").toBool());
    EXPECT_EQ(stored("colorMode").toString(), QStringLiteral("bw"));

    emit page->service()->scanPageReady(spooledPage());
    ASSERT_TRUE(spinUntil([&] { return requests.size() == 1; }));
    // The switch reaches the job in two places, the processing options and the user's custom
    // settings. Both are checked, since either could fall behind the other.
    EXPECT_FALSE(requests[0].postProcess.detectBlank);
    EXPECT_FALSE(requests[0].custom.deleteBlank);
    EXPECT_EQ(requests[0].colorMode, 2);

    // A green head chosen in the settings shows the switch on; off clears
    // both colours and on again starts from red.
    answerProcessingDialogLater(&window, [](ScannerCustomSettingsDialog& dialog) {
        dialog.findChild<QComboBox*>(QStringLiteral("scannerHeadColor"))->setCurrentIndex(1);
    }, QStringLiteral("AppSettingsPrimary"));
    // The checks follow directly, so the dialog must have been answered by the time this call
    // returns; that is why the answer is set up before it.
    page->openCustomSettingsDialog(4);
    EXPECT_TRUE(toggle(4)->isChecked());
    EXPECT_TRUE(stored("custom/greenHead").toBool());
    // The switch covers both head colours as one: off clears whichever was set, and on cannot know
    // that green had been chosen before, so it begins with red.
    toggle(4)->click();
    EXPECT_FALSE(page->processing().greenHead || page->processing().redHead);
    toggle(4)->click();
    EXPECT_TRUE(page->processing().redHead);
    EXPECT_FALSE(page->processing().greenHead);

    // A cancelled dialog changes nothing.
    const doc::integration::ScannerCustomSettings before = page->processing();
    // Red is set at this point and the dialog picks green again, so a cancel that let the edit
    // through would show as a difference.
    answerProcessingDialogLater(&window, [](ScannerCustomSettingsDialog& dialog) {
        dialog.findChild<QComboBox*>(QStringLiteral("scannerHeadColor"))->setCurrentIndex(1);
    }, QStringLiteral("AppSettingsSecondary"));
    page->openCustomSettingsDialog(4);
    EXPECT_EQ(page->processing(), before);

    // Declining the confirmation keeps everything; confirming restores.
    const doc::integration::ScannerCustomSettings chosen = page->processing();
    // Resetting asks first. The cancelled round comes before the confirmed one, because afterwards
    // there would be no changed settings left to keep.
    shell_test::answerOverlayLater(&window, QStringLiteral("cancel"));
    page->findChild<QPushButton*>(QStringLiteral("ScannerResetSettings"))->click();
    EXPECT_EQ(page->processing(), chosen);
    EXPECT_EQ(stored("colorMode").toString(), QStringLiteral("bw"));
    shell_test::answerOverlayLater(&window, QStringLiteral("restore"));
    page->findChild<QPushButton*>(QStringLiteral("ScannerResetSettings"))->click();
    // The restore has to reach the page's settings, its switches and buttons, and the
    // configuration; the checks below take these in turn.
    EXPECT_EQ(page->processing(), doc::integration::ScannerCustomSettings());
    EXPECT_TRUE(toggle(2)->isChecked());
    EXPECT_FALSE(toggle(4)->isChecked());
    EXPECT_TRUE(presets[0]->isChecked());
    EXPECT_TRUE(stored("custom/deleteBlank").toBool());
    EXPECT_EQ(stored("colorMode").toString(), QStringLiteral("auto_optimize"));
    EXPECT_EQ(stored("dpi").toInt(), 300);
    EXPECT_EQ(page->statusText(), QStringLiteral("已恢复默认设置。"));
    config.resetGroups(AppConfig::ResetScope::ScannerCapture);
}

// Clearing happens in two steps: the page asks through a signal carrying the session's token, and
// the window later answers with that token. Between the two the clear is pending, and only the
// matching token completes it.
TEST_F(ScannerCapturePageTest, ClearingStartsAnEmptySessionAndDeletesTheSavedFiles)
{
    ScannerCapturePage page(nullptr, repository);
    page.coordinator()->setJobProcessor(pagesPerSequence({}));
    QSignalSpy requested(&page, &ScannerCapturePage::clearCaptureSessionRequested);
    const QUuid old = page.currentSession().sessionId;
    QSignalSpy started(page.coordinator(), &CaptureSessionCoordinator::saveStarted);
    scanPages(page, 2);
    ASSERT_TRUE(spinUntil([&] { return !started.isEmpty(); }));
    // While the run's save writes, the page refuses to ask.
    if (page.coordinator()->outputFiles().isEmpty()) {
        page.requestClearSession();
        EXPECT_TRUE(requested.isEmpty());
        EXPECT_EQ(page.statusText(), QStringLiteral("仍有扫描、处理或保存任务，请完成后再清空。"));
    }
    // Asked again once the saves are done, the window is asked to confirm.
    ASSERT_TRUE(spinUntil([&] {
        // The request is repeated until the page accepts it. The wait ends as soon as the signal
        // has been emitted once, so no second request is made.
        page.requestClearSession();
        return requested.size() == 1;
    }, 20000));
    // The names are copied before clearing, because the bar starts afresh with the new session and
    // the files could not be checked afterwards.
    const QStringList files = page.outputBar()->sessionOutputFiles();
    ASSERT_FALSE(files.isEmpty());
    EXPECT_TRUE(page.isClearPending());

    QString error;
    // A token for another session is turned away with a reason. The pending request is not used up
    // by it: the correct token still succeeds right after.
    EXPECT_FALSE(page.clearCaptureSession({QUuid::createUuid(), 1}, &error));
    EXPECT_EQ(error, QStringLiteral("待清空的采集会话已经变化"));
    ASSERT_TRUE(page.clearCaptureSession(requested[0][0].value<doc::app::CaptureSessionToken>(), &error))
        << error.toStdString();
    EXPECT_EQ(page.statusText(), QStringLiteral("已清空当前采集，可以开始新文档。"));
    const QUuid fresh = page.currentSession().sessionId;
    EXPECT_NE(fresh, old);
    // An unknown session yields a snapshot with a null id, which here shows that the old session
    // is really gone and not merely emptied.
    EXPECT_TRUE(repository->sessionSnapshot(old).sessionId.isNull());
    EXPECT_EQ(page.queueCount(), 0);
    EXPECT_FALSE(page.isClearPending());
    for (const QString& file : files) {
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    }
    // The window's late answer for the old session changes nothing.
    page.handleSessionCleared(old);
    EXPECT_EQ(page.currentSession().sessionId, fresh);
}

} // namespace


// Which device the list offers, how each entry reads, and the banner when
// there is none.
TEST_F(ScannerCapturePageTest, TheDeviceListPicksTheDeviceAndSaysWhenThereIsNone)
{
    AppConfig& config = AppConfig::instance();
    config.resetGroups(AppConfig::ResetScope::ScannerCapture);
    ScannerCapturePage page(nullptr, repository);
    auto* list = page.findChild<QComboBox*>(QStringLiteral("scannerDeviceCombo"));
    auto* scan = page.findChild<QPushButton*>(QStringLiteral("ScannerPrimaryAction"));

    emit page.service()->devicesUpdated({});
    // The single entry is a text that says no scanner was found. List and scan button are both
    // disabled, so it cannot be used as a device.
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->itemText(0), QStringLiteral("未发现扫描仪"));
    EXPECT_FALSE(list->isEnabled());
    EXPECT_FALSE(scan->isEnabled());
    EXPECT_EQ(page.statusText(), QStringLiteral("没有找到扫描仪。请确认设备已开机并连接电脑。"));

    struct Case {
        QList<ScannerDevice> devices;
        const char* remembered;
        const char* picked;
        const char* why;
    };
    // The order of preference is the remembered device, then the first one that is ready, then
    // simply the first entry. In the last case `a` is offline and `b` busy, so `a` is shown and
    // the banner can explain its state.
    const Case cases[] = {
        {{listedDevice("a", ScannerAvailabilityOffline), listedDevice("b")}, "", "sane:b", "first ready device"},
        {{listedDevice("a"), listedDevice("b")}, "b", "sane:b", "remembered id beats the first ready"},
        {{listedDevice("a", ScannerAvailabilityOffline), listedDevice("b", ScannerAvailabilityBusy)}, "", "sane:a",
         "nothing ready: the first entry"},
    };
    for (const Case& c : cases) {
        // A new page is made for each case, since a page that already has a selection keeps it and
        // would hide the rule being tested.
        ScannerCapturePage fresh(nullptr, repository);
        config.setCaptureValue(QStringLiteral("scannerCapture/deviceId"), QString::fromLatin1(c.remembered));
        emit fresh.service()->devicesUpdated(c.devices);
        auto* devices = fresh.findChild<QComboBox*>(QStringLiteral("scannerDeviceCombo"));
        EXPECT_EQ(devices->currentData(kDeviceKeyRole).toString(), QString::fromLatin1(c.picked)) << c.why;
        EXPECT_TRUE(devices->isEnabled()) << c.why;
    }

    // The entry shows the device's state; the user's choice survives a
    // new list that offers another ready device first.
    emit page.service()->devicesUpdated({listedDevice("a", ScannerAvailabilityOffline), listedDevice("b")});
    EXPECT_EQ(list->itemText(0), QStringLiteral("Scanner a（离线）"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("Scanner b"));
    // Picking an offline device is allowed. Its state is explained and the scan button disabled,
    // instead of the page moving to a device the user did not choose.
    list->setCurrentIndex(0);
    EXPECT_EQ(page.statusText(), QStringLiteral("所选扫描仪处于离线状态，请检查电源和连接。"));
    EXPECT_FALSE(scan->isEnabled());
    // The list is rebuilt with `a` moved from row 0 to row 1 and the ready `c` placed first. The
    // selection must follow the device's key and not its row or its readiness.
    emit page.service()->devicesUpdated({listedDevice("c"), listedDevice("a", ScannerAvailabilityOffline)});
    EXPECT_EQ(list->currentData(kDeviceKeyRole).toString(), QStringLiteral("sane:a"));

    // Two scanners of one model are told apart.
    ScannerDevice twin = listedDevice("d");
    // Two entries now share a name, so both show their id in brackets. Earlier, with distinct
    // names, no id was added.
    twin.name = QStringLiteral("Scanner a");
    emit page.service()->devicesUpdated({listedDevice("a"), twin});
    EXPECT_EQ(list->itemText(0), QStringLiteral("Scanner a (a)"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("Scanner a (d)"));
    config.resetGroups(AppConfig::ResetScope::ScannerCapture);
}

TEST(ScannerScanChoicesTest, TheOptionsFollowWhatTheDeviceReported)
{
    // An option is a pair of label and value. Only the values are compared here, because the
    // labels are display text.
    const auto values = [](const QList<ScanSettingOption>& options) {
        QStringList out;
        for (const auto& option : options) {
            out.append(option.second);
        }
        return out;
    };
    const auto caps = [](QStringList modes, QList<int> dpis, QStringList sources = {}) {
        ScannerCapabilities c;
        c.colorModes = modes;
        c.dpiValues = dpis;
        c.sources = sources;
        c.probed = true;
        return c;
    };
    struct Case {
        int availability;
        int state;
        ScannerCapabilities capabilities;
        QStringList modes;
        QStringList sources;
        QList<int> resolutions;
        bool usable;
        bool note;
    };
    const QStringList allSources{QStringLiteral("auto"), QStringLiteral("flatbed"), QStringLiteral("adf_front"),
                                 QStringLiteral("adf_back"), QStringLiteral("adf_duplex")};
    const QStringList allModes{QStringLiteral("Color"), QStringLiteral("Gray"), QStringLiteral("Lineart")};
    // Unusable data is left out: the repeated 300 appears once, and a list of 0 and -5 counts as
    // no list, which gives 200, 300 and 600. `RGB` becomes the value `Color`, and a device
    // reporting only duplex also offers the front side. The last row differs by availability
    // alone, and that is enough to make the options unchangeable.
    const Case cases[] = {
        // Nothing read yet: every mode and source, the usual resolutions.
        {1, 0, {}, allModes, allSources, {200, 300, 600}, true, false},
        {1, 2, caps({QStringLiteral("gray")}, {75, 150, 300, 300, 2400}, {QStringLiteral("flatbed")}),
         {QStringLiteral("gray")}, {QStringLiteral("flatbed")}, {75, 150, 300, 2400}, true, false},
        {1, 2, caps({QStringLiteral("RGB")}, {75, 150}, {QStringLiteral("adf_duplex")}), {QStringLiteral("Color")},
         {QStringLiteral("adf_front"), QStringLiteral("adf_duplex")}, {75, 150}, true, false},
        {1, 2, caps({}, {0, -5}, {}), allModes, {}, {200, 300, 600}, true, false},
        // Read incompletely: all sources offered, nothing changeable, the note shown.
        {1, 3, caps({}, {}, {QStringLiteral("flatbed")}), allModes, allSources, {200, 300, 600}, false, true},
        {1, 4, {}, allModes, {}, {200, 300, 600}, false, false},
        {2, 2, caps({}, {300}, {QStringLiteral("flatbed")}), allModes, {QStringLiteral("flatbed")}, {300}, false, false},
    };
    for (const Case& c : cases) {
        const ScannerScanChoices choices = scannerScanChoices(c.availability, c.state, c.capabilities);
        const std::string what = std::to_string(c.availability) + "/" + std::to_string(c.state);
        EXPECT_EQ(values(choices.modes), c.modes) << what;
        // For state 4 the offered sources are not part of what this test fixes, so the empty list
        // in that row is no expectation.
        if (c.state != 4) {
            EXPECT_EQ(values(choices.sources), c.sources) << what;
        }
        EXPECT_EQ(choices.resolutions, c.resolutions) << what;
        EXPECT_EQ(choices.usable, c.usable) << what;
        EXPECT_EQ(choices.incompleteNote, c.note) << what;
    }
}

// The settings panel takes the width the workspace can spare; a short
// window tightens the spacing; the option cells re-flow and name feeder
// sources in full.
TEST_F(ScannerCapturePageTest, ThePanelsFollowTheWindowSize)
{
    // Inside a window the page may be narrower than its own minimum.
    QWidget host;
    host.resize(1700, 1000);
    auto* inner = new ScannerCapturePage(&host, repository);
    ScannerCapturePage& page = *inner;
    // Qt delays resize events for hidden widgets. With the host shown, each resize below reaches
    // the page at once and the widths can be read directly after it.
    host.show();
    auto* left = page.findChild<QWidget*>(QStringLiteral("ScannerLeftPanel"));
    auto* right = page.findChild<QWidget*>(QStringLiteral("ScannerResultPanel"));
    auto* header = page.findChild<QWidget*>(QStringLiteral("ScannerFixedHeader"));
    // The panel gets the page's width less 568, held between 320 and 450: 889 gives 321, 1017
    // gives 449, while 887 would give 319 and stays at 320. The margin depends on the height alone
    // and changes between 719 and 720. The cases sit on both sides of these limits.
    const struct {
        int width;
        int height;
        int panel;
        int margin;
    } cases[] = {{887, 800, 320, 14}, {888, 800, 320, 14}, {889, 800, 321, 14}, {900, 719, 332, 8},
                 {1017, 720, 449, 14}, {1018, 900, 450, 14}, {1600, 900, 450, 14}};
    for (const auto& c : cases) {
        page.resize(c.width, c.height);
        // Equal minimum and maximum widths fix the panel, so the layout cannot stretch or squeeze
        // it.
        EXPECT_EQ(left->minimumWidth(), c.panel) << c.width;
        EXPECT_EQ(left->maximumWidth(), c.panel) << c.width;
        EXPECT_EQ(right->maximumWidth(), 220) << c.width;
        EXPECT_EQ(header->layout()->contentsMargins().top(), c.margin) << c.height;
    }

    ScannerDevice device = listedDevice("feeder");
    device.capabilityState = ScannerCapabilityRead;
    device.capabilities.sources = {QStringLiteral("flatbed"), QStringLiteral("adf_front"),
                                   QStringLiteral("adf_back"), QStringLiteral("adf_duplex")};
    device.capabilities.probed = true;
    emit page.service()->devicesUpdated({device});
    page.resize(1400, 900);
    QAbstractButton* back = scanOption(page, "ScannerSourceBox", QStringLiteral("adf_back"));
    ASSERT_NE(back, nullptr);
    // The button shows a shortened label to fit its cell, so the full name goes into the tooltip
    // and the accessible name. The colour option is not shortened and needs no tooltip.
    EXPECT_EQ(back->text(), QStringLiteral("进纸器背面"));
    EXPECT_EQ(back->accessibleName(), QStringLiteral("自动进纸器背面"));
    EXPECT_EQ(back->toolTip(), QStringLiteral("自动进纸器背面"));
    QAbstractButton* colour = scanOption(page, "ScannerScanModeBox", QStringLiteral("Color"));
    EXPECT_EQ(colour->accessibleName(), QStringLiteral("彩色"));
    EXPECT_TRUE(colour->toolTip().isEmpty());
    EXPECT_EQ(optionValues(page, "ScannerSourceBox").size(), 4);
    // Four sources no longer sit three to a row once the panel is wide.
    auto* grid = qobject_cast<QGridLayout*>(page.findChild<QWidget*>(QStringLiteral("ScannerSourceBox"))->layout());
    ASSERT_NE(grid, nullptr);
    // If the property were missing this would read 0, which the lower bound below catches. With
    // four sources and at most three columns the options must take at least two rows.
    const int columns = grid->property("responsiveColumns").toInt();
    EXPECT_GE(columns, 1);
    EXPECT_LE(columns, 3);
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0;
        int column = 0;
        int rows = 0;
        int spans = 0;
        grid->getItemPosition(i, &row, &column, &rows, &spans);
        // No cell may lie outside the announced columns, as would happen if an option kept its old
        // place after the grid was laid out with fewer.
        EXPECT_LT(column, columns);
    }
}

// The brightness is offered only by a device that takes one; the value
// chosen is kept and goes with the next scan.
TEST_F(ScannerCapturePageTest, BrightnessIsOfferedAndSentOnlyWhereTheDeviceTakesIt)
{
    AppConfig& config = AppConfig::instance();
    config.resetGroups(AppConfig::ResetScope::ScannerCapture);
    ScannerCapturePage page(nullptr, repository);
    auto* slider = page.findChild<QSlider*>(QStringLiteral("scannerBrightnessSlider"));
    ScannerDevice plain = listedDevice("plain");
    ScannerDevice bright = listedDevice("bright");
    bright.capabilityState = plain.capabilityState = ScannerCapabilityRead;
    bright.capabilities.probed = plain.capabilities.probed = true;
    bright.capabilities.sources = plain.capabilities.sources = {QStringLiteral("flatbed")};
    bright.capabilities.supportsBrightness = true;
    emit page.service()->devicesUpdated({plain, bright});
    auto* list = page.findChild<QComboBox*>(QStringLiteral("scannerDeviceCombo"));
    // The first device is selected and has no brightness. `isHidden` is used because this page is
    // never shown, so `isVisible` would be false in either state.
    EXPECT_TRUE(slider->isHidden());

    list->setCurrentIndex(1);
    EXPECT_FALSE(slider->isHidden());
    EXPECT_TRUE(slider->isEnabled());
    slider->setValue(40);
    EXPECT_EQ(config.captureValue(QStringLiteral("scannerCapture/brightness")).toInt(), 40);
    EXPECT_EQ(page.currentScanSettings().brightness, 40);

    // Another device leaves its own brightness alone; coming back offers 40 again.
    list->setCurrentIndex(0);
    EXPECT_TRUE(slider->isHidden());
    // The 40 stays stored but must not be sent to a device without the option, so the scan
    // settings carry 0 meanwhile.
    EXPECT_EQ(page.currentScanSettings().brightness, 0);
    list->setCurrentIndex(1);
    EXPECT_EQ(slider->value(), 40);
    EXPECT_EQ(page.currentScanSettings().brightness, 40);
    config.resetGroups(AppConfig::ResetScope::ScannerCapture);
}

// While a run goes on, each page is written as soon as it and the pages
// before it are done, not only when the whole batch is.
TEST_F(ScannerCapturePageTest, PageFilesAppearWhileTheRunGoesOn)
{
    QTemporaryDir sane;
    scanner_test::useSaneTestBackend(sane);
    ScannerCapturePage page(nullptr, repository);
    // The flag is shared by value with the processor, so a worker still waiting after the test has
    // returned early does not read a destroyed variable.
    auto release = std::make_shared<std::atomic<bool>>(false);
    const auto process = pagesPerSequence({});
    page.coordinator()->setJobProcessor([release, process](quint64 id, const CaptureJobRequest& request,
                                                           const auto& state, const auto& segmenter) {
        // The first page is done at once, the others wait for the test
        // (never for ever: a worker held here must not hang the run).
        QElapsedTimer held;
        held.start();
        // Sequence 0 passes straight through. The later ones wait for the flag, or at most 30
        // seconds, so a failed check before the release cannot block the workers for good.
        while (request.sequence > 0 && !release->load() && held.elapsed() < 30000) {
            QThread::msleep(5);
        }
        return process(id, request, state, segmenter);
    });
    page.refreshDevices(true);
    auto* devices = page.findChild<QComboBox*>(QStringLiteral("scannerDeviceCombo"));
    ASSERT_TRUE(spinUntil([&] { return devices->findData(QStringLiteral("sane:test:0"), kDeviceKeyRole) >= 0; }));
    devices->setCurrentIndex(devices->findData(QStringLiteral("sane:test:0"), kDeviceKeyRole));
    // Only the test device's own sources and modes are offered.
    EXPECT_EQ(optionValues(page, "ScannerSourceBox"), (QStringList{QStringLiteral("flatbed"), QStringLiteral("adf_front")}));
    EXPECT_EQ(optionValues(page, "ScannerScanModeBox"), (QStringList{QStringLiteral("Color"), QStringLiteral("Gray")}));
    QAbstractButton* feeder = scanOption(page, "ScannerSourceBox", QStringLiteral("adf_front"));
    ASSERT_NE(feeder, nullptr);
    feeder->click();
    page.findChild<QComboBox*>(QStringLiteral("ScannerDpiCombo"))->setCurrentIndex(0);
    page.toggleScan();
    // The result is only noted here and asserted after the release, so that a failure does not
    // leave the workers waiting for their time limit.
    const bool written = spinUntil([&] { return !page.outputBar()->sessionOutputFiles().isEmpty(); }, 20000);
    // The button's text tells whether the run goes on. It is read before the workers are let go,
    // because afterwards the run could end at any moment.
    const bool stillRunning = page.findChild<QPushButton*>(QStringLiteral("ScannerPrimaryAction"))->text()
                              != QStringLiteral("开始扫描");
    const QStringList early = page.outputBar()->sessionOutputFiles();
    release->store(true);
    ASSERT_TRUE(written);
    EXPECT_TRUE(stillRunning);
    // Exactly one file is expected: the later sheets are held back, so anything more would have
    // been written before its page was done.
    ASSERT_EQ(early.size(), 1);
    EXPECT_TRUE(early[0].endsWith(QStringLiteral("/page-001.jpg"))) << early[0].toStdString();
    EXPECT_TRUE(QFile::exists(early[0]));

    // The feeder of the test device runs dry after its pages.
    ASSERT_TRUE(spinUntil([&] { return page.outputBar()->sessionOutputFiles().size() == page.queueCount(); }, 30000))
        << page.statusText().toStdString();
    EXPECT_EQ(page.queueCount(), 10);
    // The empty feeder is the run's normal end, not a warning.
    EXPECT_TRUE(spinUntil([&] { return page.statusText().startsWith(QStringLiteral("扫描完成，共 10 页，已自动保存")); }))
        << page.statusText().toStdString();
}
