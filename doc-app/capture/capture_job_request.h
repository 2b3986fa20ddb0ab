#pragma once

#include "doc-app/capture/capture_post_processor.h"
#include "doc-app/capture/capture_settings.h"
#include "doc-app/capture/capture_types.h"
#include "doc-imaging/book/book_geometry.h"
#include "doc-imaging/vision/page_region.h"
#include "doc-integration/scanner/scanner_page_file.h"

#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

using doc::imaging::BookGeometry;
using doc::imaging::PageRegion;

enum class CaptureSource : int {
    Scanner = 0,
    Camera = 1,
};

// The book page geometry the live preview found just before the shot.
struct PreviewPageGeometry {
    // 1 a single page (pageRegion), 2 a spread (bookGeometry).
    int kind = 2;
    BookGeometry bookGeometry;
    PageRegion pageRegion;
    // The image the geometry is expressed in.
    QSize sourceSize;
    quint64 previewRequestId = 0;
    qint64 submittedAtMs = 0;
    qint64 completedAtMs = 0;
    QString version;

    bool isUsable() const;
    // Usable and finished at most maxAgeMs before nowMs (steady clock).
    bool isFresh(qint64 nowMs, qint64 maxAgeMs) const;
};

// The document quads of the steady live preview (ID card and duplex modes).
struct PreviewDocumentQuads {
    QSize sourceSize;
    QList<QPolygonF> quads;
    QList<double> scores;
    int selectedIndex = -1;
    QString version;
    qint64 analysisStamp = 0;
    int stableFrames = 0;
    double overlap = 0.0;
    double drift = 1.0;

    bool isUsable() const;
};

// Everything one capture job needs; a plain value.
struct CaptureJobRequest {
    int source = static_cast<int>(CaptureSource::Camera);
    int mode = static_cast<int>(CaptureMode::Document);
    // The photo is kept as taken: a portrait of the secondary camera is no
    // document to crop, turn or recolour.
    bool skipProcessing = false;
    QImage image;
    // The photo resolution chosen for keep-original captures.
    QSize requestedResolution;
    // A scanned page still to be decoded by the worker.
    doc::integration::ScannerPageDescriptor scannerPage;
    // Replaced by the output settings' quality on submission.
    int quality = static_cast<int>(CaptureQuality::Medium);
    int dpi = 200;
    int sequence = -1;
    QList<QRect> regions;
    QRect region;
    // A CaptureColorMode; 8 auto_optimize.
    int colorMode = 8;
    bool applyColorMode = false;
    CapturePostProcessOptions postProcess;
    int cropWidthOffset = 0;
    int cropHeightOffset = 0;
    bool cornerWhitespace = false;
    bool multiTarget = false;
    bool straighten = false;
    int straightenPasses = 1;
    bool blackLevelCorrection = true;
    BookCaptureSettings book;
    DuplexSheetSettings duplex;
    // The camera page's region selections; carried, never read here.
    QList<QRectF> regionSelections;
    bool regionLock = false;
    bool regionKeepAspect = false;
    bool regionRemember = true;
    bool regionMultiTarget = false;
    CaptureCustomSettings custom;
    PreviewPageGeometry previewGeometry;
    PreviewDocumentQuads previewQuads;
    // The manual book correction; the job is one exactly when manuallyAdjusted is set.
    BookGeometry manualGeometry;
    QString modelsRoot;
    // 0 or less: no time-out.
    int timeoutMs = 10000;
};
