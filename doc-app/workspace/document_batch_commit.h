#pragma once

#include "doc-app/workspace/edit_command.h"
#include "doc-domain/records/tool_invocation.h"
#include "doc-imaging/geometry_mapping.h"

#include <QList>
#include <QString>

namespace doc::app {

class EditWorkspace;

// One page result of a document batch as the controller hands it over.
struct DocumentBatchCommitPage {
    PageId pageId;
    // The page's imageRevision and image when the batch started.
    quint64 revision = 0;
    ImageAssetRef input;
    ImageAssetRef output;
    doc::imaging::GeometryMapping mapping;
};

using DocumentBatchPageCommit = DocumentBatchCommitPage;

// What the builder reads of the running batch.
struct DocumentBatchCommitJob {
    doc::domain::ToolInvocation tool;
    QString label;
};

// Turns the page results of a finished batch into one command that replaces
// every page image at once (and carries moved annotations along), or says
// why there is none. Changes nothing itself.
PreparedEditCommand buildBatchCommitCommand(const EditWorkspace& workspace, const DocumentBatchCommitJob& job,
                                            const QList<DocumentBatchCommitPage>& pages);

} // namespace doc::app
