/*
 * Reads barcodes from a live preview frame and keeps the list shown beside it steady.
 * readLiveBarcodes first reads the whole frame, shrunk if large, then searches small
 * full-resolution areas around shown codes that this pass missed. LiveBarcodeList::merge folds
 * each reading into the list by key, keeping rows in place and counting misses. The codes held by
 * the list are the natural `shown` input of the next reading.
 */
#include "doc-app/capture/live_barcode_reading.h"

#include "doc-recognition/barcode/zxing_wrapper.h"

#include <QRect>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Larger frames are read on a smaller copy: the codes held to the camera
// stay readable and a reading fits between two passes.
constexpr int kWorkSide = 1280;
// Missed codes looked for again per reading, each in a small part of the frame.
constexpr int kMaxLookUps = 8;
constexpr int kMinLookUpSide = 12;
// Codes whose tops are this close count as one row, read left to right.
constexpr double kSameRow = 8.0;

bool hasArea(const CaptureBarcode& code)
{
    return code.width > 0 && code.height > 0;
}

// `enhanced` is separate from the options because look-ups turn it on whatever the caller chose
// for the whole frame.
ZxingWrapper::ReadOptions readOptions(const LiveBarcodeTaskOptions& options, bool enhanced)
{
    ZxingWrapper::ReadOptions read;
    read.matrixCodes = options.matrixCodes;
    read.linearCodes = options.linearCodes;
    read.enhancedRetry = enhanced;
    return read;
}

// The shown code's surroundings, wide enough for a code that moved a little,
// in whole frame pixels.
QRect lookUpArea(const CaptureBarcode& code, const QSize& frameSize)
{
    const double dx = std::max(0.35 * code.width, 24.0);
    const double dy = std::max(0.75 * code.height, 24.0);
    const int left = int(std::floor(code.x - dx));
    const int top = int(std::floor(code.y - dy));
    const int right = int(std::ceil(code.x + code.width + dx));
    const int bottom = int(std::ceil(code.y + code.height + dy));
    // QRect's second corner is inclusive, hence the - 1. A 100 x 40 code at (200, 100) gets
    // margins of 35 and 30, so the area starts at (165, 70) and measures 170 x 100. An area wholly
    // off the frame becomes empty and fails the caller's size check.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersected(QRect(QPoint(0, 0), frameSize));
}

bool readsBefore(const CaptureBarcode& a, const CaptureBarcode& b)
{
    if (a.format != b.format) {
        return a.format < b.format;
    }
    if (a.text != b.text) {
        return a.text < b.text;
    }
    if (std::abs(a.y - b.y) > kSameRow) {
        return a.y < b.y;
    }
    return a.x < b.x;
}

} // namespace

QString liveBarcodeKey(const CaptureBarcode& code)
{
    return code.format + QChar(0x1F) + code.text;
}

LiveBarcodeTaskResult readLiveBarcodes(const QImage& frame, const LiveBarcodeTaskOptions& options,
                                       const QList<CaptureBarcode>& shown, const ZxingWrapper& reader)
{
    LiveBarcodeTaskResult result;
    result.frameSize = frame.size();
    if (frame.isNull()) {
        return result;
    }
    const QImage work = std::max(frame.width(), frame.height()) > kWorkSide
                            ? frame.scaled(kWorkSide, kWorkSide, Qt::KeepAspectRatio, Qt::FastTransformation)
                            : frame;
    // Factors from the working copy back to frame pixels: 1920 x 1080 is read at 1280 x 720, so
    // both are 1.5.
    const double sx = double(frame.width()) / work.width();
    const double sy = double(frame.height()) / work.height();
    QList<CaptureBarcode>& kept = result.codes;
    for (const ZxingWrapper::BarcodeResult& found : reader.readBarcodes(work, readOptions(options, options.enhanced))) {
        const QRectF& box = found.boundingBox;
        if (found.text.trimmed().isEmpty() || box.width() <= 0 || box.height() <= 0) {
            continue;
        }
        kept.append(CaptureBarcode{found.text, found.format, box.x() * sx, box.y() * sy, box.width() * sx,
                                   box.height() * sy});
    }
    QSet<QString> keys;
    for (const CaptureBarcode& code : std::as_const(kept)) {
        keys.insert(liveBarcodeKey(code));
    }

    int lookUps = 0;
    for (const CaptureBarcode& before : shown) {
        const QString key = liveBarcodeKey(before);
        if (keys.contains(key)) {
            continue;
        }
        // The same text read as another symbology keeps the name first shown,
        // so its row does not jump.
        const auto sameText = std::find_if(kept.begin(), kept.end(),
                                           [&](const CaptureBarcode& code) { return code.text == before.text; });
        if (sameText != kept.end()) {
            keys.remove(liveBarcodeKey(*sameText));
            sameText->format = before.format;
            keys.insert(key);
            continue;
        }
        if (lookUps >= kMaxLookUps) {
            break;
        }
        // Counted before the area checks, so a code without a usable area also takes one of the
        // eight places.
        ++lookUps;
        if (!hasArea(before)) {
            continue;
        }
        const QRect area = lookUpArea(before, frame.size());
        if (area.width() < kMinLookUpSide || area.height() < kMinLookUpSide) {
            continue;
        }
        for (const ZxingWrapper::BarcodeResult& found :
             reader.readBarcodes(frame.copy(area), readOptions(options, true))) {
            const QRectF& box = found.boundingBox;
            if (found.text == before.text && box.width() > 0 && box.height() > 0) {
                // The crop is not scaled, so adding its corner gives frame pixels. The format
                // shown before is kept even if the crop was read as another one, and the first
                // match ends the search.
                kept.append(CaptureBarcode{before.text, before.format, box.x() + area.x(), box.y() + area.y(),
                                           box.width(), box.height()});
                keys.insert(key);
                break;
            }
        }
    }
    // A stable sort: the row tolerance makes the order not strictly transitive.
    std::stable_sort(kept.begin(), kept.end(), readsBefore);
    return result;
}

// Known codes keep their order and take the new position when seen again; new ones go to the end
// in the order of the reading. If a reading holds the same key twice, the first one counts, so
// each key has one row.
bool LiveBarcodeList::merge(const QList<CaptureBarcode>& found)
{
    QList<CaptureBarcode> fresh;
    QList<QString> freshKeys;
    for (const CaptureBarcode& code : found) {
        const QString key = liveBarcodeKey(code);
        if (!freshKeys.contains(key)) {
            freshKeys.append(key);
            fresh.append(code);
        }
    }
    QList<CaptureBarcode> merged;
    QList<QString> mergedKeys;
    for (const CaptureBarcode& code : std::as_const(codes_)) {
        const QString key = liveBarcodeKey(code);
        const qsizetype again = freshKeys.indexOf(key);
        if (again >= 0) {
            merged.append(fresh.at(again));
            misses_.remove(key);
        } else if (misses_.value(key) >= kMissesKept) {
            // The count goes from 1 to 5 over five missed readings while the row stays; the sixth
            // miss in a row drops it. Erasing the count gives a returning code a fresh start.
            misses_.remove(key);
            continue;
        } else {
            misses_[key] += 1;
            merged.append(code);
        }
        mergedKeys.append(key);
    }
    for (qsizetype i = 0; i < fresh.size(); ++i) {
        if (!mergedKeys.contains(freshKeys.at(i))) {
            merged.append(fresh.at(i));
            mergedKeys.append(freshKeys.at(i));
        }
    }
    codes_ = merged;
    // Compared before keys_ is replaced. A code that merely moved updates codes_ but does not
    // count as a change.
    const bool changed = mergedKeys != keys_;
    keys_ = mergedKeys;
    return changed;
}

void LiveBarcodeList::clear()
{
    codes_.clear();
    keys_.clear();
    misses_.clear();
}
