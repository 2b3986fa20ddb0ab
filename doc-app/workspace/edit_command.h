#pragma once

#include "doc-domain/ids/page_id.h"
#include "doc-domain/records/annotation_layer.h"
#include "doc-domain/records/image_asset_ref.h"
#include "doc-domain/records/page_record.h"
#include "doc-domain/records/workspace_snapshot.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

namespace doc::app {

class EditWorkspace;
struct EditCommand;

using doc::domain::AnnotationLayer;
using doc::domain::ImageAssetRef;
using doc::domain::PageId;
using doc::domain::PageRecord;
using doc::domain::WorkspaceSnapshot;

// The page shows a new image. expectedImageRevision 0 accepts any revision.
struct ImageReplacement {
    PageId page;
    ImageAssetRef image;
    quint64 expectedImageRevision = 0;
};

// The page's annotation layer is replaced whole.
struct AnnotationReplacement {
    PageId page;
    AnnotationLayer layer;
};

// New pages stand before beforePage, or at the end when it is null.
struct PageInsertion {
    QList<PageRecord> pages;
    PageId beforePage;
};

struct PageDeletion {
    QList<PageId> pages;
    PageId preferredCurrentPage;
};

// The page ends directly before beforePage, or last when it is null.
struct PageMove {
    PageId page;
    PageId beforePage;
};

struct PageSplit {
    PageId sourcePage;
    PageRecord firstPage;
    PageRecord secondPage;
};

struct PageReplacement {
    PageId sourcePage;
    quint64 expectedSourceRevision = 0;
    QList<PageRecord> pages;
};

struct PageMerge {
    PageId firstPage;
    PageId secondPage;
    PageRecord mergedPage;
};

// Several pages show new images; every entry is checked before any changes.
struct BatchImageReplacement {
    QList<ImageReplacement> replacements;
};

// Children are applied in order to one draft and recorded as one step.
struct CompoundCommand {
    QList<std::shared_ptr<const EditCommand>> children;
};

// The variant index is the command's kind number.
using EditChange = std::variant<ImageReplacement,
                                AnnotationReplacement,
                                PageInsertion,
                                PageDeletion,
                                PageMove,
                                PageSplit,
                                PageReplacement,
                                PageMerge,
                                BatchImageReplacement,
                                CompoundCommand>;

// One named, undoable change of the workspace. Built whole, then shared as a
// pointer to const.
struct EditCommand {
    QString historyName;
    EditChange change;
};

// The result of the builders that turn tool results into one command: either
// a complete command or the reason there is none.
struct PreparedEditCommand {
    std::optional<EditCommand> command;
    QString error;

    bool isReady() const { return command.has_value() && error.isEmpty(); }
    bool isOk() const { return isReady(); }
};

using EditCommandBuildResult = PreparedEditCommand;

// Adds every page id the command brings into the workspace. Ids added
// before a failure stay in the set.
bool collectIntroducedPageIds(EditWorkspace& workspace, const EditCommand& command, QSet<PageId>* introduced,
                              QString* error = nullptr);

// Applies the command to a private copy of the current snapshot. On failure
// the draft may be half changed; the caller drops it.
bool applyEditCommandToDraft(EditWorkspace& workspace, const EditCommand& command, WorkspaceSnapshot* draft,
                             QString* error = nullptr);

// The provisional revision step of an image change; the workspace's
// reconciliation decides the published value.
bool advancePageRevision(quint64* revision, QString* error = nullptr);

} // namespace doc::app
