/*
 * Turns one tool request into a stored output image, or into a failure with a message. The request
 * is checked first, at little cost; then memory is reserved, the input decoded and, where the tool
 * calls for it, scaled to a preview proxy. The engine's output and geometry are compared with the
 * canvases before anything is stored, so a refused result leaves no asset behind. Once stored, the
 * output's reference passes to a lease that travels in the result. Exceptions from any of these
 * steps are turned into a failed result at the outer function.
 */
#include "doc-app/executors/image_edit_execution.h"

#include "doc-app/images/image_read_service.h"
#include "doc-domain/records/value_rules.h"
#include "doc-imaging/book/single_page_rectification_engine.h"
#include "doc-imaging/processor/image_tool_dispatcher.h"
#include "doc-imaging/tools/auto_orient_tool.h"
#include "doc-imaging/tools/color_adjust_tool.h"
#include "doc-imaging/tools/deskewer.h"
#include "doc-imaging/tools/page_utility_tool.h"
#include "doc-imaging/tools/scan_cleanup_tool.h"
#include "doc-imaging/tools/tool_engine_routing.h"
#include "doc-imaging/tools/tool_registry.h"
#include "doc-imaging/tools/transform_tool.h"
#include "doc-integration/resources/image_resource_governor.h"

#include <QCoreApplication>
#include <QDebug>

#include <exception>

namespace doc::app {

using doc::domain::ToolType;
using doc::imaging::GeometryMapping;
using doc::integration::ImageResourceGovernor;
using doc::integration::ImageResourceKind;

namespace {

// Relies on the result's default status being Failed; output, lease and thumbnail stay empty, so a
// failure owns nothing.
ImageEditExecutionResult failed(const QString& message)
{
    ImageEditExecutionResult result;
    result.error = message;
    return result;
}

// Zero counts as missing for the page revision and the request id. A batch page passes its job id
// as the request id, so that must be nonzero too.
bool identityComplete(const ImageEditExecutionRequest& request, int expectedKind)
{
    const OperationContext& operation = request.operation;
    return operation.isValid() && static_cast<int>(operation.kind) == expectedKind && operation.pageId.has_value()
        && operation.pageRevision != 0 && request.requestId != 0 && doc::domain::isNonBlank(request.input.hash)
        && !request.input.size.isEmpty() && request.input.dpi > 0;
}

// Tools that yield page metadata rather than a page image.
bool yieldsPageImage(ToolType type)
{
    const int value = static_cast<int>(type);
    return value >= 1 && value <= 22 && type != ToolType::Ocr && type != ToolType::Barcode
        && type != ToolType::BatchBlankDetect;
}

// The tools whose case in runEngine takes its mapping from the engine. The list and that switch
// must agree: a tool that moves pixels but falls to the default case there would be given an
// identity mapping.
bool hasTypedEngine(ToolType type)
{
    switch (type) {
    case ToolType::Rotate:
    case ToolType::Resize:
    case ToolType::Crop:
    case ToolType::DocumentUnwarp:
    case ToolType::BatchUnifiedSize:
    case ToolType::RemoveBorder:
    case ToolType::Deskew:
        return true;
    default:
        return false;
    }
}

// A null output is how an engine reports failure; runChecked tests for it and supplies the
// message.
struct EngineRun {
    QImage output;
    GeometryMapping mapping;
    QString note;
    bool inputKept = false;
};

// Picks the engine by tool type and returns its output with the mapping from the working image to
// it. Engines that move pixels fill in the mapping themselves; colour and other pixel tools get an
// identity mapping of the working size. Nothing is validated here, as runChecked does that for all
// cases alike.
EngineRun runEngine(ToolType type, const doc::imaging::ImageEngineRequest& engine, const QImage& working, bool preview)
{
    EngineRun run;
    switch (type) {
    case ToolType::Rotate:
        // Rotate covers two engine families, told apart by engine id. An id belonging to neither
        // leaves the output null, which ends as a failed run.
        if (doc::imaging::isTransformTool(engine.engineId)) {
            run.output = doc::imaging::applyQuickTransform(engine.engineId, working, engine.params, &run.mapping);
        } else if (doc::imaging::isAutoOrientTool(engine.engineId)) {
            run.output = doc::imaging::autoOrientImage(engine.engineId, working, engine.params, &run.mapping);
        }
        break;
    case ToolType::Resize:
    case ToolType::BatchUnifiedSize:
        run.output = doc::imaging::applyResizeTool(working, engine.params, &run.mapping);
        break;
    case ToolType::Crop:
        run.output = doc::imaging::applyCropTool(working, engine.params, &run.mapping);
        break;
    case ToolType::RemoveBorder:
        run.output = doc::imaging::applyRemoveBorderTool(working, engine.params, &run.mapping);
        break;
    case ToolType::Deskew:
        run.output = doc::imaging::applyDeskewTool(working, engine.params, &run.mapping);
        break;
    case ToolType::DocumentUnwarp: {
        const doc::imaging::SinglePageRectificationEngine rectifier(QString(), nullptr);
        const doc::imaging::SinglePageRectificationResult result = rectifier.rectify(working, false, nullptr);
        run.output = doc::imaging::makeDocumentUnwarpToolResult(working, result, preview);
        // With no page found the mapping stays as default-constructed, and the geometry checks in
        // runChecked decide whether the output can stand.
        if (!result.pages.isEmpty()) {
            run.mapping = result.pages.first().mapping;
        }
        // Only an apply is marked as kept and given the note; a preview of the same page returns
        // its picture without either.
        if (!preview && !result.isReliableSinglePage()) {
            run.note = QCoreApplication::translate("Quillo::doc-app/executors/image_tool_run",
                                                   "未识别到唯一且边界可靠的单页，已保留完整原图");
            run.inputKept = true;
        }
        break;
    }
    case ToolType::ColorMode: {
        // A colour mode that cannot run (smart enhancement without its
        // models) leaves the page as it was; the user is told why.
        QString reason;
        run.output = doc::imaging::applyColorAdjustTool(engine.engineId, working, engine.params, &reason);
        run.mapping = GeometryMapping::identity(QSizeF(working.size()));
        if (!reason.isEmpty()) {
            run.note = QCoreApplication::translate("Quillo::doc-app/executors/image_tool_run",
                                                   "智能增强未能运行，页面保持原样：%1")
                           .arg(reason);
            run.inputKept = true;
        }
        break;
    }
    default:
        run.output = doc::imaging::dispatchImageTool(engine.engineId, working, engine.params);
        run.mapping = GeometryMapping::identity(QSizeF(working.size()));
        break;
    }
    return run;
}

// True when a run handed its input back: same pixels, and a mapping that
// moves nothing (a symmetric page turned half way keeps its pixels, yet its
// annotations must still turn). Such an apply is no edit, whichever tool ran.
bool keptInput(const QImage& input, const EngineRun& run)
{
    // The cheap tests come first, and pixels are compared only when size and mapping already
    // agree. A null output has size 0 x 0 and so leaves here as not kept.
    if (run.output.size() != input.size()) {
        return false;
    }
    const GeometryMapping& m = run.mapping;
    // An identity matrix alone is not enough: for a 1000 x 800 input the source rectangle must be
    // empty or exactly (0, 0, 1000, 800). A rectangle covering only part of the page means that
    // pixels were selected.
    const bool still = m.kind == doc::imaging::GeometryKind::Identity
                       || (m.kind == doc::imaging::GeometryKind::Transform && m.transform.isIdentity()
                           && (m.sourceRect.isEmpty() || m.sourceRect == QRectF(QPointF(0, 0), QSizeF(input.size()))));
    if (!still) {
        return false;
    }
    if (run.output.format() == input.format()) {
        return run.output == input;
    }
    // An engine may return the same picture in another pixel format, such as RGB32 for an 8-bit
    // grey page. Both sides are brought to ARGB32 so that the format alone does not make it an
    // edit.
    return run.output.convertToFormat(QImage::Format_ARGB32) == input.convertToFormat(QImage::Format_ARGB32);
}

// Qt's fuzzy rule, side by side.
bool sameSize(const QSizeF& a, const QSizeF& b)
{
    // Mapping sizes are floating point and may carry rounding from the transform, so exact
    // equality would refuse good results; a whole pixel of difference still fails.
    return doc::domain::fuzzyEqual(a.width(), b.width()) && doc::domain::fuzzyEqual(a.height(), b.height());
}

ImageEditExecutionResult runChecked(const ImageEditExecutionRequest& request,
                                    const std::shared_ptr<doc::fileio::ImageAssetStore>& store, int expectedScope,
                                    int expectedKind)
{
    if (!store) {
        return failed(
            QCoreApplication::translate("Quillo::doc-app/executors/image_tool_run", "图像执行网关缺少资产仓库"));
    }
    if (!identityComplete(request, expectedKind)) {
        return failed(QCoreApplication::translate("Quillo::doc-app/executors/image_tool_run",
                                                  "图像执行请求缺少完整任务身份或输入资产"));
    }
    const doc::domain::ToolInvocation& tool = request.tool;
    // The preview flag is held by both the tool and the request. The proxy size is worked out from
    // the tool, while the engine, the kept-input test and the thumbnail go by the request, so the
    // two must agree before the run starts.
    if (static_cast<int>(tool.scope) != expectedScope || tool.preview != request.preview) {
        return failed(QCoreApplication::translate("Quillo::doc-app/executors/image_tool_run",
                                                  "图像执行范围或预览标记与任务类型不一致"));
    }
    const doc::imaging::ToolRegistration* registration = doc::imaging::findToolRegistration(tool.type);
    if (!registration || registration->executor != doc::domain::ToolExecutorKind::ImageEngine) {
        return failed(
            QCoreApplication::translate("Quillo::doc-app/executors/image_tool_run", "工具没有注册到图像编辑控制器"));
    }
    if (!yieldsPageImage(tool.type)) {
        return failed(QCoreApplication::translate("Quillo::doc-app/executors/image_tool_run",
                                                  "该工具的页面元数据结果尚未接入，已拒绝执行"));
    }
    // Tools registered with identity geometry may run through the general dispatcher, and their
    // output size is checked again below. Any other tool needs an engine that reports its own
    // mapping, or it is refused here before memory is reserved.
    const bool pixelOnly = registration->expectedGeometry == doc::imaging::kToolGeometryIdentity;
    if (!pixelOnly && !hasTypedEngine(tool.type)) {
        return failed(QCoreApplication::translate("Quillo::doc-app/executors/image_tool_run",
                                                  "该工具尚未提供可验证的真实几何映射，已拒绝执行"));
    }
    QString routeError;
    const std::optional<doc::imaging::ImageEngineRequest> engine
        = doc::imaging::buildImageEngineRequest(tool, &routeError);
    if (!engine) {
        return failed(routeError.isEmpty() ? QCoreApplication::translate("Quillo::doc-app/executors/image_tool_run",
                                                                         "类型化工具无法映射到真实图像引擎")
                                           : routeError);
    }

    // Held until the run ends, on every path.
    const std::shared_ptr<ImageResourceGovernor::Lease> memory = ImageResourceGovernor::instance()->acquire(
        ImageResourceKind::processingEstimate, ImageResourceGovernor::estimateProcessingBytes(request.input.size));
    const ImageReadResult read = ImageReadService::forStore(store)->readOriginal(request.input);
    const QImage decoded = read.image();
    if (decoded.isNull()) {
        return failed(read.error.isEmpty() ? QCoreApplication::translate("Quillo::doc-app/executors/image_tool_run",
                                                                         "无法读取图像编辑输入资产")
                                           : read.error);
    }
    // The memory reservation was estimated from the recorded size, so an image that decodes to
    // another size is refused rather than processed under a wrong estimate.
    if (decoded.size() != request.input.size) {
        return failed(QCoreApplication::translate("Quillo::doc-app/executors/image_tool_run",
                                                  "图像编辑资产的实际尺寸与捕获元数据不一致"));
    }
    const QSize proxy = doc::imaging::previewProxySize(tool, decoded.size());
    if (proxy.isEmpty()) {
        return failed(
            QCoreApplication::translate("Quillo::doc-app/executors/image_tool_run", "图像编辑预览代理尺寸无效"));
    }
    // QImage shares its pixels, so this assignment copies none; when no proxy is needed the engine
    // works on the decoded image itself.
    QImage working = decoded;
    if (proxy != decoded.size()) {
        // Ignoring the aspect ratio makes the result exactly the proxy size, where keeping it
        // could round one side differently and fail the next test. From here on the geometry is
        // relative to this working image, not to the full-size input.
        working = decoded.scaled(proxy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (working.isNull() || working.size() != proxy) {
            return failed(
                QCoreApplication::translate("Quillo::doc-app/executors/image_tool_run", "无法生成图像工具预览代理"));
        }
    }

    EngineRun run = runEngine(tool.type, *engine, working, request.preview);
    // Only a full-size apply can count as unchanged, since a scaled working image no longer holds
    // the input's pixels. An engine that has already declared the input kept skips the pixel
    // comparison.
    if (!request.preview && !run.inputKept && proxy == decoded.size() && keptInput(working, run)) {
        run.inputKept = true;
    }
    if (run.output.isNull()) {
        return failed(
            QCoreApplication::translate("Quillo::doc-app/executors/image_tool_run", "真实图像算法没有产生有效输出"));
    }
    // The mapping must describe exactly the images at hand. A quarter turn of a 2000 x 3000 page
    // has to report source 2000 x 3000 and result 3000 x 2000, and the output must measure 3000 x
    // 2000. A mismatch would place anything positioned through the mapping wrongly, so nothing is
    // stored.
    if (!run.mapping.isValid() || !sameSize(run.mapping.sourceSize, QSizeF(working.size()))
        || !sameSize(run.mapping.resultSize, QSizeF(run.output.size()))) {
        return failed(QCoreApplication::translate("Quillo::doc-app/executors/image_tool_run",
                                                  "真实图像算法返回的几何映射与输入输出画布不一致"));
    }
    if (pixelOnly && run.output.size() != working.size()) {
        return failed(QCoreApplication::translate("Quillo::doc-app/executors/image_tool_run",
                                                  "PixelOnly 工具改变了图像尺寸，输出未提交"));
    }

    doc::fileio::ImageAssetMetadata metadata;
    // The output keeps the input's dpi whatever its new size. A page resized from 2480 to 1240
    // pixels at 300 dpi therefore shrinks from about 8.27 to 4.13 inches in width.
    metadata.dpi = request.input.dpi;
    metadata.encodeJpeg = 0;
    metadata.jpegQuality = 100;
    const doc::fileio::ImageAssetPutResult put = store->put(run.output, metadata);
    if (!put.isOk()) {
        // A failed put may still name an asset; its reference is given back here because no lease
        // exists yet to do so.
        if (doc::domain::isNonBlank(put.ref.hash)) {
            store->release(put.ref, nullptr);
        }
        return failed(put.error.isEmpty() ? QCoreApplication::translate("Quillo::doc-app/executors/image_tool_run",
                                                                        "无法无损保存图像编辑输出")
                                          : put.error);
    }
    QString adoptError;
    // The lease takes over the reference that put returned. Until this succeeds, each way out has
    // to release that reference by hand; afterwards dropping the lease does it.
    std::unique_ptr<doc::fileio::ImageAssetLease> lease = doc::fileio::ImageAssetLease::adopt(store, put.ref, &adoptError);
    if (!lease) {
        QString message = adoptError.isEmpty() ? QCoreApplication::translate("Quillo::doc-app/executors/image_tool_run",
                                                                             "无法接管图像编辑输出资产")
                                               : adoptError;
        QString releaseError;
        // If the release fails as well, both messages are joined, so the first cause is not lost
        // behind the second.
        if (!store->release(put.ref, &releaseError)) {
            message = QStringLiteral("%1；%2").arg(
                message, releaseError.isEmpty()
                             ? QCoreApplication::translate("Quillo::doc-app/executors/image_tool_run",
                                                           "无法回收未移交的图像输出资产")
                             : releaseError);
        }
        return failed(message);
    }

    ImageEditExecutionResult result;
    result.status = ImageEditExecutionStatus::Succeeded;
    result.output.asset = put.ref;
    result.output.mapping = run.mapping;
    result.outputLease = std::move(lease);
    if (!request.preview) {
        // The height follows the aspect ratio: 2000 x 3000 becomes 200 x 300. Pages narrower than
        // 200 pixels are enlarged to that width.
        result.thumbnail = run.output.scaledToWidth(200, Qt::SmoothTransformation);
    }
    result.note = run.note;
    result.inputKept = run.inputKept;
    return result;
}

} // namespace

ImageEditExecutionResult runImageTool(const ImageEditExecutionRequest& request,
                                      const std::shared_ptr<doc::fileio::ImageAssetStore>& store, int expectedScope,
                                      int expectedKind)
{
    // The job's edge: a throw from an engine, the read or the store must
    // still answer the caller, or its preview, apply or batch page would wait
    // for ever. The memory reservation and the leases unwind with the stack.
    QString detail;
    try {
        return runChecked(request, store, expectedScope, expectedKind);
    } catch (const std::exception& error) {
        detail = QString::fromUtf8(error.what());
    } catch (...) {
        detail = QStringLiteral("unknown");
    }
    // The exception's text goes only to the log, with the tool and request id to find it by; the
    // caller gets a general message.
    qWarning().noquote() << QStringLiteral("[ImageToolRun] exception tool=%1 requestId=%2 what=%3")
                                .arg(static_cast<int>(request.tool.type))
                                .arg(request.requestId)
                                .arg(detail);
    return failed(QCoreApplication::translate("Quillo::doc-app/executors/image_tool_run",
                                              "图像工具运行时发生异常，页面未改变"));
}

} // namespace doc::app
