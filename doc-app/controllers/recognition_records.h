#pragma once

#include "doc-domain/ids/page_id.h"
#include "doc-domain/records/image_asset_ref.h"

#include <QImage>
#include <QList>
#include <QString>

namespace doc::app {

using doc::domain::PageId;

// The image of one page request: the whole page for page OCR and barcodes,
// the selected region for selection OCR.
struct RecognitionImageInput {
    PageId pageId;
    quint64 imageRevision = 0;
    QImage image;
};

enum class RecognitionMessageKind : int {
    RequestInvalid = 0,
    TextRecognitionUnavailable = 1,
    BarcodeRecognitionUnavailable = 2,
    TextRecognitionFailed = 3,
    BarcodeRecognitionFailed = 4,
    PageTextEmpty = 5,
    PageTextRecognized = 6,
    SelectionTextEmpty = 7,
    SelectionTextCopied = 8,
    NoBarcodesFound = 9,
    BarcodesFound = 10,
    TaskStartFailed = 11,
};

struct RecognitionMessage {
    RecognitionMessageKind kind = RecognitionMessageKind::RequestInvalid;
    PageId pageId;
    int count = 0;
    QString text;
};

// One page of a blank-page run, as read when the run started.
struct BlankPageDetectionInput {
    PageId pageId;
    quint64 imageRevision = 0;
    doc::domain::ImageAssetRef imageAsset;
};

struct BlankPageDetectionResult {
    QList<PageId> checkedPages;
    QList<PageId> blankPages;
    QString error;
};

} // namespace doc::app
