/*
 * Starts save, export, print and preview jobs from an immutable document snapshot, hands them to
 * an output gateway and reports how each one ended. A start passes through validation, an asset
 * lease and registration before the job enters a table and is submitted. A job leaves that table
 * once, through completion, cancellation, supersession or shutdown, and whoever removes it is the
 * one who may report it. The table and its index by key share one mutex, while callbacks and the
 * gateway submission run outside it.
 */
#include "doc-app/controllers/document_output_controller.h"

#include "doc-app/workspace/edit_workspace.h"
#include "doc-domain/output/output_document_fingerprint.h"
#include "doc-fileio/assets/image_asset_lease.h"

#include <QHash>

#include <exception>
#include <mutex>
#include <optional>

namespace doc::app {

namespace {

using doc::domain::OutputDocumentSnapshot;

struct KindTraits {
    QString key;
    OperationKind operation;
};

// The key decides which jobs replace each other. Save and SaveAs share an operation kind but have
// separate keys, so in this controller's table a SaveAs leaves a running Save alone, while a
// second Save takes the place of the first. Preview runs as an Export operation under its own key.
KindTraits traitsOf(OutputKind kind)
{
    switch (kind) {
    case OutputKind::Save:
        return {QStringLiteral("document-output:save"), OperationKind::Save};
    case OutputKind::SaveAs:
        return {QStringLiteral("document-output:save-as"), OperationKind::Save};
    case OutputKind::Export:
        return {QStringLiteral("document-output:export"), OperationKind::Export};
    case OutputKind::Print:
        return {QStringLiteral("document-output:print"), OperationKind::Print};
    case OutputKind::Preview:
    default:
        return {QStringLiteral("document-output:preview"), OperationKind::Export};
    }
}

// Collects each image the output will read, so that one lease can cover them all. Repeats are
// kept: an image used on two pages is listed twice.
QList<ImageAssetRef> snapshotAssets(const OutputDocumentSnapshot& snapshot)
{
    QList<ImageAssetRef> refs;
    for (const doc::domain::OutputPage& page : snapshot.pages) {
        refs.append(page.imageAsset);
        for (const doc::domain::AnnotationObject& annotation : page.annotations.objects) {
            // Annotations without an image carry a blank hash and have nothing to lease.
            if (doc::domain::isNonBlank(annotation.imageAsset.hash)) {
                refs.append(annotation.imageAsset);
            }
        }
    }
    return refs;
}

} // namespace

// Owned through a shared_ptr so that the completion handler given to the gateway can hold a weak
// reference and do nothing once the controller is gone.
class DocumentOutputController::State : public std::enable_shared_from_this<DocumentOutputController::State> {
public:
    struct Entry {
        OperationContext context;
        OutputKind kind = OutputKind::Save;
        QString key;
        // Both fingerprints are copied from the snapshot at start; cancel() matches a job against
        // them, and reports carry the workspace one.
        QByteArray workspaceFingerprint;
        QByteArray contentFingerprint;
        // Held until the entry is dropped; shared only so the entry can live
        // in a hash table.
        std::shared_ptr<doc::fileio::ImageAssetLease> lease;
        // Shared with the gateway, which receives the same token at submission, so cancelling it
        // here is visible there.
        std::shared_ptr<const OutputCancellationToken> token;
        Callback callback;
    };

    State(EditWorkspace& workspace, OperationRegistry& registry, doc::fileio::ImageAssetStore& store,
          IOutputGateway& gateway)
        : workspace(workspace)
        , registry(registry)
        , store(store)
        , gateway(gateway)
    {
    }

    OutputJob start(const OutputRequest& request, std::shared_ptr<const OutputDocumentSnapshot> snapshot,
                    Callback onFinished);
    void onGatewayFinished(const OperationContext& context, OutputGatewayResult result);
    bool cancel(const OutputJob& job);
    void stop();

private:
    // Removes and returns the entry, or nullopt if another path took it first. The caller must
    // hold the mutex.
    std::optional<Entry> takeLocked(const QUuid& operationId)
    {
        const auto found = jobs.find(operationId);
        if (found == jobs.end()) {
            return std::nullopt;
        }
        Entry entry = std::move(found.value());
        jobs.erase(found);
        // The index is cleared only if it still names this job, so removing an entry cannot drop a
        // different job's place under the key.
        if (latestByKey.value(entry.key) == operationId) {
            latestByKey.remove(entry.key);
        }
        return entry;
    }

    // Moves the callback out before calling it, so an entry reports at most once. Call it without
    // the mutex, because the callback may start or cancel another job.
    static void report(Entry& entry, int status, const QString& message)
    {
        if (entry.callback) {
            Callback call = std::move(entry.callback);
            call(SaveOutcome{entry.context.workspaceId, entry.workspaceFingerprint, status, message});
        }
    }

    EditWorkspace& workspace;
    OperationRegistry& registry;
    doc::fileio::ImageAssetStore& store;
    IOutputGateway& gateway;
    // Guards accepting, jobs and latestByKey. It is not recursive, so no callback may run while it
    // is held.
    std::mutex mutex;
    bool accepting = true;
    QHash<QUuid, Entry> jobs;
    // Each id here is also a key in jobs: both are inserted under one lock and removed together.
    // This leaves at most one job per key.
    QHash<QString, QUuid> latestByKey;
};

OutputJob DocumentOutputController::State::start(const OutputRequest& request,
                                                 std::shared_ptr<const OutputDocumentSnapshot> snapshot,
                                                 Callback onFinished)
{
    // Reports the failure synchronously, so the callback runs before start() returns its empty
    // job. It reads snapshot and onFinished by reference, so neither may be moved from while a
    // refusal is still possible.
    const auto refuse = [&](const QString& message) {
        if (onFinished) {
            SaveOutcome outcome;
            outcome.workspaceId = snapshot ? snapshot->workspaceId : workspace.snapshot().workspaceId;
            outcome.workspaceFingerprint = snapshot ? snapshot->workspaceFingerprint : QByteArray();
            outcome.status = static_cast<int>(OutputStatus::Failed);
            outcome.message = message;
            onFinished(std::move(outcome));
        }
        return OutputJob{};
    };
    if (!workspace.isOpen()) {
        return refuse(QStringLiteral("No edit workspace is open"));
    }
    // The unsigned cast lets one comparison reject both ends: a kind of -1 becomes 4294967295 and
    // fails as well.
    if (static_cast<std::uint32_t>(request.kind) > kLastOutputKind) {
        return refuse(QStringLiteral("Output kind is invalid"));
    }
    if (!workspace.usesAssetStore(&store)) {
        return refuse(QStringLiteral("Output asset store does not match the edit workspace"));
    }
    if (!snapshot) {
        return refuse(QStringLiteral("Missing immutable output snapshot"));
    }
    const WorkspaceSnapshot& current = workspace.snapshot();
    if (snapshot->workspaceId != current.workspaceId || snapshot->generation != current.generation) {
        return refuse(QStringLiteral("Output snapshot belongs to a stale workspace"));
    }
    const QString invalid = doc::domain::validateOutputDocumentSnapshot(*snapshot);
    if (!invalid.isEmpty()) {
        return refuse(invalid);
    }
    // The digest is recomputed from the snapshot rather than trusted, since it later identifies
    // the job and tells the workspace which state was saved.
    if (!doc::domain::isSha256Digest(snapshot->workspaceFingerprint)
        || snapshot->workspaceFingerprint != doc::domain::outputWorkspaceFingerprint(*snapshot)) {
        return refuse(QStringLiteral("Output workspace fingerprint is invalid"));
    }
    if (!doc::domain::isSha256Digest(snapshot->contentFingerprint)
        || snapshot->contentFingerprint != doc::domain::outputContentFingerprint(*snapshot)) {
        return refuse(QStringLiteral("Output content fingerprint is invalid"));
    }
    QString leaseError;
    // Taken before the operation is registered, so a failed lease leaves nothing to undo in the
    // registry.
    std::shared_ptr<doc::fileio::ImageAssetLease> lease
        = doc::fileio::ImageAssetLease::acquireFromStore(store, snapshotAssets(*snapshot), &leaseError);
    if (!lease) {
        return refuse(leaseError.isEmpty() ? QStringLiteral("Failed to retain output image assets") : leaseError);
    }
    auto token = std::make_shared<const OutputCancellationToken>();
    const KindTraits traits = traitsOf(request.kind);
    const OperationContext context
        = registry.begin(traits.operation, traits.key, current.workspaceId, current.generation);
    if (!context.isValid()) {
        return refuse(QStringLiteral("Failed to register output operation"));
    }

    std::optional<Entry> older;
    {
        std::lock_guard lock(mutex);
        // stop() may have run since the checks above. The operation just begun is cancelled again,
        // and as in stop() no callback is made.
        if (!accepting) {
            registry.cancel(context);
            return {};
        }
        const auto latest = latestByKey.constFind(traits.key);
        if (latest != latestByKey.cend()) {
            older = takeLocked(latest.value());
        }
        // The entry must be in the table before submission, because a gateway may finish inside
        // submit() and its result would otherwise find no job.
        jobs.insert(context.operationId, Entry{context, request.kind, traits.key, snapshot->workspaceFingerprint,
                                               snapshot->contentFingerprint, std::move(lease), token,
                                               std::move(onFinished)});
        latestByKey.insert(traits.key, context.operationId);
    }
    // Two exports in a row show the effect: the first is taken out and reported as Cancelled here,
    // and its later gateway result finds no entry and is ignored.
    if (older) {
        // A job already publishing keeps publishing; its report is this one.
        older->token->cancel();
        report(*older, static_cast<int>(OutputStatus::Cancelled), QStringLiteral("Output task was superseded"));
    }
    const std::weak_ptr<State> weak = weak_from_this();
    std::function<void(OutputGatewayResult)> finished = [weak, context](OutputGatewayResult result) {
        if (const std::shared_ptr<State> state = weak.lock()) {
            state->onGatewayFinished(context, std::move(result));
        }
    };
    // An exception becomes a Failed result on the normal path. If the gateway had already reported
    // before throwing, the entry is gone and this second result is dropped.
    try {
        gateway.submit(request, snapshot, token, finished);
    } catch (const std::exception& e) {
        finished({static_cast<int>(OutputStatus::Failed), QString::fromUtf8(e.what())});
    } catch (...) {
        finished({static_cast<int>(OutputStatus::Failed), QStringLiteral("Output gateway threw an unknown exception")});
    }
    return {context, request.kind, std::move(snapshot)};
}

void DocumentOutputController::State::onGatewayFinished(const OperationContext& context, OutputGatewayResult result)
{
    std::optional<Entry> entry;
    {
        std::lock_guard lock(mutex);
        if (!accepting) {
            return;
        }
        entry = takeLocked(context.operationId);
    }
    if (!entry) {
        return;
    }
    // Currency is read before finish() closes the operation. finish() is called even for a stale
    // job, so the registry entry is closed either way.
    const bool current = registry.isCurrentForWorkspace(entry->context, workspace.snapshot());
    const bool finished = registry.finish(entry->context);
    int status = static_cast<int>(OutputStatus::Cancelled);
    QString message = QStringLiteral("Output result belongs to a stale or superseded task");
    if (current && finished) {
        // Only 0, 1 and 2 are passed on; a 3 or a -1 is reported as Failed.
        if (result.status >= 0 && result.status < 3) {
            status = result.status;
            message = result.message;
            // Only a plain Save marks the workspace saved. The fingerprint is that of the written
            // snapshot, as the workspace may have been edited during the save.
            if (entry->kind == OutputKind::Save && status == static_cast<int>(OutputStatus::Succeeded)) {
                workspace.markSaved(entry->workspaceFingerprint);
            }
        } else {
            status = static_cast<int>(OutputStatus::Failed);
            message = QStringLiteral("Output gateway returned an invalid status");
        }
    }
    report(*entry, status, message);
}

// Returns true only if this call ended the job and reported it as Cancelled. A finished,
// superseded or mismatched job gives false and no report.
bool DocumentOutputController::State::cancel(const OutputJob& job)
{
    if (static_cast<std::uint32_t>(job.kind) > kLastOutputKind || !job.context.isValid() || !job.snapshot
        || !doc::domain::isSha256Digest(job.workspaceFingerprint())
        || !doc::domain::isSha256Digest(job.contentFingerprint())) {
        return false;
    }
    std::optional<Entry> entry;
    {
        std::lock_guard lock(mutex);
        const auto found = jobs.constFind(job.context.operationId);
        if (found == jobs.cend() || found->kind != job.kind || found->context != job.context
            || found->workspaceFingerprint != job.workspaceFingerprint()
            || found->contentFingerprint != job.contentFingerprint()) {
            return false;
        }
        // If the token refuses, the entry stays in the table and the gateway's own result will be
        // reported later.
        if (!found->token->cancel()) {
            return false;
        }
        entry = takeLocked(job.context.operationId);
    }
    registry.cancel(entry->context);
    report(*entry, static_cast<int>(OutputStatus::Cancelled), QStringLiteral("Output task was cancelled"));
    return true;
}

// Drops all jobs without calling their callbacks. Results that arrive afterwards are turned away
// by the accepting flag.
void DocumentOutputController::State::stop()
{
    QHash<QUuid, Entry> dropped;
    {
        std::lock_guard lock(mutex);
        accepting = false;
        // Moved out so that tokens and registry are cancelled without the lock; the entries and
        // their lease references go only when this function returns.
        dropped = std::move(jobs);
        jobs.clear();
        latestByKey.clear();
    }
    for (const Entry& entry : std::as_const(dropped)) {
        entry.token->cancel();
        registry.cancel(entry.context);
    }
}

DocumentOutputController::DocumentOutputController(EditWorkspace& workspace, OperationRegistry& registry,
                                                   doc::fileio::ImageAssetStore& store, IOutputGateway& gateway)
    : state_(std::make_shared<State>(workspace, registry, store, gateway))
{
}

DocumentOutputController::~DocumentOutputController()
{
    // The local pointer keeps the state alive through stop(), while the emptied member makes any
    // further start or cancel return at once.
    const std::shared_ptr<State> state = std::move(state_);
    if (state) {
        state->stop();
    }
}

OutputJob DocumentOutputController::startWithSnapshot(const OutputRequest& request,
                                                      std::shared_ptr<const doc::domain::OutputDocumentSnapshot> snapshot,
                                                      Callback onFinished)
{
    if (!state_) {
        return {};
    }
    return state_->start(request, std::move(snapshot), std::move(onFinished));
}

bool DocumentOutputController::cancel(const OutputJob& job)
{
    return state_ && state_->cancel(job);
}

} // namespace doc::app
