#include "doc-app/capture/capture_session_repository.h"
#include "doc-fileio/tests/asset_test_support.h"
#include "doc-integration/scanner/scanner_entrance.h"
#include "doc-integration/scanner/scanner_page_file.h"
#include "doc-integration/scanner/scanner_service.h"
#include "doc-integration/tests/scanner_test_support.h"

#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include <gtest/gtest.h>

namespace {

using doc::app::CaptureItem;
using doc::app::CaptureSessionRepository;
using namespace doc::integration;

// SANE's test device scanned through the service, its pages stored in a
// scanner capture session: what a Linux user's scan ends up as. The
// settings are unlike the device's defaults (Gray, 50 dpi), so a mode or
// resolution that never reached the device shows.
TEST(ScannerCaptureSession, TheSaneTestDeviceFillsASessionInTheAskedModeAndResolution)
{
    QTemporaryDir sane;
    scanner_test::useSaneTestBackend(sane);
    QTemporaryDir dir;
    auto store = std::make_shared<doc::fileio::ContentAddressedImageAssetStore>(
        dir.filePath(QStringLiteral("assets")), nullptr, asset_test::kCacheBytes, 8, asset_test::kCacheBytes);
    CaptureSessionRepository repository(dir.filePath(QStringLiteral("sessions")), store, nullptr);
    repository.setFreeSpaceProbe([](const QString&) { return std::optional<qint64>(1LL << 40); });
    ScannerService service;

    struct Case {
        const char* mode;
        int dpi;
        bool grey;
    } cases[] = {{"Color", 75, false}, {"Color", 150, false}, {"Color", 300, false},
                 {"Gray", 75, true},   {"Gray", 150, true},   {"Gray", 300, true}};
    for (const Case& c : cases) {
        const std::string label = std::string(c.mode) + " " + std::to_string(c.dpi);
        ScannerScanSettings settings;
        settings.source = QStringLiteral("adf_front");
        settings.duplex = false;
        settings.dpi = c.dpi;
        settings.colorMode = QString::fromLatin1(c.mode);
        settings.maxPages = 2;
        const scanner_test::ServiceScan scan =
            scanner_test::scanThrough(service, QStringLiteral("sane"), QStringLiteral("test:0"), settings);
        ASSERT_TRUE(scan.ended) << label;
        ASSERT_EQ(scan.error, QString()) << label;
        ASSERT_EQ(scan.pages.size(), 2) << label;

        QString error;
        const QUuid session = repository.createSession(0, &error).sessionId;
        ASSERT_FALSE(session.isNull()) << error.toStdString();
        QList<CaptureItem> items;
        for (const ScannerPageDescriptor& page : scan.pages) {
            CaptureItem item;
            item.image = loadScannerPageImage(page, &error);
            ASSERT_FALSE(item.image.isNull()) << error.toStdString();
            EXPECT_EQ(item.image.format() == QImage::Format_Grayscale8, c.grey) << label;
            item.size = item.image.size();
            item.dpi = page.dpi;
            item.source = 0;
            item.sequence = 1;
            items.append(item);
        }
        ASSERT_TRUE(repository.commitCapturedPages(session, 1, items, 3).succeeded());

        const CaptureSessionRepository::Session stored = repository.sessionSnapshot(session, &error);
        ASSERT_EQ(stored.pages.size(), 2) << error.toStdString();
        for (qsizetype i = 0; i < stored.pages.size(); ++i) {
            EXPECT_EQ(stored.pages[i].summary.source, 0);
            EXPECT_EQ(stored.pages[i].summary.dpi, c.dpi) << label;
            // The test device's default area is 80 x 100 mm.
            EXPECT_NEAR(stored.pages[i].summary.size.width(), 80 / 25.4 * c.dpi, 2) << label;
            EXPECT_NEAR(stored.pages[i].summary.size.height(), 100 / 25.4 * c.dpi, 2) << label;
            EXPECT_TRUE(asset_test::samePixels(store->read(stored.pages[i].imageAsset), items[i].image)) << label;
        }
    }
}

// A program killed in the middle of a page leaves its stage file in the
// spool; the next start removes it and every page nobody holds, and keeps
// the files the sessions keep for a retry.
TEST(ScannerSpoolSweep, TheNextStartLeavesNothingOfAKilledScan)
{
    if (scanner_test::inChildTest()) {
        // Slow reads keep the page being written until the parent kills us.
        QTemporaryDir sane;
        scanner_test::useSaneTestBackend(
            sane, "read-limit true\nread-limit-size 64\nread-delay true\nread-delay-duration 20000\n");
        ScannerService service;
        ScannerScanSettings settings;
        settings.source = QStringLiteral("flatbed");
        settings.dpi = 75;
        scanner_test::scanThrough(service, QStringLiteral("sane"), QStringLiteral("test:0"), settings);
        return;
    }
    const QDir spool(scannerSpoolDirectory());
    const auto stageFiles = [&spool] { return spool.entryList({QStringLiteral("*.part.*")}, QDir::Files); };
    QProcess child;
    QProcessEnvironment environment;
    // The child keeps our folders, and so our spool.
    environment.insert(QStringLiteral("QUILLO_TEST_KEEP_XDG"), QStringLiteral("1"));
    scanner_test::runChildTest(environment, &child);
    ASSERT_TRUE(child.waitForStarted());
    const bool writing = scanner_test::spinUntil([&] { return !stageFiles().isEmpty(); }, 20000);
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    child.waitForFinished();
    ASSERT_TRUE(writing);
    ASSERT_EQ(stageFiles().size(), 1);

    // A finished page nobody took, and one a session keeps for a retry.
    QFile orphan(spool.filePath(QStringLiteral("page-orphan.png")));
    ASSERT_TRUE(orphan.open(QIODevice::WriteOnly));
    orphan.close();
    QTemporaryDir dir;
    auto store = std::make_shared<doc::fileio::ContentAddressedImageAssetStore>(
        dir.filePath(QStringLiteral("assets")), nullptr, asset_test::kCacheBytes, 8, asset_test::kCacheBytes);
    QString keptPath;
    {
        CaptureSessionRepository repository(dir.filePath(QStringLiteral("sessions")), store, nullptr);
        QString error;
        const QUuid session = repository.createSession(0, &error).sessionId;
        CaptureItem placeholder;
        placeholder.sequence = 1;
        placeholder.pending = true;
        ASSERT_TRUE(repository.appendPage(session, placeholder, nullptr, &error)) << error.toStdString();
        ScannerPageDescriptor kept = stageScannerPageFile(orphan.fileName(), 200, &error);
        ASSERT_TRUE(kept.file) << error.toStdString();
        ASSERT_TRUE(repository.recordScannerRetryEntrance(session, 1, kept, &error)) << error.toStdString();
        keptPath = kept.file->path;
    }

    // The next start, as the program makes it.
    CaptureSessionRepository restarted(dir.filePath(QStringLiteral("sessions")), store, nullptr);
    EXPECT_EQ(restarted.keptRetryFiles(), QSet<QString>{keptPath});
    EXPECT_EQ(sweepScannerSpool(restarted.keptRetryFiles()), 2);
    EXPECT_EQ(spool.entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(keptPath).fileName()});
}

} // namespace
