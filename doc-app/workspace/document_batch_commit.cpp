/*
 * Checks the page results of a finished batch against the live workspace and folds them into one
 * command, or returns the first refusal. Each result climbs the same ladder of checks (page
 * unchanged, output valid, geometry kind allowed, sizes agreeing) before its image joins the
 * shared batch. Pages whose mapping is not Identity then have their annotations mapped as well.
 * The workspace is only read, so a refusal halfway leaves nothing to undo.
 */
#include "doc-app/workspace/document_batch_commit.h"

#include "doc-app/workspace/annotation_layer_mapping.h"
#include "doc-app/workspace/edit_workspace.h"
#include "doc-app/workspace/image_edit_command_builder.h"
#include "doc-app/workspace/image_identity.h"
#include "doc-imaging/tools/tool_registry.h"

#include <QCoreApplication>

#include <cmath>

namespace doc::app {

namespace {

using doc::imaging::GeometryKind;

// Sets the error alone; the command keeps its default value.
PreparedEditCommand refused(const QString& message)
{
    PreparedEditCommand result;
    result.error = message;
    return result;
}

} // namespace

PreparedEditCommand buildBatchCommitCommand(const EditWorkspace& workspace, const DocumentBatchCommitJob& job,
                                            const QList<DocumentBatchCommitPage>& pages)
{
    const doc::imaging::ToolRegistration* registration = doc::imaging::findToolRegistration(job.tool.type);
    if (registration == nullptr || pages.isEmpty()) {
        return refused(QCoreApplication::translate("Quillo::doc-app/workspace/document_batch_commit",
                                                   "批处理提交缺少工具描述或页面结果"));
    }
    BatchImageReplacement batch;
    QList<AnnotationReplacement> annotations;
    for (const DocumentBatchCommitPage& result : pages) {
        const PageRecord* page = workspace.findPage(result.pageId);
        // The batch worked on a captured image. If the page has since been edited or removed,
        // committing would overwrite the newer state, so both revision and content must still
        // match the capture.
        if (page == nullptr || page->imageRevision != result.revision || !sameImageContent(page->imageAsset, result.input)) {
            return refused(QCoreApplication::translate("Quillo::doc-app/workspace/document_batch_commit",
                                                       "批处理提交前页面或 imageRevision 已变化"));
        }
        if (!doc::imaging::isValidMappedImageAsset({result.output, result.mapping}) || result.output.size.width() <= 0
            || result.output.size.height() <= 0 || result.output.dpi < 1) {
            return refused(QCoreApplication::translate("Quillo::doc-app/workspace/document_batch_commit",
                                                       "批处理执行器返回了无效图像或 GeometryMapping"));
        }
        // A one-for-one image replacement cannot express a change in the number of pages.
        if (result.mapping.kind == GeometryKind::Structure) {
            return refused(QCoreApplication::translate("Quillo::doc-app/workspace/document_batch_commit",
                                                       "逐页批处理不接受 split/merge 结构结果"));
        }
        // The registration's geometry values sit one above the enum, so enum value 0 is compared
        // as 1. Matching either the expected or the alternative kind is enough.
        const int kind = static_cast<int>(result.mapping.kind) + 1;
        if (registration->expectedGeometry != kind && registration->alternativeGeometry != kind) {
            return refused(QCoreApplication::translate("Quillo::doc-app/workspace/document_batch_commit",
                                                       "批处理结果 GeometryKind 与 ToolInvocation 不一致"));
        }
        if (!fuzzyEqualSize(result.mapping.sourceSize, QSizeF(result.input.size))) {
            return refused(QCoreApplication::translate("Quillo::doc-app/workspace/document_batch_commit",
                                                       "批处理几何映射源尺寸与捕获输入不一致"));
        }
        if (!fuzzyEqualSize(result.mapping.resultSize, QSizeF(result.output.size))) {
            return refused(QCoreApplication::translate("Quillo::doc-app/workspace/document_batch_commit",
                                                       "批处理几何映射输出尺寸与结果图像不一致"));
        }
        // The captured revision travels with the replacement, so it is compared again when the
        // command is applied.
        batch.replacements.append(ImageReplacement{result.pageId, result.output, result.revision});
        if (result.mapping.kind == GeometryKind::Identity) {
            continue;
        }
        AnnotationLayer layer = page->annotations;
        // Mapping needs a usable canvas. An empty layer can simply adopt the mapping's source
        // size, but for a layer with content the scale of its coordinates would be unknown, so it
        // is refused.
        if (!isPositiveFiniteSize(layer.canvasSize)) {
            if (!layer.isEmpty()) {
                return refused(QCoreApplication::translate("Quillo::doc-app/workspace/document_batch_commit",
                                                           "批处理页面的非空标注层缺少有效画布"));
            }
            layer.canvasSize = result.mapping.sourceSize;
        }
        const AnnotationLayerMappingResult mapped = mapAnnotationLayer(layer, result.mapping);
        if (!mapped.succeeded()) {
            return refused(mapped.message.isEmpty()
                               ? QCoreApplication::translate("Quillo::doc-app/workspace/document_batch_commit",
                                                             "批处理页面标注映射失败")
                               : mapped.message);
        }
        annotations.append(AnnotationReplacement{result.pageId, *mapped.layer});
    }

    const QString name =
        job.label.trimmed().isEmpty()
            ? QCoreApplication::translate("Quillo::doc-app/workspace/document_batch_commit", "文档批处理")
            : job.label;
    PreparedEditCommand prepared;
    if (annotations.isEmpty()) {
        prepared.command = EditCommand{name, std::move(batch)};
        return prepared;
    }
    // Children are applied in list order: the image batch first, then one annotation replacement
    // per remapped page. Five pages of which two were remapped give 1 + 2 = 3 children.
    CompoundCommand compound;
    compound.children.reserve(annotations.size() + 1);
    compound.children.append(std::make_shared<const EditCommand>(EditCommand{name, std::move(batch)}));
    // The loop variable is a non-const reference so that the layers can be moved out instead of
    // copied.
    for (AnnotationReplacement& replacement : annotations) {
        compound.children.append(std::make_shared<const EditCommand>(EditCommand{name, std::move(replacement)}));
    }
    prepared.command = EditCommand{name, std::move(compound)};
    return prepared;
}

} // namespace doc::app
