/*
 * Asks the user, step by step, for what a batch run needs and packs the answers into one
 * FileBatchRequest. build() shows the tool dialog, keeps its exit code and choices, and hands the
 * code to chooseOutputTarget() as the choice between a folder and the source files. Nothing is
 * processed or written here, and no state is kept between calls.
 */
#include "doc-ui/dialogs/filebatchrequestbuilder.h"

#include "doc-ui/dialogs/nativefiledialoghelper.h"
#include "doc-ui/widgets/batchtooldialog.h"
#include "doc-ui/widgets/overlaydialog.h"

#include <QtCore/QCoreApplication>

namespace FileBatchRequestBuilder {

std::optional<FileBatchRequest> build(QWidget* parent, const QList<QString>& files, const QString& toolId,
                                      const QString& progressHeading)
{
    // No files means no dialog at all; the caller gets the same nullopt as for a cancel.
    if (files.isEmpty()) {
        return std::nullopt;
    }
    QString engineId;
    QVariantMap parameters;
    int dpi = 0;
    int result = 0;
    {
        // The choices are copied out inside this block because the dialog is destroyed at its
        // closing brace, before the notice, the folder chooser or the overwrite question opens.
        BatchToolDialog dialog(parent, QStringList(files), toolId);
        result = dialog.exec();
        engineId = dialog.toolId();
        parameters = dialog.parameters();
        dpi = dialog.pdfRenderDpi();
    }
    if (result == 0) {
        return std::nullopt;
    }
    if (engineId.isEmpty()) {
        auto* notice = new OverlayDialog(parent);
        notice->setTitle(QCoreApplication::translate("Quillo::doc-ui/dialogs/filebatchrequestbuilder", "批量处理"));
        notice->setMessage(QCoreApplication::translate("Quillo::doc-ui/dialogs/filebatchrequestbuilder",
                                                       "请先在右侧参数区选择具体处理方式或设置有效参数。"));
        notice->addButton(QCoreApplication::translate("Quillo::doc-ui/dialogs/filebatchrequestbuilder", "确定"),
                          QStringLiteral("ok"), true);
        notice->exec();
        return std::nullopt;
    }
    // The dialog's exit code picks the target: 0 has already returned above, 2 asks for a folder,
    // and other codes mean overwriting the sources.
    const FileBatchOutputTarget target = chooseOutputTarget(parent, result == 2, static_cast<int>(files.size()));
    if (!target.confirmed) {
        return std::nullopt;
    }
    FileBatchRequest request;
    request.sourceFiles = files;
    request.toolId = engineId;
    request.toolParameters = parameters;
    request.outputMode = target.outputMode;
    request.outputDirectory = target.outputMode == 0 ? QString() : target.outputFolder;
    request.heading = progressHeading;
    // Without a positive resolution the request keeps the dpi it was constructed with.
    if (dpi > 0) {
        request.dpi = dpi;
    }
    return request;
}

FileBatchOutputTarget chooseOutputTarget(QWidget* parent, bool toFolder, int fileCount)
{
    if (toFolder) {
        const QString folder = NativeFileDialogHelper::getExistingDirectory(
            parent,
            QCoreApplication::translate("Quillo::doc-ui/dialogs/filebatchrequestbuilder",
                                        "选择输出文件夹（将为 %1 个文件各自生成 1 份输出）")
                .arg(fileCount),
            QString(), QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
        if (folder.isEmpty()) {
            // confirmed is false here although outputMode defaults to 1, so test confirmed before
            // reading the mode.
            return {};
        }
        return {1, folder, true};
    }
    auto* confirm = new OverlayDialog(parent);
    confirm->setTitle(QCoreApplication::translate("Quillo::doc-ui/dialogs/filebatchrequestbuilder", "批量保存"));
    confirm->setMessage(QCoreApplication::translate("Quillo::doc-ui/dialogs/filebatchrequestbuilder",
                                                    "将以处理结果覆盖 %1 个源文件，操作不可撤销，是否继续？")
                            .arg(fileCount));
    confirm->addButton(QCoreApplication::translate("Quillo::doc-ui/dialogs/filebatchrequestbuilder", "继续"),
                       QStringLiteral("ok"), true);
    confirm->addButton(QCoreApplication::translate("Quillo::doc-ui/dialogs/filebatchrequestbuilder", "取消"),
                       QStringLiteral("cancel"), false);
    // Any result other than "ok" counts as backing out, so the sources are left alone.
    if (confirm->exec() != QLatin1String("ok")) {
        return {};
    }
    return {0, QString(), true};
}

} // namespace FileBatchRequestBuilder
