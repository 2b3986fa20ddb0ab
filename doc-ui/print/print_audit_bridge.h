#pragma once

#include "doc-audit/audit_event.h"
#include "doc-audit/audit_recorder.h"
#include "doc-ui/print/print_job_renderer.h"

#include <QDateTime>
#include <QList>
#include <QString>

// One print as the device audit records it.
struct PrintAuditSubmission {
    doc::audit::AuditEvent event;
    QList<doc::audit::AuditPageImage> pageImages;
};

// Page images kept in memory for one event; pages beyond it are handed over
// as files in `spillFolder`, so a long job never holds all its pages at once.
inline constexpr qint64 kPrintAuditMemoryBudget = 256LL * 1024 * 1024;

// The folder in the user's cache where page images beyond the budget wait
// for the audit manager to stage them.
QString printAuditSpillRoot();

// A fresh folder for one event's spilled pages inside the spill root, both
// real folders of this user open to nobody else (0700); old entries of the
// root are swept first, links removed and never followed. Empty, with the
// reason, when the root is a link or someone else's.
QString createPrintAuditSpillFolder(QString* error);

PrintAuditSubmission buildPrintAuditSubmission(const QList<PrintJobPage>& pages, const PlatformPrintOutcome& outcome,
                                               const QDateTime& startedAtUtc, const QDateTime& finishedAtUtc,
                                               const QString& error, qint64 memoryBudget,
                                               const QString& spillFolder);

// Records a submitted or failed print on a bound machine; nothing otherwise.
void recordPrintAudit(const QList<PrintJobPage>& pages, const PlatformPrintOutcome& outcome,
                      const QDateTime& startedAtUtc, const QDateTime& finishedAtUtc, const QString& error);
