/*
 * Settles the race between cancelling a job and publishing its output with atomic swaps on one
 * state value, and tells whether a job is complete.
 */
#include "doc-app/controllers/document_output_records.h"

namespace doc::app {

bool OutputCancellationToken::tryBeginPublish() const
{
    int expected = Running;
    return state_.compare_exchange_strong(expected, Publishing);
}

void OutputCancellationToken::finishPublish() const
{
    // Changes nothing unless tryBeginPublish succeeded first; a cancelled job stays Cancelled.
    int expected = Publishing;
    state_.compare_exchange_strong(expected, Published);
}

bool OutputCancellationToken::cancel() const
{
    int expected = Running;
    return state_.compare_exchange_strong(expected, Cancelled);
}

bool OutputJob::isValid() const
{
    // The null test must stand before the digest checks, which read the snapshot.
    return static_cast<std::uint32_t>(kind) <= kLastOutputKind && context.isValid() && snapshot != nullptr
        && doc::domain::isSha256Digest(snapshot->workspaceFingerprint)
        && doc::domain::isSha256Digest(snapshot->contentFingerprint);
}

QByteArray OutputJob::workspaceFingerprint() const
{
    return snapshot ? snapshot->workspaceFingerprint : QByteArray();
}

QByteArray OutputJob::contentFingerprint() const
{
    return snapshot ? snapshot->contentFingerprint : QByteArray();
}

} // namespace doc::app
