#pragma once

#include "doc-app/capture/capture_job_request.h"
#include "doc-integration/scanner/scanner_types.h"

// The capture job of one scanned page: kept as scanned (no page finding),
// with the scanner page's processing options and no processing time-out.
// The caller attaches the page's spool descriptor when image is null.
CaptureJobRequest makeScannerCaptureJobRequest(const QImage& image, int dpi, int sequence,
                                               const doc::integration::ScannerCustomSettings& settings);
