#pragma once

#include "doc-domain/records/image_asset_ref.h"
#include "doc-imaging/book/book_geometry.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace doc::app {

// One barcode found on a captured page, in page pixels.
struct CaptureBarcode {
    QString text;
    QString format;
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// The book spread outline of a book capture, in page pixels.
using doc::imaging::BookGeometry;

enum class CapturePageState : int {
    Pending = 0,
    Ready = 1,
    Failed = 2,
};

// What a session knows about one of its pages besides the pixels.
struct CapturePageSummary {
    QUuid pageId;
    int sequence = -1;
    // 1 camera, 0 scanner.
    int source = 0;
    int dpi = 0;
    QSize size;
    int state = static_cast<int>(CapturePageState::Pending);
    bool excluded = false;
    QString taskId;
    QString status;
    QStringList warnings;
    QList<CaptureBarcode> barcodes;
    QString thumbnail;
    BookGeometry bookGeometry;
    int bookSide = 0;
    int bookSelection = 1;
    bool hasBookGeometry = false;
    bool hasOriginalAsset = false;
};

// One page of a capture session: its summary, its current image and the
// unprocessed capture it came from.
struct CaptureSessionPage {
    CapturePageSummary summary;
    doc::domain::ImageAssetRef imageAsset;
    doc::domain::ImageAssetRef originalAsset;
    QString retryEntrancePath;
};

// One state of one session: its id and the revision it was taken at.
struct CaptureSessionToken {
    QUuid sessionId;
    quint64 revision = 0;
};

// One entry of a capture's result list: a page's metadata and, until the
// page is stored, its pixels.
struct CaptureItem {
    QUuid pageId;
    QString thumbnailPath;
    QSize size;
    QImage image;
    QImage thumbnailImage;
    int source = 0;
    int dpi = 0;
    int sequence = -1;
    // A placeholder for a capture still being processed.
    bool pending = false;
    bool excluded = false;
    QString taskId;
    QString status;
    QStringList warnings;
    QList<CaptureBarcode> barcodes;
    // The unprocessed capture, stored as the page's original.
    QImage originalImage;
    BookGeometry bookGeometry;
    int bookSide = 0;
    int bookSelection = 1;
    bool hasBookGeometry = false;
};

// The queue item that shows a stored page; the images stay null.
CaptureItem makeCaptureItem(const CapturePageSummary& summary);

// The answer of the operations that store several pages of a session at
// once; a null session id, no pages or an error text mean failure.
struct CaptureSessionCommitResult {
    QUuid sessionId;
    quint64 revision = 0;
    QList<CaptureSessionPage> pages;
    QString error;

    bool succeeded() const { return !sessionId.isNull() && !pages.isEmpty() && error.isEmpty(); }
};

// A session page the editor wrote over its published image file.
struct CaptureEditedPage {
    QUuid pageId;
    QString filePath;
};

// The editor's pages written back into the session it opened at `token`.
struct CaptureEditSaveRequest {
    CaptureSessionToken token;
    // The SHA-256 fingerprint of the workspace whose pages were written.
    QByteArray workspaceFingerprint;
    QList<CaptureEditedPage> pages;
};

} // namespace doc::app

Q_DECLARE_METATYPE(doc::app::CaptureSessionToken)
Q_DECLARE_METATYPE(doc::app::CaptureItem)
