/*
 * Keeps track of background requests by key, so that a result arriving late can be recognised as
 * outdated. begin creates a context, makes it the owner of its key and supersedes a running
 * predecessor; the context is later judged by the isCurrent functions and ended by finish or
 * cancel. operations_ holds the state by id, currentByKey_ leads from a key to its owner, and
 * retiredIds_ lists ended operations in the order they ended. These containers are guarded by
 * mutex_, and the helpers ending in Locked expect the caller to hold it.
 */
#include "doc-app/workspace/operation_registry.h"

namespace doc::app {

bool OperationContext::isValid() const
{
    // The cast to unsigned turns a negative kind into a huge number, -1 into 4294967295, so one
    // comparison rejects both ends of the range. Page id and page revision are optional and not
    // tested.
    return static_cast<std::uint32_t>(kind) <= kLastOperationKind && !operationId.isNull() && !workspaceId.isNull()
        && generation != 0 && !key.isEmpty();
}

bool operator==(const OperationContext& a, const OperationContext& b)
{
    return a.operationId == b.operationId && a.kind == b.kind && a.key == b.key && a.workspaceId == b.workspaceId
        && a.generation == b.generation && a.pageId == b.pageId && a.pageRevision == b.pageRevision;
}

OperationContext OperationRegistry::begin(OperationKind kind, QString key, const WorkspaceId& workspaceId,
                                          quint64 generation, const std::optional<PageId>& pageId,
                                          quint64 pageRevision)
{
    // A refused request gets a default context, which isValid rejects. Nothing is registered and a
    // running owner of the key is left alone.
    if (static_cast<std::uint32_t>(kind) > kLastOperationKind || workspaceId.isNull() || generation == 0) {
        return {};
    }
    // Kind 7 with a page gives "operation:7:" followed by the page id, so requests for different
    // pages run side by side. Without a page, requests of one kind share a key and supersede each
    // other, even across workspaces, as the key does not name the workspace.
    if (key.isEmpty()) {
        key = QStringLiteral("operation:%1").arg(static_cast<std::int32_t>(kind));
        if (pageId.has_value()) {
            key += QLatin1Char(':') + pageId->toString();
        }
    }

    OperationContext context;
    context.operationId = QUuid::createUuid();
    context.kind = kind;
    context.key = std::move(key);
    context.workspaceId = workspaceId;
    context.generation = generation;
    context.pageId = pageId;
    context.pageRevision = pageRevision;

    std::lock_guard lock(mutex_);
    const auto owner = currentByKey_.constFind(context.key);
    if (owner != currentByKey_.cend()) {
        const QUuid ownerId = owner.value();
        auto entry = operations_.find(ownerId);
        if (entry != operations_.end() && entry->state == OperationState::Running) {
            // The state must change before retireLocked runs, because that function does not erase
            // entries that are still running. The key itself needs no removal; the insert below
            // replaces its owner.
            entry->state = OperationState::Superseded;
            retireLocked(ownerId);
        }
    }
    operations_.insert(context.operationId, Entry{context, OperationState::Running});
    currentByKey_.insert(context.key, context.operationId);
    return context;
}

bool OperationRegistry::isCurrentLocked(const OperationContext& context) const
{
    const auto entry = operations_.constFind(context.operationId);
    if (entry == operations_.cend() || entry->state != OperationState::Running || entry->context != context) {
        return false;
    }
    return currentByKey_.value(context.key) == context.operationId;
}

bool OperationRegistry::isCurrent(const OperationContext& context) const
{
    if (!context.isValid()) {
        return false;
    }
    std::lock_guard lock(mutex_);
    return isCurrentLocked(context);
}

bool OperationRegistry::isCurrentForWorkspace(const OperationContext& context, const WorkspaceSnapshot& snapshot) const
{
    // The lock is released when isCurrent returns, so the answer holds for that moment and a newer
    // begin may follow at once. finish repeats the ownership check under the lock, and its return
    // value tells whether the operation still counted.
    return isCurrent(context) && snapshot.workspaceId == context.workspaceId
        && snapshot.generation == context.generation;
}

bool OperationRegistry::isCurrentForPage(const OperationContext& context, const WorkspaceSnapshot& snapshot) const
{
    if (!isCurrentForWorkspace(context, snapshot)) {
        return false;
    }
    if (!context.pageId.has_value()) {
        return true;
    }
    const doc::domain::PageRecord* page = snapshot.findPage(*context.pageId);
    if (page == nullptr) {
        return false;
    }
    // Revision 0 accepts the page at any revision. Otherwise a result made for revision 5 is
    // dropped once the page image is at 6.
    return context.pageRevision == 0 || context.pageRevision == page->imageRevision;
}

bool OperationRegistry::transitionLocked(const OperationContext& context, OperationState target)
{
    auto entry = operations_.find(context.operationId);
    // An operation leaves Running once. A second finish, or a finish after a cancel or a
    // supersede, returns false and changes nothing.
    if (entry == operations_.end() || entry->state != OperationState::Running || entry->context != context) {
        return false;
    }
    if (currentByKey_.value(context.key) != context.operationId) {
        return false;
    }
    entry->state = target;
    // Freeing the key keeps ended operations out of the functions that walk currentByKey_.
    currentByKey_.remove(context.key);
    retireLocked(context.operationId);
    return true;
}

void OperationRegistry::retireLocked(const QUuid& operationId)
{
    retiredIds_.enqueue(operationId);
    // When the 1025th operation ends, the one that ended first is erased and state() reports it as
    // Unknown from then on.
    while (retiredIds_.size() > kRetiredLimit) {
        const QUuid oldest = retiredIds_.dequeue();
        const auto entry = operations_.constFind(oldest);
        if (entry != operations_.cend() && entry->state != OperationState::Running) {
            operations_.erase(entry);
        }
    }
}

bool OperationRegistry::finish(const OperationContext& context)
{
    std::lock_guard lock(mutex_);
    return transitionLocked(context, OperationState::Finished);
}

bool OperationRegistry::cancel(const OperationContext& context)
{
    std::lock_guard lock(mutex_);
    return transitionLocked(context, OperationState::Cancelled);
}

int OperationRegistry::cancelWorkspace(const WorkspaceId& workspaceId)
{
    std::lock_guard lock(mutex_);
    // The targets are copied out first because transitionLocked removes keys from currentByKey_,
    // which must not happen while that map is being iterated.
    QList<OperationContext> targets;
    for (auto it = currentByKey_.cbegin(); it != currentByKey_.cend(); ++it) {
        const auto entry = operations_.constFind(it.value());
        if (entry != operations_.cend() && entry->state == OperationState::Running
            && entry->context.workspaceId == workspaceId) {
            targets.append(entry->context);
        }
    }
    int cancelled = 0;
    for (const OperationContext& context : targets) {
        if (transitionLocked(context, OperationState::Cancelled)) {
            ++cancelled;
        }
    }
    return cancelled;
}

OperationState OperationRegistry::state(const QUuid& operationId) const
{
    std::lock_guard lock(mutex_);
    const auto entry = operations_.constFind(operationId);
    // Unknown covers both an id that was never registered and one that has been forgotten.
    return entry == operations_.cend() ? OperationState::Unknown : entry->state;
}

QList<OperationContext> OperationRegistry::runningOperations() const
{
    std::lock_guard lock(mutex_);
    QList<OperationContext> running;
    running.reserve(currentByKey_.size());
    // Walking the keys is enough, since a running operation owns its key: begin hands the key over
    // when it supersedes, and an ending operation gives it up.
    for (auto it = currentByKey_.cbegin(); it != currentByKey_.cend(); ++it) {
        const auto entry = operations_.constFind(it.value());
        if (entry != operations_.cend() && entry->state == OperationState::Running) {
            running.append(entry->context);
        }
    }
    return running;
}

bool OperationRegistry::hasRunning(OperationKind kind) const
{
    std::lock_guard lock(mutex_);
    for (auto it = currentByKey_.cbegin(); it != currentByKey_.cend(); ++it) {
        const auto entry = operations_.constFind(it.value());
        if (entry != operations_.cend() && entry->state == OperationState::Running && entry->context.kind == kind) {
            return true;
        }
    }
    return false;
}

} // namespace doc::app
