#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace doc::fileio {

// Clean-up after publications that a crash, a kill or a power cut cut off.
// Such a publication can leave, beside its targets, stage files
// (".<base>.quillo-stage-<32 hex>[.<suffix>]", and temporaries named after
// them) and backups (".<name>.quillo-backup-<32 hex>" or
// "<name>.quillo-backup-<32 hex>"). Leftovers count as stale when they
// changed before the oldest running instance started; newer ones may
// belong to a publication still running and are never touched.
struct PublicationRecoveryReport {
    QStringList restored; // targets put back from their backups
    QStringList removed;  // stale stage files and backups removed
};

// In one folder: a stale backup whose target is missing is renamed back to
// the target (the newest, when there are several), and the other stale
// stage files and backups are removed. Only files and links of this
// account are touched, never folders, never what a link points to. Logs a
// line for each restored target and one for the removals.
PublicationRecoveryReport recoverPublicationLeftovers(const QString& folder, const QDateTime& staleBefore);

// Start-up, once, after this instance is registered: leftovers older than
// staleBefore are stale from now on in this process. Publications note
// their folders in journalDirectory while they run; the folders of notes
// older than staleBefore (publications that never finished) are recovered
// now. An empty journalDirectory keeps no notes.
PublicationRecoveryReport startPublicationRecovery(const QString& journalDirectory, const QDateTime& staleBefore);

// When this process started (from the system's process table).
QDateTime processStartTime();

// Used by the publication itself: the first publication of this process
// into a folder recovers that folder's stale leftovers first.
void recoverLeftoversBeforePublication(const QString& folder);

// While alive, the folders of one running publication are noted in the
// journal (when start-up named one).
class PublicationNote
{
public:
    explicit PublicationNote(const QStringList& folders);
    ~PublicationNote();
    PublicationNote(const PublicationNote&) = delete;
    PublicationNote& operator=(const PublicationNote&) = delete;

private:
    QString m_path;
};

} // namespace doc::fileio
