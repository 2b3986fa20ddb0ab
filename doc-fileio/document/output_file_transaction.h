#pragma once

#include <QList>
#include <QString>

namespace doc::app {

// Publishes a set of completely written stage files as one unit: existing
// targets are moved aside to backups in their own directory, the stages are
// renamed into place, and on any failure everything is put back.
//
// Every writer: take stagePathFor(target), write and close the whole output
// there, append(stage, target); on a failure or cancel call discardStaged();
// otherwise publish() and report its message when it returns false.
class OutputFileTransaction
{
public:
    struct Entry {
        QString stagePath;
        QString targetPath;
    };

    // ".<base>.quillo-stage-<32 hex><.suffix>" beside the target; a new
    // random name on every call. Touches no file.
    static QString stagePathFor(const QString& targetPath);

    void append(const QString& stagePath, const QString& targetPath);
    const QList<Entry>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }

    // Removes every non-empty stage file; the entries stay.
    void discardStaged() const;

    // On failure *error (when given) receives one message, and no stage file
    // of the transaction is left behind.
    bool publish(QString* error);

private:
    struct PublicationRecord;
    static void rollback(const QList<PublicationRecord>& records);

    QList<Entry> m_entries;
};

} // namespace doc::app
