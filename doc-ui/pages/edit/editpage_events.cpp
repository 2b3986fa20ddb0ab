// What the edit page tells the user about finished background work, and the
// small page handlers that turn thumbnail gestures and sticker choices into
// workspace requests.
#include "doc-ui/pages/edit/editpage.h"

#include "doc-ui/dialogs/batchprogressdialog.h"
#include "doc-ui/dialogs/nativefiledialoghelper.h"
#include "doc-ui/pages/edit/edit_workspace_annotation_binder.h"
#include "doc-ui/pages/edit/edit_workspace_presenter.h"
#include "doc-ui/shell/revealinfilemanager.h"
#include "doc-ui/widgets/overlaydialog.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLoggingCategory>
#include <QSet>

namespace {

// finishSafeLeave writes its failed saves to this category, so they can be filtered by its name in
// the logging rules.
Q_LOGGING_CATEGORY(lcEditPage, "quillo.ui.editpage")

QString messageOr(const QString& message, const QString& fallback)
{
    // Replaces the general text entirely when there is a message, unlike withFailureDetail, which
    // puts the message after it. Blank but non-empty messages count as a message here.
    return message.isEmpty() ? fallback : message;
}

// Tells the user in an in-window card and waits for the answer.
QString askOverlay(QWidget* parent, const QString& title, const QString& message,
                   const QList<std::tuple<QString, QString, bool>>& buttons)
{
    // The result is the id given to the chosen button, not its label, so callers can compare it
    // independently of translation. exec() handles events while it waits; callers that use the
    // page afterwards need a QPointer.
    auto* dialog = new OverlayDialog(parent);
    dialog->setTitle(title);
    dialog->setMessage(message);
    for (const auto& [text, id, primary] : buttons) {
        dialog->addButton(text, id, primary);
    }
    return dialog->exec();
}

// An opened document is announced without the event's own message, while the other kinds append it
// as detail. A value outside the listed kinds gives an empty text, and handleUiEvent emits nothing
// for that.
QString sessionText(const doc::app::WorkspaceSessionMessage& event)
{
    using Kind = doc::app::WorkspaceSessionMessageKind;
    switch (event.kind) {
    case Kind::Opened:
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "文档已打开");
    case Kind::Failed:
        return withFailureDetail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "打开文档失败"), event.message);
    case Kind::Cancelled:
        return withFailureDetail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "已取消打开文档"), event.message);
    case Kind::Rejected:
        return withFailureDetail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "打开请求无效"), event.message);
    case Kind::SubmitFailed:
        return withFailureDetail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "无法启动文档打开任务"), event.message);
    case Kind::InvalidResult:
        return withFailureDetail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "文档打开结果无效"), event.message);
    }
    return {};
}

QString imageEditText(const doc::app::WorkspaceImageEditOutcome& event)
{
    // Previews are shown in their dialog; only an applied tool is told here.
    if (event.operationKind != static_cast<int>(doc::app::OperationKind::ImageApply)) {
        return {};
    }
    // Status 4 falls back to a general text when the message is blank. Status 2 passes its message
    // through unchanged, so an empty one keeps the status line as it is.
    switch (event.status) {
    case 4:
        return event.message.trimmed().isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "图像处理失败") : event.message;
    case 2:
        return event.message;
    case 1: {
        // A title made of spaces would leave an empty pair of brackets in the sentence, so it is
        // trimmed and replaced by a general word for image processing.
        const QString title = event.title.trimmed();
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "已预览「%1」（未保存）").arg(title.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "图像处理") : title);
    }
    default:
        return {};
    }
}

// The unavailable kinds keep a fixed sentence and add the detail, whereas the failed kinds let the
// supplied text stand on its own. Both forms still say something when the text is empty.
QString recognitionText(const doc::app::RecognitionMessage& message)
{
    using Kind = doc::app::RecognitionMessageKind;
    switch (message.kind) {
    case Kind::RequestInvalid:
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "识别请求已经失效");
    case Kind::TextRecognitionUnavailable:
        return withFailureDetail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "OCR 当前不可用"), message.text);
    case Kind::BarcodeRecognitionUnavailable:
        return withFailureDetail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "条码识别当前不可用"), message.text);
    case Kind::TextRecognitionFailed:
        return messageOr(message.text, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "OCR 识别失败"));
    case Kind::BarcodeRecognitionFailed:
        return messageOr(message.text, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "条码识别失败"));
    case Kind::PageTextEmpty:
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "OCR 未识别到文字");
    case Kind::PageTextRecognized:
        // The count goes in first and the recognised text last. Chained arg calls replace the
        // lowest marker found, so text containing something like %1 would be damaged if another
        // arg followed it.
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "OCR 完成（%1 行）：%2").arg(message.count).arg(message.text);
    case Kind::SelectionTextEmpty:
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "选区内未识别到文字");
    case Kind::SelectionTextCopied:
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "已识别并复制到剪贴板（%1 行）").arg(message.count);
    case Kind::NoBarcodesFound:
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "未识别到条码");
    case Kind::BarcodesFound:
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "识别到 %1 个条码").arg(message.count);
    case Kind::TaskStartFailed:
        return messageOr(message.text, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "无法启动识别任务"));
    }
    return {};
}

// Any status other than 0 is reported as a failure with the document unchanged. On success the
// source kind chooses merely between two wordings of the same count.
QString insertText(const doc::app::WorkspaceInsertPagesOutcome& event)
{
    if (event.status != 0) {
        return withFailureDetail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "插入采集页面失败，文档未发生变化"), event.message);
    }
    QString text = event.sourceKind == 1 ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "已插入 %1 页").arg(event.insertedPages.size())
                                         : QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "已插入 %1 页采集结果").arg(event.insertedPages.size());
    // Warnings do not turn the insertion into a failure; they follow the count in the same line.
    // Three pages with warnings a and b read as the sentence for 3 pages, then a, then b, parted
    // by full-width semicolons.
    if (!event.warnings.isEmpty()) {
        text += QStringLiteral("；") + event.warnings.join(QStringLiteral("；"));
    }
    return text;
}

// On success the disposition decides the wording: the user is told whether the original image was
// replaced or kept beside the new pages. The count is that of the resulting pages, not of the
// sources.
QString rectificationText(const doc::app::WorkspacePageRectificationOutcome& event)
{
    switch (event.status) {
    case 2:
        return withFailureDetail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "多页面展平未完成，文档没有发生变化"), event.message);
    case 1:
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "已取消多页面展平");
    case 0:
        return event.disposition == doc::app::WorkspacePageRectificationDisposition::ReplaceOriginal
                   ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "已用 %1 个展平页面替换原图").arg(event.resultPages.size())
                   : QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "已展平并插入 %1 个页面（原图保留）").arg(event.resultPages.size());
    default:
        return {};
    }
}

QString structureText(const doc::app::WorkspacePageStructureOutcome& event)
{
    // Both flags are set by exclusion: an edit that is not Split is worded as a merge, and a
    // direction that is not LeftRight as top and bottom. A new enumerator would take those
    // wordings without an error.
    const bool merge = event.editKind != doc::app::PageStructureEditKind::Split;
    const bool topBottom = event.direction != doc::app::PageStructureDirection::LeftRight;
    // Status 2 is deliberately checked before the others, because the code after the success
    // branch treats what remains as a failure.
    if (event.status == 2) {
        return {};
    }
    if (event.status == 0) {
        if (merge) {
            return topBottom ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "已将所选两页合并为一张上下拼接页")
                             : QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "已将所选两页合并为一张左右拼接页");
        }
        return topBottom ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "已按虚线位置拆分为上下两页") : QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "已按虚线位置拆分为左右两页");
    }
    return merge ? withFailureDetail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "页面合并失败，文档未发生变化"), event.message)
                 : withFailureDetail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "页面拆分失败，文档未发生变化"), event.message);
}

} // namespace

// Lies outside the unnamed namespace and is used above this point, so its declaration has to come
// from a header. The detail is trimmed just for the test and is inserted as it came.
QString withFailureDetail(const QString& title, const QString& detail)
{
    if (detail.trimmed().isEmpty()) {
        return title;
    }
    // The two-argument form of arg replaces both markers in one pass, so a marker-like sequence
    // within the title or the detail is left untouched.
    return QStringLiteral("%1：%2").arg(title, detail);
}

// Messages of kind 0 are dropped here, as are blank ones, so that an empty notice does not clear
// the status line.
void EditPage::onFolderBrowseNotice(const doc::app::FolderBrowseMessage& message)
{
    if (message.kind != 0 && !message.text.trimmed().isEmpty()) {
        emit statusMessage(message.text);
    }
}

// Chooses the status line for an event and has no side effects; actions belong to handleUiEvent.
// An empty result means that nothing is said. An event type without a branch ends in the last else
// and stays silent, so a new type with something to tell needs its own branch.
QString EditPage::uiEventStatusText(const doc::ui::EditUiEvent& event) const
{
    return std::visit(
        [this](const auto& e) -> QString {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, doc::app::WorkspaceSessionMessage>) {
                return sessionText(e);
            } else if constexpr (std::is_same_v<T, doc::app::WorkspaceMaterializationOutcome>) {
                return e.status == 2 ? withFailureDetail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "页面准备失败"), e.message) : QString();
            } else if constexpr (std::is_same_v<T, doc::app::WorkspaceImageEditOutcome>) {
                return imageEditText(e);
            } else if constexpr (std::is_same_v<T, doc::app::WorkspaceAnnotationEditOutcome>) {
                return e.status == 1 ? withFailureDetail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "图像标注失败，页面未发生变化"), e.message) : QString();
            } else if constexpr (std::is_same_v<T, doc::app::WorkspaceDocumentBatchOutcome>) {
                // Status 0 and 2 are named explicitly and everything else counts as cancelled. The
                // success text mentions undo because one undo step covers the whole batch.
                if (e.status == 0) {
                    return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "批量处理已应用，可一次撤销全部页面");
                }
                return e.status == 2 ? withFailureDetail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "批量处理失败，文档未发生变化"), e.message)
                                     : withFailureDetail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "批量处理已取消"), e.message);
            } else if constexpr (std::is_same_v<T, doc::app::WorkspaceRecognitionMessage>) {
                return recognitionText(e.message);
            } else if constexpr (std::is_same_v<T, doc::app::WorkspaceInsertPagesOutcome>) {
                return insertText(e);
            } else if constexpr (std::is_same_v<T, doc::app::WorkspacePageRectificationOutcome>) {
                return rectificationText(e);
            } else if constexpr (std::is_same_v<T, doc::app::WorkspacePageStructureOutcome>) {
                return structureText(e);
            } else if constexpr (std::is_same_v<T, doc::app::WorkspaceOutputOutcome>) {
                // Outcomes of another kind than 0 produce no text, so the save wording below
                // cannot appear for them.
                if (e.kind != 0) {
                    return {};
                }
                switch (e.status) {
                case 2:
                    return withFailureDetail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "保存失败"), e.message);
                case 1:
                    return withFailureDetail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "已取消保存"), e.message);
                case 0:
                    // The user may have edited on while the save ran.
                    return m_presenter && m_presenter->state().dirty
                               ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "已保存开始时的版本，当前仍有未保存更改")
                               : QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "文档已保存");
                default:
                    return {};
                }
            } else if constexpr (std::is_same_v<T, doc::app::WorkspaceExportNotice>) {
                // Kind 0 goes to the status line; the other kinds are shown as a card by
                // handleUiEvent, which tests the opposite condition. Changing one test without the
                // other would show a notice twice or not at all.
                return e.kind == 0 ? e.message : QString();
            } else if constexpr (std::is_same_v<T, doc::app::SafeLeaveOutcome>) {
                // finishSafeLeave reports an attempted save itself, and an approved leave needs no
                // comment. What remains is a leave refused without a save attempt, either through
                // a failure (status 2) or a cancellation.
                if (e.approved || e.saveAttempted) {
                    return {};
                }
                return e.status == 2 ? withFailureDetail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "保存失败，已保留当前文档"), e.message)
                                     : QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "已取消操作，当前文档保持不变");
            } else {
                return {};
            }
        },
        event);
}

// The entry point for workspace events: first the status line, then at most one action chosen by
// the event's type. Types without a branch below are finished once their text has been emitted.
void EditPage::handleUiEvent(const doc::ui::EditUiEvent& event)
{
    const QString text = uiEventStatusText(event);
    // statusMessage can reach slots that destroy the page, so the pointer is taken before the
    // signal and tested after it. Each branch below calls members and is meaningless without the
    // page.
    const QPointer<EditPage> self(this);
    if (!text.isEmpty()) {
        emit statusMessage(text);
    }
    if (!self) {
        return;
    }

    if (const auto* edit = std::get_if<doc::app::WorkspaceImageEditOutcome>(&event)) {
        // The same condition as the failure case in imageEditText. A failed tool is therefore told
        // twice, in the status line and in a card that has to be confirmed; failed previews reach
        // neither.
        if (edit->operationKind == static_cast<int>(doc::app::OperationKind::ImageApply) && edit->status == 4) {
            askOverlay(this, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "处理失败"),
                       edit->message.trimmed().isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "图像处理失败") : edit->message,
                       {{QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "确定"), QStringLiteral("ok"), true}});
        }
    } else if (const auto* batch = std::get_if<doc::app::WorkspaceDocumentBatchOutcome>(&event)) {
        // May submit the save that was waiting for this batch, so the status text about the batch
        // has already been sent by then.
        finishPendingPageBatch(*batch);
    } else if (const auto* blank = std::get_if<doc::app::WorkspaceBlankPageDetectionOutcome>(&event)) {
        applyBlankPageDetectionResult(*blank);
    } else if (const auto* text = std::get_if<doc::app::WorkspaceTextRecognitionReady>(&event)) {
        showTextRecognitionResult(text->operation, text->result);
    } else if (const auto* barcodes = std::get_if<doc::app::WorkspaceBarcodeRecognitionReady>(&event)) {
        showBarcodeRecognitionResult(barcodes->operation, barcodes->result.barcodes);
    } else if (const auto* clip = std::get_if<doc::app::WorkspaceClipboardTextReady>(&event)) {
        // Just the copying happens here; the message that the text was copied comes from a
        // separate recognition event.
        if (QClipboard* clipboard = QGuiApplication::clipboard()) {
            clipboard->setText(clip->text, QClipboard::Clipboard);
        }
    } else if (const auto* progress = std::get_if<doc::app::WorkspaceExportProgress>(&event)) {
        showExportProgress(*progress);
    } else if (const auto* notice = std::get_if<doc::app::WorkspaceExportNotice>(&event)) {
        if (notice->kind != 0) {
            askOverlay(this, notice->title, notice->message, {{QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "确定"), QStringLiteral("ok"), true}});
        }
    } else if (const auto* exported = std::get_if<doc::app::WorkspaceExportOutcome>(&event)) {
        showExportOutcome(*exported);
    } else if (const auto* leave = std::get_if<doc::app::SafeLeaveOutcome>(&event)) {
        finishSafeLeave(*leave);
    }
}

// The message stays in the status line after the card is closed. It is emitted last because the
// card's event loop could have destroyed the page.
void EditPage::showBlankDetectionNotice(const QString& message)
{
    const QPointer<EditPage> self(this);
    askOverlay(this, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow", "检测空白页"), message,
               {{QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow", "确定"), QStringLiteral("ok"),
                 true}});
    if (self) {
        emit statusMessage(message);
    }
}

// Goes through the outcomes from worst to best: error, nothing examined, nothing blank, blank
// pages found. Only the last one asks the user, and after the answer the result is compared with
// the current document before pages are deleted.
void EditPage::applyBlankPageDetectionResult(const doc::app::WorkspaceBlankPageDetectionOutcome& outcome)
{
    // The progress card goes first on every path, since each outcome below shows a card of its
    // own.
    closeBatchProgressDialog();
    const doc::app::BlankPageDetectionResult& result = outcome.result;
    const int examined = static_cast<int>(result.checkedPages.size());
    if (!result.error.isEmpty()) {
        showBlankDetectionNotice(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow",
                                                             "空白页文字检测失败，所有页面均已保留：%1")
                                     .arg(result.error));
        return;
    }
    if (examined == 0) {
        showBlankDetectionNotice(
            QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow", "空白页检测：没有可检测的图像页"));
        return;
    }
    if (result.blankPages.isEmpty()) {
        showBlankDetectionNotice(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow",
                                                             "空白页检测完成：未发现空白页（检测 %1 页）")
                                     .arg(examined));
        return;
    }
    // The pages are checked before the question is asked, so the user can see them in the panel,
    // and they stay checked if the answer is to look at them first.
    if (m_filePanel) {
        m_filePanel->setCheckMode(true);
        m_filePanel->setCheckedPageIds(result.blankPages);
    }
    const QPointer<EditPage> self(this);
    const QString answer = askOverlay(
        this, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow", "检测空白页"),
        QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow",
                                    "检测到 %1 个疑似空白页，已在左侧选中。\n你可以先查看确认，也可以直接删除这些页面。删除操作可撤销。")
            .arg(result.blankPages.size()),
        {{QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow", "删除空白页"),
          QStringLiteral("delete"), true},
         {QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow", "先查看"),
          QStringLiteral("review"), false}});
    if (!self) {
        return;
    }
    // Closing the card in another way counts as wanting to review, so deletion needs the explicit
    // button. The numbers read as found out of examined, for example 2/10.
    if (answer != QLatin1String("delete")) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow",
                                                       "空白页检测完成：已选中 %1/%2 个疑似空白页，请在左侧确认")
                               .arg(result.blankPages.size())
                               .arg(examined));
        return;
    }
    if (!m_presenter) {
        return;
    }
    // Read after the dialog and not before, because the document may have changed while the
    // question was open.
    const doc::ui::EditViewState state = m_presenter->state();
    // A result for generation 7 is stale once the state is at 8, and so is one from another
    // workspace. A result without a workspace id skips this comparison and is accepted.
    const bool current = outcome.operation.workspaceId.isNull()
                         || (outcome.operation.workspaceId == state.workspaceId
                             && static_cast<qint64>(outcome.operation.generation) == state.generation);
    if (!current) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow",
                                                       "空白页检测结果已失效，请重新检测"));
        return;
    }
    const QSet<doc::domain::PageId> blank(result.blankPages.cbegin(), result.blankPages.cend());
    // Just pages that are still listed are collected, in document order. The comparison with
    // state.pages.size() below depends on this: counting result.blankPages instead could include
    // ids that no longer exist.
    QList<doc::domain::PageId> doomed;
    for (const doc::ui::EditViewPageEntry& page : state.pages) {
        if (blank.contains(page.pageId)) {
            doomed.append(page.pageId);
        }
    }
    // Deleting every page would leave an empty document behind.
    if (doomed.size() == state.pages.size()) {
        showBlankDetectionNotice(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow",
                                                             "检测结果会删除全部页面。为避免生成空文档，请先查看后手动处理。"));
        return;
    }
    // Chooses the page to show after deletion. The current page is kept if it survives; otherwise
    // the nearest survivor before it is taken, and failing that the first survivor in the
    // document.
    doc::domain::PageId next;
    if (!blank.contains(state.currentPageId)) {
        next = state.currentPageId;
    }
    // Both loops stop as soon as next is set. With pages A, B, C, D, current page C and blanks B
    // and C, this one goes from index 2 down to 0 and picks A. The clamp keeps an index past the
    // end from being read.
    for (int i = std::min(state.currentPageIndex, static_cast<int>(state.pages.size()) - 1); next.isNull() && i >= 0; --i) {
        if (!blank.contains(state.pages.at(i).pageId)) {
            next = state.pages.at(i).pageId;
        }
    }
    // Reached without a result when no page up to the current one survives: with A, B and C blank
    // and C current, D is found. The check for deleting all pages ensures that a survivor exists.
    for (int i = 0; next.isNull() && i < state.pages.size(); ++i) {
        if (!blank.contains(state.pages.at(i).pageId)) {
            next = state.pages.at(i).pageId;
        }
    }
    const doc::ui::EditRequestResult deleted = m_presenter->handleRequest(doc::ui::DeletePagesRequest{
        doomed, next, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow", "删除空白页")});
    // Handling the request updates the document and may run slots that end the page, so
    // m_filePanel must not be read before this test.
    if (!self) {
        return;
    }
    // The checks are cleared only after a successful deletion. If the request is refused they
    // remain, so the user still sees which pages were meant.
    if (deleted.accepted) {
        if (m_filePanel) {
            m_filePanel->clearChecks();
        }
        emit statusMessage(
            QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow", "已删除 %1 个空白页").arg(doomed.size()));
    } else {
        emit statusMessage(deleted.message.isEmpty()
                               ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_batch_flow",
                                                             "删除空白页失败，文档未发生变化")
                               : deleted.message);
    }
}

// Continues a save that had to wait for a page batch. The job id must match, because batches
// started for other reasons arrive through the same event and must not trigger a save or close
// this batch's progress card.
void EditPage::finishPendingPageBatch(const doc::app::WorkspaceDocumentBatchOutcome& outcome)
{
    if (!m_pendingPageBatch || m_pendingPageBatch->jobId != outcome.batchId) {
        return;
    }
    // The record is moved out and reset before anything else happens. A further outcome arriving
    // during the steps below then finds nothing pending, and the save cannot be submitted twice.
    const PendingPageBatch pending = std::move(*m_pendingPageBatch);
    m_pendingPageBatch.reset();
    closeBatchProgressDialog();
    // After a failed or cancelled batch the pending save is dropped, as it would write pages
    // without the processing. The status text has already told the user.
    if (outcome.status != 0) {
        return;
    }
    // WriteOutput sends the stored pages to the target chosen earlier; SaveInPlace decides on the
    // route from the source file. Any other follow-up ends with the batch itself.
    if (pending.followUp == PendingPageBatch::WriteOutput) {
        if (pending.outputTarget && m_presenter) {
            submitSaveTarget(*pending.outputTarget, pending.pages);
        }
        return;
    }
    if (pending.followUp != PendingPageBatch::SaveInPlace) {
        return;
    }
    const doc::ui::EditViewState state = m_presenter ? m_presenter->state() : doc::ui::EditViewState{};
    // Lower case makes SCAN.TIF match as well. A name without a suffix gives an empty string and
    // takes the source-image route below if sourceType is 1.
    const QString suffix = QFileInfo(state.sourcePath).suffix().toLower();
    // A TIFF document whose name does not say so is written through the
    // source-image output, which keeps its name, instead of the in-place save.
    if (state.sourceType == 1 && suffix != QLatin1String("tif") && suffix != QLatin1String("tiff")) {
        submitSaveTarget({SaveAsTarget::SourceImages, state.sourcePath, QString()}, pending.pages);
        return;
    }
    submitSaveRequest();
}

// Drives one progress card through three sorts of event: finished closes it, one with a heading
// opens it, and the others update it. An event with a heading goes on to fill in its stage and
// numbers too.
void EditPage::showExportProgress(const doc::app::WorkspaceExportProgress& progress)
{
    if (progress.finished) {
        closeBatchProgressDialog();
        return;
    }
    if (!progress.heading.isEmpty()) {
        // The cancel callback stops both a folder batch and a workspace export, because it does
        // not know which of them is reporting. It checks m_presenter when it is called, not when
        // it is created, as the card may stay open for long.
        openBatchProgressDialog(progress.heading, std::max(0, progress.total), true, [this]() {
            if (m_presenter) {
                m_presenter->cancelBrowseBatch();
                m_presenter->handleRequest(doc::ui::CancelExportRequest{});
            }
            return true;
        });
    }
    // An update without a card, for instance one that arrives after the card was closed, is
    // ignored.
    if (!m_batchProgress) {
        return;
    }
    m_batchProgress->setStage(progress.stage);
    m_batchProgress->setDetail(progress.detail);
    if (progress.indeterminate) {
        m_batchProgress->setIndeterminate(true);
    } else {
        // Without a usable total the current value is shown out of 100, so 40 with total 0 appears
        // as 40 of 100 and the range is never empty.
        m_batchProgress->setProgress(progress.current, progress.total >= 1 ? progress.total : 100);
    }
}

// The progress card is closed for every outcome. The offer to open the folder is made just for
// status 0 with a non-zero snapshotJob; other results end here without a card.
void EditPage::showExportOutcome(const doc::app::WorkspaceExportOutcome& outcome)
{
    closeBatchProgressDialog();
    if (outcome.status != 0 || outcome.snapshotJob == 0) {
        return;
    }
    const QPointer<EditPage> self(this);
    const QString answer = askOverlay(this, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "导出完成"), QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "已保存到:\n%1").arg(outcome.filePath),
                                      {{QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "打开文件夹"), QStringLiteral("open"), true},
                                       {QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "确定"), QStringLiteral("ok"), false}});
    // revealInFileManager runs only for the explicit button. Closing the card or confirming it
    // leaves things as they are.
    if (!self || answer != QLatin1String("open")) {
        return;
    }
    if (!revealInFileManager(outcome.filePath)) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "无法打开文件夹，请手动前往导出目录查看。"));
    }
}

// Finishes an attempt to leave the document in a fixed order: announce a refusal, report the save
// if there was one, and navigate only when the leave was approved. Navigation comes last so that
// the user has read the save result before the page changes.
void EditPage::finishSafeLeave(const doc::app::SafeLeaveOutcome& leave)
{
    const QPointer<EditPage> self(this);
    // A refusal is signalled before the save report, so listeners hear of it without waiting for
    // the card to be closed.
    if (!leave.approved) {
        emit safeLeaveRejected(leave.action);
        if (!self) {
            return;
        }
    }
    if (leave.saveAttempted) {
        // The title follows status and the message follows approved. A refused leave says that the
        // document was kept and adds the reason; in the status line title and message are joined
        // into one sentence.
        const QString title = leave.status != 0 ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "保存失败") : QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "保存成功");
        const QString message =
            leave.approved ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "文档的更改已保存。") : withFailureDetail(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "已保留当前文档"), leave.message);
        if (!leave.approved) {
            // noquote stops QDebug from putting the message in quotation marks.
            qCWarning(lcEditPage).noquote() << "Save before navigation:" << message;
        }
        emit statusMessage(withFailureDetail(title, message));
        if (!self) {
            return;
        }
        // The card is placed on the window and not on this page, so it covers the surrounding
        // interface as well. Its event loop is why self is tested once more below.
        askOverlay(window(), title, message, {{QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "确定"), QStringLiteral("leaveSaveResult"), true}});
    }
    if (!leave.approved || !self) {
        return;
    }
    // Returning to the file list is carried out here through the presenter, and safeLeaveApproved
    // is not emitted for it. Other actions are left to whoever receives that signal.
    if (leave.action == doc::app::EditLeaveAction::BackToFileList) {
        QString error;
        // If the browsing session cannot be restored, the user stays where they are and is told
        // why. self is tested again because returnToFolderBrowse may switch pages and have
        // consequences for this one.
        if (!m_presenter || !m_presenter->returnToFolderBrowse(&error)) {
            if (self) {
                emit statusMessage(error.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_workspace", "原文件夹浏览会话已经失效") : error);
            }
        }
        return;
    }
    emit safeLeaveApproved(leave.action);
}

// Places pageId before beforePageId. Requests that would change nothing or that name unknown pages
// are ignored without a message, since a drag can end after the list has changed.
void EditPage::onPageMoveRequested(const doc::domain::PageId& pageId, const doc::domain::PageId& beforePageId)
{
    if (!m_presenter || pageId.isNull() || pageId == beforePageId) {
        return;
    }
    const doc::ui::EditViewState state = m_presenter->state();
    const auto listed = [&state](const doc::domain::PageId& id) {
        return std::any_of(state.pages.cbegin(), state.pages.cend(),
                           [&id](const doc::ui::EditViewPageEntry& page) { return page.pageId == id; });
    };
    // A null beforePageId is valid and is passed on as it is, so it must not be looked up; any
    // other target has to be in the document, like the moved page itself.
    if (!listed(pageId) || (!beforePageId.isNull() && !listed(beforePageId))) {
        return;
    }
    const QPointer<EditPage> self(this);
    const doc::ui::EditRequestResult result =
        m_presenter->handleRequest(doc::ui::MovePageRequest{pageId, beforePageId});
    // The move can cause the page to be destroyed while it is handled, so the result is reported
    // only if the page is still there.
    if (!self) {
        return;
    }
    if (result.accepted) {
        emit statusMessage(
            QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_browse", "已移动页面顺序"));
    } else {
        emit statusMessage(!result.message.isEmpty() ? result.message
                                                     : QCoreApplication::translate(
                                                           "Quillo::doc-ui/pages/edit/editpage_browse", "移动页面失败"));
    }
}

// Deletes a single page. An id that is no longer listed is ignored, and a document with one page
// keeps it and explains why in a card.
void EditPage::onPageDeleteRequested(const doc::domain::PageId& pageId)
{
    if (!m_presenter || pageId.isNull()) {
        return;
    }
    const doc::ui::EditViewState state = m_presenter->state();
    const auto entry = std::find_if(state.pages.cbegin(), state.pages.cend(),
                                    [&pageId](const doc::ui::EditViewPageEntry& page) { return page.pageId == pageId; });
    if (entry == state.pages.cend()) {
        return;
    }
    if (state.pages.size() == 1) {
        askOverlay(this, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_browse", "删除页面"),
                   QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_browse",
                                               "当前文档只有 1 页，不能删除最后一页。"),
                   {{QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_browse", "确定"),
                     QStringLiteral("ok"), true}});
        return;
    }
    // Taken from the state before the deletion, so the message names the number the user saw on
    // the thumbnail.
    const int pageNumber = entry->number;
    const QPointer<EditPage> self(this);
    // The page to show afterwards is left null here, unlike the removal of blank pages, which
    // works out a survivor itself.
    const doc::ui::EditRequestResult result =
        m_presenter->handleRequest(doc::ui::DeletePagesRequest{{pageId}, doc::domain::PageId{}, QString()});
    if (!self) {
        return;
    }
    // The checks are cleared whether or not the request was accepted, in contrast to the blank
    // page removal, which keeps them after a refusal.
    if (m_filePanel) {
        m_filePanel->clearChecks();
    }
    if (result.accepted) {
        emit statusMessage(
            QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_browse", "已删除第 %1 页").arg(pageNumber));
    } else {
        emit statusMessage(!result.message.isEmpty() ? result.message
                                                     : QCoreApplication::translate(
                                                           "Quillo::doc-ui/pages/edit/editpage_browse", "删除页面失败"));
    }
}

// The batch form of onPageDeleteRequested. Ids C, A, C in a document A, B, C become the list A, C,
// and the message then counts 2 pages.
void EditPage::onPagesDeleteRequested(const QList<doc::domain::PageId>& pageIds)
{
    if (!m_presenter || pageIds.isEmpty()) {
        return;
    }
    const doc::ui::EditViewState state = m_presenter->state();
    // Document order, each page once, pages of the document only.
    const QSet<doc::domain::PageId> wanted(pageIds.cbegin(), pageIds.cend());
    QList<doc::domain::PageId> pages;
    for (const doc::ui::EditViewPageEntry& page : state.pages) {
        if (wanted.contains(page.pageId)) {
            pages.append(page.pageId);
        }
    }
    // Happens when all the given ids have left the document already; there is nothing to delete
    // and nothing to report.
    if (pages.isEmpty()) {
        return;
    }
    // This comparison is exact because pages holds each listed page at most once. With the raw
    // ids, duplicates could reach the page count although some pages would remain.
    if (pages.size() == state.pages.size()) {
        askOverlay(this, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_browse", "批量删除页面"),
                   QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_browse",
                                               "当前文档至少需要保留 1 页，不能删除全部页面。"),
                   {{QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_browse", "确定"),
                     QStringLiteral("ok"), true}});
        return;
    }
    const QPointer<EditPage> self(this);
    // The count must be stored before the request is built, because the list is moved into it and
    // is not usable for the message afterwards.
    const qsizetype count = pages.size();
    const doc::ui::EditRequestResult result =
        m_presenter->handleRequest(doc::ui::DeletePagesRequest{std::move(pages), doc::domain::PageId{}, QString()});
    if (!self) {
        return;
    }
    if (m_filePanel) {
        m_filePanel->clearChecks();
    }
    if (result.accepted) {
        emit statusMessage(
            QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_browse", "已删除 %1 页").arg(count));
    } else {
        emit statusMessage(!result.message.isEmpty()
                               ? result.message
                               : QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_browse",
                                                             "批量删除页面失败"));
    }
}

// Lets the user pick an image and places it as a sticker in the annotation session described by
// binding. That binding was made before the file dialog opened, so it is handed to the binder
// along with the image.
void EditPage::chooseStickerImage(const doc::ui::AnnotationEditViewBinding& binding)
{
    if (!m_annotationBinder) {
        return;
    }
    const QPointer<EditPage> self(this);
    const QString path = NativeFileDialogHelper::getOpenFileName(
        this, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_sticker", "选择贴纸图片"), QString(),
        QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_sticker",
                                    "图片 (*.png *.jpg *.jpeg *.bmp *.webp)"));
    // The file dialog runs its own event loop, so the page may be gone; an empty path means that
    // no file was chosen.
    if (!self || path.isEmpty()) {
        return;
    }
    const QString name = QFileInfo(path).fileName();
    QImageReader reader(path);
    // Must be set before read(). It applies the orientation stored in the file, without which a
    // photo taken sideways would be inserted turned.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    // Covers an unreadable file as well as one whose content is not a supported image, whatever
    // its suffix says.
    if (image.isNull()) {
        emit statusMessage(
            QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_sticker", "无法加载图片：%1").arg(name));
        return;
    }
    // Tested a second time because the annotation binder may have been released while the file
    // dialog was open.
    if (!m_annotationBinder) {
        return;
    }
    QString error;
    // The insertion can be refused, for which error may hold a reason. If it stays empty, nothing
    // is emitted and the status line keeps its former text.
    const bool inserted = m_annotationBinder->insertStickerImage(binding, image, &error);
    if (!self) {
        return;
    }
    if (inserted) {
        emit statusMessage(
            QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_sticker", "已插入贴纸：%1").arg(name));
    } else if (!error.isEmpty()) {
        emit statusMessage(error);
    }
}
