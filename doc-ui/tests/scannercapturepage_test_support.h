#pragma once

// What the scanner page tests share: pages as the scanner hands them over,
// the page's option lookups, the test device, and the fixture with a
// session repository and an output folder of its own.

#include "doc-app/capture/capture_session_coordinator.h"
#include "doc-app/capture/capture_session_repository.h"
#include "doc-domain/config/app_config.h"
#include "doc-fileio/tests/asset_test_support.h"
#include "doc-integration/scanner/scanner_raster_writer.h"
#include "doc-integration/scanner/scanner_service.h"
#include "doc-integration/tests/scanner_test_support.h"
#include "doc-ui/pages/capture/scannercapturepage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scanner_page_test {

using namespace doc::integration;
using scanner_test::spinUntil;

// One small raw page in the scanner spool, as the scanner delivers it.
inline ScannerPageDescriptor spooledPage()
{
    ScannerRasterLayout layout;
    layout.width = 40;
    layout.height = 30;
    layout.rowStride = 40;
    layout.pixelFormat = 3;
    layout.dpi = 200;
    ScannerRasterWriter writer(layout, nullptr);
    QString error;
    EXPECT_TRUE(writer.begin(&error)) << error.toStdString();
    const QByteArray row(40, char(90));
    for (int y = 0; y < layout.height; ++y) {
        writer.append(row.constData(), row.size(), &error);
    }
    return writer.finish(&error);
}

// The device list keeps each entry's backend-prefixed key in this role.
inline constexpr int kDeviceKeyRole = Qt::UserRole + 3;

// The option of a mode or source box holding `value`, or null.
inline QAbstractButton* scanOption(QWidget& page, const char* box, const QString& value)
{
    for (QAbstractButton* option : page.findChild<QWidget*>(QLatin1String(box))->findChildren<QAbstractButton*>()) {
        if (option->property("scannerScanSettingValue").toString() == value) {
            return option;
        }
    }
    return nullptr;
}

// Picks SANE's test device, flatbed at 200 dpi; one page per scan.
inline bool chooseSaneFlatbed(ScannerCapturePage& page)
{
    page.refreshDevices(true);
    auto* devices = page.findChild<QComboBox*>(QStringLiteral("scannerDeviceCombo"));
    if (!spinUntil([&] { return devices->findData(QStringLiteral("sane:test:0"), kDeviceKeyRole) >= 0; })) {
        return false;
    }
    devices->setCurrentIndex(devices->findData(QStringLiteral("sane:test:0"), kDeviceKeyRole));
    QAbstractButton* flatbed = scanOption(page, "ScannerSourceBox", QStringLiteral("flatbed"));
    if (flatbed == nullptr) {
        return false;
    }
    flatbed->click();
    auto* dpi = page.findChild<QComboBox*>(QStringLiteral("ScannerDpiCombo"));
    dpi->setCurrentIndex(dpi->findText(QStringLiteral("200")));
    return true;
}

class ScannerCapturePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_shared<doc::fileio::ContentAddressedImageAssetStore>(
            dir.filePath(QStringLiteral("assets")), nullptr, asset_test::kCacheBytes, 8, asset_test::kCacheBytes);
        repository = std::make_shared<doc::app::CaptureSessionRepository>(dir.filePath(QStringLiteral("sessions")),
                                                                          store, nullptr);
        repository->setFreeSpaceProbe([](const QString&) { return std::optional<qint64>(1LL << 40); });
        AppConfig& config = AppConfig::instance();
        config.setCaptureValue(QStringLiteral("captureOutput/dir"), dir.filePath(QStringLiteral("out")));
        config.setCaptureValue(QStringLiteral("captureOutput/format"), QStringLiteral("jpg"));
        config.setCaptureValue(QStringLiteral("captureOutput/nameTemplate"), QVariant());
    }

    void TearDown() override { AppConfig::instance().setCaptureValue(QStringLiteral("captureOutput/dir"), QVariant()); }

    // Pages that reached the page as from a finished scan, processed by `processor`.
    static void scanPages(ScannerCapturePage& page, int count)
    {
        for (int i = 0; i < count; ++i) {
            emit page.service()->scanPageReady(spooledPage());
        }
        emit page.service()->scanCompleted(QString());
    }

    QTemporaryDir dir;
    std::shared_ptr<doc::fileio::ContentAddressedImageAssetStore> store;
    std::shared_ptr<doc::app::CaptureSessionRepository> repository;
};

// Processing that gives each capture sequence a set number of pages; 0 fails it.
inline CaptureSessionCoordinator::JobProcessor pagesPerSequence(QList<int> counts)
{
    return [counts](quint64 id, const CaptureJobRequest& request, const auto&, const auto&) {
        CaptureJobResult result;
        result.requestId = id;
        result.sequence = request.sequence;
        result.source = request.source;
        result.mode = request.mode;
        result.dpi = request.dpi;
        const int count = counts.value(request.sequence, 1);
        if (count == 0) {
            // Failed, but not in the way that stops the scanner.
            result.status = static_cast<int>(CaptureJobStatus::BoundaryNotFound);
            result.message = QStringLiteral("页面处理失败");
        }
        for (int i = 0; i < count; ++i) {
            result.pages.append({asset_test::patternImage(40, 30, request.sequence * 10 + i)});
        }
        return result;
    };
}

inline ScannerDevice listedDevice(const char* id, int availability = ScannerAvailabilityAvailable)
{
    ScannerDevice device;
    device.backend = QStringLiteral("sane");
    device.id = QString::fromLatin1(id);
    device.key = QStringLiteral("sane:") + device.id;
    device.name = QStringLiteral("Scanner ") + device.id;
    device.availability = availability;
    return device;
}

inline QStringList optionValues(QWidget& page, const char* box)
{
    QStringList values;
    for (QAbstractButton* option : page.findChild<QWidget*>(QLatin1String(box))->findChildren<QAbstractButton*>()) {
        values.append(option->property("scannerScanSettingValue").toString());
    }
    return values;
}


} // namespace scanner_page_test
