#pragma once

#include "doc-audit/audit_event.h"
#include "doc-audit/audit_queue.h"
#include "doc-audit/device_settings.h"

#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

namespace doc::audit {

// One final page handed with an event: the image itself, or (with a null
// image) a file holding it.
struct AuditPageImage {
    QImage image;
    int dpi = 0;
    QString assetPath;
    // Of the file at assetPath; only for the memory estimate.
    QSize pixelSize;
};

// What recording these pages may hold in memory; never decodes a file.
qint64 estimateAuditMemoryBytes(const QList<AuditPageImage>& pages, const DevicePolicy& policy);

// "page-%1-%2": the page number with at least four digits, then the kind.
QString auditSpoolFileName(int pageNo, const QString& kind);
// Published under its name only after a complete write.
bool writeAuditSpoolImage(const QString& path, const QImage& image, const char* format, int quality, QString* error);
QString sha256OfFile(const QString& path, QString* error);

// Turns one event and its final pages into a queue entry: the pages become
// evidence files in a spool folder of the event's own, and when they cannot
// be kept the event is still queued, marked with why.
class AuditRecorder
{
public:
    // `queue` must be open and outlive the recorder.
    AuditRecorder(AuditQueue* queue, const QString& spoolRoot);

    // True when the event was queued, with or without its pages.
    bool record(AuditEvent event, const QList<AuditPageImage>& pages, const DevicePolicy& policy, QString* error);

    bool enqueueMetadataOnly(AuditEvent event, const QString& code, const QString& message, QString* error);
    bool stagePage(const QString& eventFolder, int pageNo, const AuditPageImage& page, const DevicePolicy& policy,
                   AuditPage* out, QString* error);

private:
    AuditQueue* queue_;
    QString spoolRoot_;
};

} // namespace doc::audit
