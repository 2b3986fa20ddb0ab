#pragma once

#include "doc-app/capture/capture_session_records.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class ZxingWrapper;

using doc::app::CaptureBarcode;

// What one live reading of a preview frame found, in frame pixels.
struct LiveBarcodeTaskResult {
    QSize frameSize;
    QList<CaptureBarcode> codes;
};

struct LiveBarcodeTaskOptions {
    bool matrixCodes = true;
    bool linearCodes = true;
    bool enhanced = false;
};

// A code's identity across readings: its symbology and its text.
QString liveBarcodeKey(const CaptureBarcode& code);

// Reads a preview frame on a copy of at most 1280 pixels, then looks for the
// codes shown so far that this reading missed in small parts of the full
// frame, so a code the smaller copy loses keeps its row. The codes come back
// sorted by symbology, text and position.
LiveBarcodeTaskResult readLiveBarcodes(const QImage& frame, const LiveBarcodeTaskOptions& options,
                                       const QList<CaptureBarcode>& shown, const ZxingWrapper& reader);

// The codes beside the live preview. A code keeps its place while it is seen
// and for five readings that miss it, so the list does not flicker.
class LiveBarcodeList {
public:
    static constexpr int kMissesKept = 5;

    // Merges one reading; true when the shown keys, or their order, changed.
    bool merge(const QList<CaptureBarcode>& found);
    void clear();

    const QList<CaptureBarcode>& codes() const { return codes_; }
    const QList<QString>& keys() const { return keys_; }
    int misses(const QString& key) const { return misses_.value(key); }

private:
    QList<CaptureBarcode> codes_;
    QList<QString> keys_;
    QHash<QString, int> misses_;
};
