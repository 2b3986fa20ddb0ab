#include "doc-app/capture/capture_session_repository.h"
#include "doc-fileio/tests/asset_test_support.h"
#include "doc-integration/scanner/scanner_page_file.h"
#include "doc-integration/scanner/scanner_service.h"
#include "doc-integration/tests/scanner_test_support.h"

#include <QTemporaryDir>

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

} // namespace
