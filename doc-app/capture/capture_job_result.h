#pragma once

#include "doc-app/capture/capture_job_request.h"
#include "doc-app/capture/capture_session_records.h"

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

using doc::app::CaptureBarcode;
using doc::app::CaptureSessionPage;

enum class CaptureJobStatus : int {
    Succeeded = 0,
    Cancelled = 1,
    TimedOut = 2,
    EmptyImage = 3,
    BoundaryNotFound = 4,
    BookPageUnreliable = 5,
    BookModelUnavailable = 6,
    BookPagesIncomplete = 7,
    Failed = 8,
};

// One finished page of a capture job.
struct CaptureJobPage {
    // Nulled once stored, so that no pixels cross to the GUI thread.
    QImage image;
    // 0 left, 1 right page of a spread.
    int bookSide = 0;
    int rectifyStatus = 0;
    QStringList warnings;
    QList<CaptureBarcode> barcodes;
    // Why a page meant to be cropped was kept whole; empty when it was cropped
    // or no crop was asked for.
    QString notCroppedReason;
};

// The one outcome of an accepted capture job.
struct CaptureJobResult {
    quint64 requestId = 0;
    int sequence = -1;
    int dpi = 200;
    int source = static_cast<int>(CaptureSource::Camera);
    int mode = static_cast<int>(CaptureMode::Document);
    BookCaptureSettings book;
    int status = static_cast<int>(CaptureJobStatus::Succeeded);
    QString message;
    QList<CaptureJobPage> pages;
    bool blankPage = false;
    bool needsCorrection = false;
    // The capture worked on; kept by persistence when the job failed.
    QImage sourceImage;
    // 0 none, 1 single page, 2 spread.
    int bookLayout = 0;
    BookGeometry bookGeometry;
    PageRegion pageRegion;
    QList<CaptureSessionPage> persistedPages;
};

Q_DECLARE_METATYPE(CaptureJobResult)
