#pragma once

#include "doc-integration/scanner/scanner_probe_client.h"
#include "doc-integration/scanner/twain_scan_process.h"

#include <QByteArray>

namespace doc::probe {

// Largest reply document, and largest event line including its line feed.
constexpr qsizetype kMaxProbeReplyBytes = 0x100000;
constexpr qsizetype kMaxScanEventLineBytes = 0x20000;

// One compact JSON reply document (never empty).
QByteArray encodeProbeReply(const doc::integration::ScannerProbeReply& reply);
// One compact JSON event document without its line feed; empty when the
// event cannot be described (a status without phase, a page without file).
QByteArray encodeScanEvent(const doc::integration::TwainScanEvent& event);

} // namespace doc::probe
