/*
 * Checks an image tool's result against the request behind it and turns it into an edit command
 * for one page. buildImageEditCommand first confirms that the page still shows the tool's input,
 * then runs validateImageExecutionResult, and finally chooses between a plain image replacement
 * and a compound that also moves the annotations. The checks run in a fixed order and the first
 * one that fails supplies the message. checkOutputLease stands apart: it looks at the ownership of
 * the output asset and the builder does not call it.
 */
#include "doc-app/workspace/image_edit_command_builder.h"

#include "doc-app/workspace/annotation_layer_mapping.h"
#include "doc-app/workspace/error_text.h"
#include "doc-app/workspace/image_identity.h"
#include "doc-imaging/tools/tool_registry.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace doc::app {

namespace {

using doc::imaging::GeometryKind;

// The tolerance grows with the values but never falls below 1e-9. Around 2000 it is 2e-6, so 2000
// and 2000.000001 agree. A NaN on either side compares as different.
bool componentClose(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}

} // namespace

bool fuzzyEqualSize(const QSizeF& a, const QSizeF& b)
{
    return componentClose(a.width(), b.width()) && componentClose(a.height(), b.height());
}

bool checkOutputLease(const doc::fileio::ImageAssetLease* outputLease, const ImageAssetRef& output, QString* error)
{
    if (outputLease == nullptr) {
        return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/image_edit_command_builder",
                                                           "图像执行器成功结果没有移交输出资产租约"));
    }
    // A size of one together with containment means the lease covers the output and nothing else;
    // a lease on two assets is refused even if the output is among them.
    if (!outputLease->isValid() || outputLease->size() != 1 || !outputLease->contains(output)) {
        return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/image_edit_command_builder",
                                                           "图像执行器成功结果的资产租约必须且只能覆盖输出资产"));
    }
    return true;
}

bool validateImageExecutionResult(const ToolInvocation& invocation, const ImageAssetRef& input,
                                  const MappedImageAsset& output, QString* error)
{
    clearError(error);
    if (!doc::imaging::isValidMappedImageAsset(output)) {
        return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/image_edit_command_builder",
                                                           "图像执行器返回了无效的图像或几何映射"));
    }
    if (output.asset.size.width() < 1 || output.asset.size.height() < 1 || output.asset.dpi < 1) {
        return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/image_edit_command_builder",
                                                           "图像执行结果缺少有效像素尺寸或 DPI"));
    }
    // Split and merge results have no place in a command for a single page. This comes before the
    // registry lookup, so such a result is refused whatever geometry the tool is registered with.
    if (output.mapping.kind == GeometryKind::Structure) {
        return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/image_edit_command_builder",
                                                           "单页图像控制器不接受拆分或合并结构结果"));
    }
    const doc::imaging::ToolRegistration* registration = doc::imaging::findToolRegistration(invocation.type);
    // The registration holds geometry kinds shifted up by one, so the enumerator with value 0 is
    // compared as 1. A tool may have two permitted kinds, and matching either is enough.
    const int kind = static_cast<int>(output.mapping.kind) + 1;
    if (registration == nullptr
        || (registration->expectedGeometry != kind && registration->alternativeGeometry != kind)) {
        return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/image_edit_command_builder",
                                                           "执行结果的 GeometryKind 与强类型工具协议不一致"));
    }
    const QSize proxy = doc::imaging::previewProxySize(invocation, input.size);
    if (proxy.width() < 1 || proxy.height() < 1) {
        return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/image_edit_command_builder",
                                                           "图像执行请求的预览代理尺寸无效"));
    }
    // The mapping must start from the size that previewProxySize gives for this request, not
    // simply from input.size. The message then names the proxy or the input image, depending on
    // whether this was a preview.
    if (!fuzzyEqualSize(output.mapping.sourceSize, QSizeF(proxy))) {
        return failWith(error, invocation.preview
                                   ? QCoreApplication::translate("Quillo::doc-app/workspace/image_edit_command_builder",
                                                                 "几何映射源尺寸与预览代理不一致")
                                   : QCoreApplication::translate("Quillo::doc-app/workspace/image_edit_command_builder",
                                                                 "几何映射源尺寸与任务输入图像不一致"));
    }
    // The annotations will be placed on the output image through this mapping, so a different
    // result size would put them in the wrong coordinate space.
    if (!fuzzyEqualSize(output.mapping.resultSize, QSizeF(output.asset.size))) {
        return failWith(error, QCoreApplication::translate("Quillo::doc-app/workspace/image_edit_command_builder",
                                                           "几何映射输出尺寸与结果图像不一致"));
    }
    return true;
}

EditCommandBuildResult buildImageEditCommand(const PageRecord& page, const ToolInvocation& invocation,
                                             const ImageAssetRef& input, quint64 expectedRevision,
                                             const MappedImageAsset& output, const QString& historyName)
{
    EditCommandBuildResult result;
    // Revision and image content must both still match what the tool was given. Otherwise the
    // result of a slow tool would overwrite an image that was changed in the meantime.
    if (page.imageRevision != expectedRevision || !sameImageContent(page.imageAsset, input)) {
        result.error = QCoreApplication::translate("Quillo::doc-app/workspace/image_edit_command_builder",
                                                   "应用前目标页图像 revision 已变化");
        return result;
    }
    if (!validateImageExecutionResult(invocation, input, output, &result.error)) {
        return result;
    }
    // The expected revision travels inside the replacement as well, along with the page id and the
    // output asset.
    const ImageReplacement image{page.id, output.asset, expectedRevision};
    // With an identity mapping the annotation coordinates stay valid, so replacing the image alone
    // is enough.
    if (output.mapping.kind == GeometryKind::Identity) {
        result.command = EditCommand{historyName, image};
        return result;
    }
    AnnotationLayer layer = page.annotations;
    // Without a usable canvas size the scale of existing annotations is unknown, so a layer with
    // content is refused. An empty layer has nothing to misplace and simply takes the mapping's
    // source size, which gives the mapping step a canvas to work from.
    if (!isPositiveFiniteSize(layer.canvasSize)) {
        if (!layer.isEmpty()) {
            result.error = QCoreApplication::translate("Quillo::doc-app/workspace/image_edit_command_builder",
                                                       "非空标注层缺少有效源画布，无法安全映射");
            return result;
        }
        layer.canvasSize = output.mapping.sourceSize;
    }
    const AnnotationLayerMappingResult mapped = mapAnnotationLayer(layer, output.mapping);
    if (!mapped.succeeded()) {
        // The mapper's own message is preferred; the general one fills in when it gave none.
        result.error = mapped.message.isEmpty()
                           ? QCoreApplication::translate("Quillo::doc-app/workspace/image_edit_command_builder",
                                                         "页面标注几何映射失败")
                           : mapped.message;
        return result;
    }
    CompoundCommand compound;
    // Image and annotations go into one compound, because EditWorkspace::applyCommand records one
    // history entry per command. As two separate commands, a single undo would leave the old
    // annotations on the new image or the reverse.
    compound.children = {std::make_shared<const EditCommand>(EditCommand{historyName, image}),
                         std::make_shared<const EditCommand>(
                             EditCommand{historyName, AnnotationReplacement{page.id, *mapped.layer}})};
    result.command = EditCommand{historyName, std::move(compound)};
    return result;
}

} // namespace doc::app
