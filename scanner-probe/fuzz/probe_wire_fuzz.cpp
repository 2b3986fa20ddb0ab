// The probe wire format as the desktop program reads it: reply documents,
// scan event lines (a page event naming a real spool file) and the page
// files they hand over (raw "DRS1" rasters and encoded images). What a
// reader accepts is written again by the probe's own writer and must read
// back unchanged.
//
// Input: one selector byte, then the document.
//   'R' <operation 0..4> reply document
//   'E' event line; "@SPOOL@" stands for the path of a real spool page
//   'D' raw page file      'I' encoded page file

#include "doc-integration/scanner/scanner_page_file.h"
#include "doc-integration/scanner/scanner_probe_client.h"
#include "doc-integration/scanner/scanner_raster_writer.h"
#include "doc-integration/scanner/twain_scan_process.h"
#include "scanner-probe/scanner_probe_wire.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace doc::integration;

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// A reader and writer that disagree, or a fixture that could not be made.
[[noreturn]] void mismatch(const char* where)
{
    std::fprintf(stderr, "probe_wire_fuzz: check %s failed\n", where);
    std::abort();
}

// The page a page event may name: 8 x 4 grey at 200 dpi, 1120 bytes.
// Readers that refuse an event delete a page they adopted, and the last
// owner of an accepted one deletes it, so it is made again when gone.
QString spoolPage()
{
    static QString path;
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        return path;
    }
    ScannerRasterLayout layout;
    layout.width = 8;
    layout.height = 4;
    layout.rowStride = 8;
    layout.pixelFormat = 3;
    layout.dpi = 200;
    ScannerRasterWriter writer(layout, nullptr);
    const QByteArray row(8, char(0x80));
    if (!writer.begin()) {
        mismatch("1");
    }
    for (int y = 0; y < layout.height; ++y) {
        writer.append(row.constData(), row.size());
    }
    const ScannerPageDescriptor page = writer.finish();
    if (!page.file) {
        mismatch("2");
    }
    page.file->handedOver = true;
    path = page.file->path;
    return path;
}

bool sameDevices(const QList<ScannerProbeDevice>& a, const QList<ScannerProbeDevice>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].backend != b[i].backend || a[i].id != b[i].id || a[i].name != b[i].name
            || a[i].vendor != b[i].vendor || a[i].type != b[i].type) {
            return false;
        }
    }
    return true;
}

bool sameRaster(const ScannerRasterLayout& a, const ScannerRasterLayout& b)
{
    return a.width == b.width && a.height == b.height && a.rowStride == b.rowStride && a.pixelFormat == b.pixelFormat
           && a.bottomUp == b.bottomUp && a.normalizeLineart == b.normalizeLineart && a.palette == b.palette
           && a.dpi == b.dpi;
}

// The pixels of each row, not the padding behind them, which nothing writes.
bool samePixels(const QImage& a, const QImage& b)
{
    if (a.format() != b.format() || a.size() != b.size() || a.colorTable() != b.colorTable()) {
        return false;
    }
    const qsizetype bytes = (static_cast<qsizetype>(a.width()) * a.depth() + 7) / 8;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), bytes) != 0) {
            return false;
        }
    }
    return true;
}

void reply(const QByteArray& document, int operation)
{
    const auto expected = static_cast<ScannerProbeOperation>(operation % 5);
    ScannerProbeReply first;
    QString error;
    if (!parseScannerProbeReply(document, expected, &first, &error)) {
        return;
    }
    ScannerProbeReply again;
    if (!parseScannerProbeReply(doc::probe::encodeProbeReply(first), expected, &again, &error)
        || again.operation != first.operation || again.ok != first.ok || again.error != first.error
        || again.nativeErrorCode != first.nativeErrorCode || !sameDevices(again.devices, first.devices)
        || !(again.capabilities == first.capabilities)) {
        mismatch("3");
    }
}

void event(QByteArray line)
{
    QString path = spoolPage();
    path.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    line.replace("@SPOOL@", path.toUtf8());
    TwainScanEvent first;
    QString error;
    if (!parseTwainScanEvent(line, &first, &error)) {
        return;
    }
    const QByteArray written = doc::probe::encodeScanEvent(first);
    TwainScanEvent again;
    if (written.isEmpty() || !parseTwainScanEvent(written, &again, &error) || again.type != first.type
        || again.error != first.error || again.phase != first.phase || again.pageCount != first.pageCount
        || again.canceled != first.canceled || bool(again.page.file) != bool(first.page.file)
        || (first.page.file && again.page.file->path != first.page.file->path) || again.page.size != first.page.size
        || again.page.dpi != first.page.dpi || again.page.byteCount != first.page.byteCount
        || again.page.encoding != first.page.encoding
        || (first.page.encoding == 1 && !sameRaster(again.page.raster, first.page.raster))) {
        mismatch("4");
    }
}

void pageFile(const QByteArray& bytes, int encoding)
{
    ScannerPageDescriptor descriptor;
    descriptor.encoding = encoding;
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    QString error;
    const QImage image = decodeScannerPageImage(device, descriptor, &error);
    if (encoding != 1 || image.isNull()) {
        return;
    }
    // An accepted raster header is written again and reads back the same.
    device.seek(0);
    ScannerRasterLayout layout;
    if (!readScannerRasterHeader(device, &layout, &error)) {
        mismatch("5");
    }
    QBuffer rewritten;
    rewritten.open(QIODevice::ReadWrite);
    const qint64 pixels = bytes.size() - kScannerRasterHeaderBytes;
    if (!writeScannerRasterHeader(rewritten, layout, pixels)) {
        mismatch("6");
    }
    rewritten.write(bytes.constData() + kScannerRasterHeaderBytes, pixels);
    rewritten.seek(0);
    ScannerRasterLayout reread;
    if (!readScannerRasterHeader(rewritten, &reread, &error) || !sameRaster(reread, layout)) {
        mismatch("7");
    }
    rewritten.seek(0);
    if (!samePixels(decodeScannerPageImage(rewritten, descriptor, &error), image)) {
        mismatch("8");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    qInstallMessageHandler(quiet);
    // Encoded pages go through Qt's decoders; keep their allocations small.
    QImageReader::setAllocationLimit(64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    switch (data[0]) {
    case 'R':
        if (!rest.isEmpty()) {
            reply(rest.mid(1), static_cast<unsigned char>(rest[0]));
        }
        break;
    case 'E':
        event(rest);
        break;
    case 'D':
        pageFile(rest, 1);
        break;
    case 'I':
        pageFile(rest, 0);
        break;
    default:
        break;
    }
    return 0;
}
