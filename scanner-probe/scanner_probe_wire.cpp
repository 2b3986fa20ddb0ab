/*
 * Turns the probe's replies and scan events into compact JSON bytes for the client that reads
 * them. Both encoders build a JSON object from a struct and pass it through the same compact step;
 * they share no state, so they can be called in any order. A reply is encoded whatever it holds,
 * while an event may be refused by returning no bytes, which a caller has to test for before
 * writing a line. No line feed is added and no size limit is applied at this stage.
 */
#include "scanner-probe/scanner_probe_wire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace doc::probe {

using namespace doc::integration;

namespace {

QJsonArray stringArray(const QStringList& values)
{
    QJsonArray array;
    for (const QString& value : values) {
        array.append(value);
    }
    return array;
}

// All eight keys are written even when nothing was probed: an empty list becomes [] and the flags
// go out as they stand, so a device listing carries the full object too.
QJsonObject capabilitiesObject(const ScannerCapabilities& caps)
{
    QJsonArray dpis;
    for (int dpi : caps.dpiValues) {
        dpis.append(dpi);
    }
    return {{QStringLiteral("sources"), stringArray(caps.sources)},
            {QStringLiteral("dpiValues"), dpis},
            {QStringLiteral("colorModes"), stringArray(caps.colorModes)},
            {QStringLiteral("supportsBrightness"), caps.supportsBrightness},
            {QStringLiteral("supportsApplicationControl"), caps.supportsApplicationControl},
            {QStringLiteral("supportsDuplex"), caps.supportsDuplex},
            {QStringLiteral("supportsBackSide"), caps.supportsBackSide},
            {QStringLiteral("probed"), caps.probed}};
}

// Dereferences page.file without a check, so the caller must make sure it is set, as
// encodeScanEvent does.
QJsonObject pageObject(const ScannerPageDescriptor& page)
{
    QJsonArray palette;
    for (quint32 colour : page.raster.palette) {
        // Colours become lower-case hex text without prefix or padding: 0xff102030 gives
        // "ff102030", while 0x10 gives just "10".
        palette.append(QString::number(colour, 16));
    }
    // The row stride, like the byte count below, travels as decimal text, so a large value does
    // not depend on how a JSON reader stores numbers.
    const QJsonObject raster{{QStringLiteral("width"), page.raster.width},
                             {QStringLiteral("height"), page.raster.height},
                             {QStringLiteral("rowStride"), QString::number(page.raster.rowStride)},
                             {QStringLiteral("format"), page.raster.pixelFormat},
                             {QStringLiteral("bottomUp"), page.raster.bottomUp},
                             {QStringLiteral("normalizeLineart"), page.raster.normalizeLineart},
                             {QStringLiteral("dpi"), page.raster.dpi},
                             {QStringLiteral("palette"), palette}};
    return {{QStringLiteral("path"), page.file->path},
            {QStringLiteral("width"), page.size.width()},
            {QStringLiteral("height"), page.size.height()},
            {QStringLiteral("dpi"), page.dpi},
            {QStringLiteral("bytes"), QString::number(page.byteCount)},
            {QStringLiteral("encoding"), page.encoding},
            {QStringLiteral("raster"), raster}};
}

QByteArray compact(const QJsonObject& object)
{
    // Compact output has no line breaks, and a line feed inside a string is escaped, so an event
    // stays on one line. QJsonObject keeps its keys sorted, so insertion order does not affect the
    // bytes.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

QByteArray encodeProbeReply(const ScannerProbeReply& reply)
{
    QJsonArray devices;
    for (const ScannerProbeDevice& device : reply.devices) {
        devices.append(QJsonObject{{QStringLiteral("backend"), device.backend},
                                   {QStringLiteral("id"), device.id},
                                   {QStringLiteral("name"), device.name},
                                   {QStringLiteral("vendor"), device.vendor},
                                   {QStringLiteral("type"), device.type}});
    }
    // The native code is padded to eight hex digits, so 0 is written as 0x00000000.
    return compact({{QStringLiteral("version"), 2},
                    {QStringLiteral("operation"), scannerProbeOperationName(reply.operation)},
                    {QStringLiteral("ok"), reply.ok},
                    {QStringLiteral("error"), reply.error},
                    {QStringLiteral("nativeErrorCode"),
                     QStringLiteral("0x%1").arg(reply.nativeErrorCode, 8, 16, QLatin1Char('0'))},
                    {QStringLiteral("devices"), devices},
                    {QStringLiteral("capabilities"), capabilitiesObject(reply.capabilities)}});
}

QByteArray encodeScanEvent(const TwainScanEvent& event)
{
    QJsonObject object{{QStringLiteral("version"), 2}};
    switch (event.type) {
    case TwainScanEventType::Ready:
        object.insert(QStringLiteral("type"), QStringLiteral("ready"));
        break;
    case TwainScanEventType::Status: {
        // The trimmed phase is what gets sent, so surrounding spaces do not reach the client.
        const QString phase = event.phase.trimmed();
        if (phase.isEmpty()) {
            return {};
        }
        object.insert(QStringLiteral("type"), QStringLiteral("status"));
        object.insert(QStringLiteral("phase"), phase);
        break;
    }
    case TwainScanEventType::Page:
        // This has to come before pageObject, which follows the file pointer.
        if (!event.page.file || event.page.file->path.isEmpty()) {
            return {};
        }
        object.insert(QStringLiteral("type"), QStringLiteral("page"));
        object.insert(QStringLiteral("page"), pageObject(event.page));
        break;
    case TwainScanEventType::Error:
        object.insert(QStringLiteral("type"), QStringLiteral("error"));
        object.insert(QStringLiteral("error"), event.error);
        break;
    case TwainScanEventType::Completed:
        object.insert(QStringLiteral("type"), QStringLiteral("completed"));
        object.insert(QStringLiteral("pageCount"), event.pageCount);
        object.insert(QStringLiteral("canceled"), event.canceled);
        break;
    default:
        return {};
    }
    return compact(object);
}

} // namespace doc::probe
