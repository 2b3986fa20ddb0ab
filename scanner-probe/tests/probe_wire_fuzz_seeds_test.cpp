/*
 * Builds a fixed set of sample inputs for the wire fuzzer and compares them with the files
 * committed in the source tree, or rewrites those files on request. Replies and events come from
 * the probe's encoders, raw pages from the raster writer and one picture from Qt's PNG encoder.
 * Each sample starts with a letter for its kind: R, E, D or I. The inputs are constants, so a
 * mismatch means that an encoder, the raster writer or a default value in one of the structs has
 * changed.
 */
#include "doc-integration/scanner/scanner_raster_writer.h"
#include "scanner-probe/scanner_probe_wire.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace doc::integration;

// A raw page as the raster writer spools it, read back as bytes.
QByteArray rawPage(int format, int width, int height, QList<quint32> palette = {}, bool lineart = false)
{
    ScannerRasterLayout layout;
    layout.width = width;
    layout.height = height;
    layout.pixelFormat = format;
    layout.palette = palette;
    layout.normalizeLineart = lineart;
    // Rounds the row up to a multiple of four bytes: 9 becomes (9 + 3) / 4 * 4 = 12, and 8 stays
    // 8. The layout's format and width must already be set, since the row size is worked out from
    // them.
    layout.rowStride = (scannerRasterRowBytes(layout) + 3) / 4 * 4;
    layout.dpi = 150;
    ScannerRasterWriter writer(layout, nullptr);
    // EXPECT is used because the ASSERT macros return without a value, which a function returning
    // QByteArray cannot do.
    EXPECT_TRUE(writer.begin());
    QByteArray row(layout.rowStride, '\0');
    for (int y = 0; y < height; ++y) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            // A repeatable pattern that differs between neighbouring bytes and rows. Only the low
            // eight bits are kept: byte 7 of row 1 is 259 + 11 = 270, stored as 14. Padding bytes
            // are filled as well, because the loop runs over the whole stride.
            row[i] = static_cast<char>(i * 37 + y * 11);
        }
        writer.append(row.constData(), row.size());
    }
    const ScannerPageDescriptor page = writer.finish();
    QFile file(page.file->path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The page event of the harness's own spool page (8 x 4 grey at 200 dpi),
// its path left as "@SPOOL@" for the harness to fill in.
QByteArray pageEvent()
{
    TwainScanEvent event;
    event.type = TwainScanEventType::Page;
    // No such file has to exist: the encoder only asks for a path that is not empty and copies it
    // into the JSON.
    event.page.file = makeScannerPageFile(QStringLiteral("@SPOOL@"), nullptr);
    event.page.file->handedOver = true;
    event.page.size = QSize(8, 4);
    event.page.dpi = 200;
    event.page.byteCount = 1120;
    event.page.encoding = 1;
    event.page.raster.width = 8;
    event.page.raster.height = 4;
    event.page.raster.rowStride = 8;
    event.page.raster.pixelFormat = 3;
    event.page.raster.dpi = 200;
    return doc::probe::encodeScanEvent(event);
}

// The seeds of scanner-probe/fuzz/probe_wire_fuzz.cpp, made by the probe's
// own writers: a selector byte, then the document.
std::map<QString, QByteArray> seeds()
{
    std::map<QString, QByteArray> out;
    const auto replySeed = [&out](const char* name, const ScannerProbeReply& reply) {
        // A reply has two leading bytes, the letter and the operation number. The number comes
        // from the same struct as the document, so the two agree.
        out[QString::fromLatin1(name)] = QByteArray("R") + char(reply.operation) + doc::probe::encodeProbeReply(reply);
    };
    ScannerProbeReply listing;
    listing.operation = TwainEnumerate;
    listing.ok = true;
    listing.devices = {{QStringLiteral("twain"), QStringLiteral("Desk Feeder"), QStringLiteral("Desk Feeder"),
                        QStringLiteral("Acme"), QStringLiteral("Scanner")}};
    replySeed("reply-twain-enumerate", listing);
    ScannerProbeReply wia;
    wia.operation = WiaEnumerate;
    wia.ok = true;
    wia.devices = {{QStringLiteral("wia"), QStringLiteral("{6BDD}\\0001"), QStringLiteral("扫描仪"),
                    QStringLiteral("Acme"), QStringLiteral("Scanner")}};
    replySeed("reply-wia-enumerate", wia);
    ScannerProbeReply capabilities;
    capabilities.operation = WiaCapabilities;
    capabilities.ok = true;
    capabilities.capabilities.sources = {QStringLiteral("flatbed"), QStringLiteral("adf_front"),
                                         QStringLiteral("adf_duplex")};
    capabilities.capabilities.colorModes = {QStringLiteral("Color"), QStringLiteral("Gray"), QStringLiteral("Lineart")};
    capabilities.capabilities.dpiValues = {150, 200, 300, 600};
    capabilities.capabilities.supportsDuplex = true;
    capabilities.capabilities.supportsBrightness = true;
    capabilities.capabilities.probed = true;
    replySeed("reply-wia-capabilities", capabilities);
    ScannerProbeReply offline;
    // ok is left at its default, which makes this the failed reply of the set, with an error text
    // and a native code.
    offline.operation = WiaCapabilities;
    offline.error = QStringLiteral("无法打开扫描仪，请检查设备是否被占用以及系统权限。");
    offline.nativeErrorCode = 0x80210005;
    replySeed("reply-offline", offline);

    const auto eventSeed = [&out](const char* name, const TwainScanEvent& event) {
        out[QString::fromLatin1(name)] = QByteArray("E") + doc::probe::encodeScanEvent(event);
    };
    // No type is set here, so this seed follows the type that a default-constructed event has.
    TwainScanEvent ready;
    eventSeed("event-ready", ready);
    TwainScanEvent status;
    status.type = TwainScanEventType::Status;
    status.phase = QStringLiteral("transferring");
    eventSeed("event-status", status);
    TwainScanEvent error;
    error.type = TwainScanEventType::Error;
    error.error = QStringLiteral("扫描仪发生卡纸，请清理卡纸后重新开始扫描。");
    eventSeed("event-error", error);
    TwainScanEvent completed;
    completed.type = TwainScanEventType::Completed;
    completed.pageCount = 3;
    completed.canceled = true;
    eventSeed("event-completed", completed);
    out[QStringLiteral("event-page")] = QByteArray("E") + pageEvent();

    out[QStringLiteral("raw-lineart")] = QByteArray("D") + rawPage(1, 21, 5, {0xffffffffu, 0xff000000u}, true);
    out[QStringLiteral("raw-indexed")] = QByteArray("D") + rawPage(2, 5, 3, {0xff102030u, 0xffa0b0c0u, 0xffffffffu});
    out[QStringLiteral("raw-grey")] = QByteArray("D") + rawPage(3, 9, 4);
    out[QStringLiteral("raw-rgb")] = QByteArray("D") + rawPage(4, 6, 3);
    out[QStringLiteral("raw-bgrx")] = QByteArray("D") + rawPage(6, 4, 2);
    QImage small(5, 4, QImage::Format_RGB32);
    small.fill(qRgb(200, 120, 40));
    QBuffer png;
    // The buffer must be open for writing before QImage can save into it.
    png.open(QIODevice::WriteOnly);
    small.save(&png, "PNG");
    out[QStringLiteral("encoded-png")] = QByteArray("I") + png.data();
    return out;
}

// QUILLO_WRITE_FUZZ_SEEDS=1 rewrites the committed seeds; otherwise the
// committed ones must still be what the writers produce.
TEST(ProbeWireFuzzSeeds, AreWhatTheProbesWritersProduce)
{
    const QDir folder(QStringLiteral(QUILLO_TEST_SOURCE_DIR "/scanner-probe/fuzz/probe_wire_seeds"));
    // An unset or non-numeric variable reads as 0, so only the value 1 switches to writing.
    const bool write = qEnvironmentVariableIntValue("QUILLO_WRITE_FUZZ_SEEDS") == 1;
    if (write) {
        QDir().mkpath(folder.path());
    }
    for (const auto& [name, bytes] : seeds()) {
        // An event the encoder refused would leave one byte, the letter E, and an empty reply
        // would leave two. Either stops the test before a useless seed is written or compared.
        ASSERT_FALSE(bytes.size() <= 2) << name.toStdString();
        QFile file(folder.filePath(name));
        if (write) {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            // In write mode nothing is compared; opening with WriteOnly has already cut off the
            // old content.
            continue;
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        // Qt's PNG encoder may change between versions; the rest is ours.
        if (!name.startsWith(QLatin1String("encoded-"))) {
            EXPECT_EQ(file.readAll(), bytes) << name.toStdString();
        }
    }
}

} // namespace
