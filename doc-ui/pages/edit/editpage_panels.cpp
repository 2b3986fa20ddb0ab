/*
 * Connects the edit page to its recognition side panels, its barcode pop-ups and its page
 * properties dialog. A recognition request goes out through the presenter, and an outcome comes
 * back with an operation context that is turned into a page identity and compared with the page
 * now on screen, so late results do not land on another page. A separate sync step redraws the
 * panels from presenter state and uses the stored identity keys to tell a page change from a
 * refresh of the same page. The properties dialog is fed from a plain value struct built from that
 * state, and its rows are found again by object name, so an open dialog can be refilled in place.
 */
#include "doc-ui/pages/edit/editpage.h"

#include "doc-ui/pages/edit/edit_workspace_presenter.h"
#include "doc-ui/widgets/barcoderesultpanel.h"
#include "doc-ui/widgets/imageviewer.h"
#include "doc-ui/widgets/ocrresultpanel.h"
#include "doc-ui/widgets/toolsidebar.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace {



// Builds the key that ties an outcome to a page. A context without a page id gets a default PageId
// instead of being rejected, so callers also need targetsPage() before they trust a match.
doc::ui::EditPageIdentity outcomeIdentity(const doc::app::OperationContext& context)
{
    return {context.workspaceId, static_cast<qint64>(context.generation),
            context.pageId ? *context.pageId : doc::domain::PageId{}, static_cast<qint64>(context.pageRevision)};
}

bool targetsPage(const doc::app::OperationContext& context)
{
    return context.isValid() && context.pageId.has_value();
}

// Drops boxes too thin to draw as a highlight: both sides must exceed 0.5. A 120 × 0.5 box is
// dropped, a 120 × 0.6 box stays. The result can be shorter than the input, so its indexes must
// not be used to look up the original lines.
QList<QRectF> visibleLineBoxes(const QList<QRectF>& boxes)
{
    QList<QRectF> visible;
    for (const QRectF& box : boxes) {
        if (box.width() > 0.5 && box.height() > 0.5) {
            visible.append(box);
        }
    }
    return visible;
}

// Takes the part after the last dot, lower-cased, so the comparisons below need one spelling:
// "Scan.01.TIF" gives "tif". A name without a dot gives an empty string.
QString suffixOf(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

// Known suffixes get a fixed label, an unknown one is shown in capitals ("a.xyz" becomes "XYZ
// 文件"), and a path with no suffix falls back to the generic page label.
QString imageFileTypeText(const QString& path)
{
    const QString suffix = suffixOf(path);
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "JPEG 图像");
    }
    if (suffix == QLatin1String("png")) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "PNG 图像");
    }
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff")) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "TIFF 图像");
    }
    if (suffix == QLatin1String("bmp")) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "BMP 图像");
    }
    if (suffix == QLatin1String("gif")) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "GIF 图像");
    }
    if (suffix == QLatin1String("webp")) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "WebP 图像");
    }
    if (suffix == QLatin1String("pdf")) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "PDF 页面");
    }
    if (suffix == QLatin1String("ofd")) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "OFD 页面");
    }
    if (!suffix.isEmpty()) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "%1 文件").arg(suffix.toUpper());
    }
    return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "页面图像");
}

// The last return stands for both tif and tiff. It is right because buildPageProperties() passes a
// path here after checking that its suffix is pdf, ofd, tif or tiff; a new container type must be
// added in both places.
QString containerPageTypeText(const QString& path)
{
    const QString suffix = suffixOf(path);
    if (suffix == QLatin1String("pdf")) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "PDF 页面");
    }
    if (suffix == QLatin1String("ofd")) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "OFD 页面");
    }
    return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "TIFF 页面");
}

// PDF and OFD are worded as single-page documents here, whereas imageFileTypeText() would call
// them pages. Other suffixes share its labels.
QString singlePageTypeText(const QString& path)
{
    const QString suffix = suffixOf(path);
    if (suffix == QLatin1String("pdf")) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "单页 PDF");
    }
    if (suffix == QLatin1String("ofd")) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "单页 OFD");
    }
    return imageFileTypeText(path);
}

// The order of the tests decides the label. One-bit images are settled by depth before their
// colours are examined, and a grey image with an alpha channel is reported as grey, not as colour
// with transparency. For true-colour formats isGrayscale() may have to scan the pixels, so this
// costs more on large images.
QString colourModeText(const QImage& image)
{
    if (image.isNull()) {
        return {};
    }
    if (image.depth() <= 1) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "黑白");
    }
    if (image.isGrayscale()) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "灰度");
    }
    if (image.hasAlphaChannel()) {
        return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "彩色（含透明通道）");
    }
    return QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "彩色");
}

// The list is a priority order: the first path that names an existing file wins, and an empty
// string means none did.
QString firstExistingFile(const QStringList& paths)
{
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // Requiring an absolute path keeps a plain page label such as "page1.png" from matching a
        // file that happens to lie in the working directory.
        if (!path.isEmpty() && info.isAbsolute() && info.isFile()) {
            return info.absoluteFilePath();
        }
    }
    return {};
}

// Looks for the file behind one page, trying the page's own label before the paths that belong to
// the whole document. While a capture session is attached, the location path is replaced by an
// empty string, which firstExistingFile() skips. During auto-save, or with a non-empty hint, no
// path is given.
QString resolvePageSourcePath(const doc::ui::EditViewState& state, const doc::ui::EditViewPageEntry& entry,
                              const QString& hint)
{
    if (!hint.isEmpty() || state.captureAutoSaving) {
        return {};
    }
    return firstExistingFile({entry.label, state.captureSessionAttached ? QString() : state.locationPath,
                              state.captureOutputPath, state.sourcePath});
}

// Steps of 1024 with two decimals below 10 and one from 10 up: 1536 gives "1.50 KB", 20480 gives
// "20.0 KB", and 1023 stays "1023 B".
QString readableSize(qint64 bytes)
{
    if (bytes < 1024) {
        return QStringLiteral("%1 %2").arg(bytes).arg(QStringLiteral("B"));
    }
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes);
    // Starts one before the first unit because the loop counts a unit for each division. Sizes
    // below 1024 have already returned, so the loop runs at least once and the index ends between
    // 0 and 3. Past the last unit the number simply grows, as in "2048.0 TB".
    int unit = -1;
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', value < 10.0 ? 2 : 1).arg(QLatin1String(units[unit]));
}

// The page keeps no pointer to the dialog; the object name set in showPageProperties() is the
// link, and a null result means no such dialog exists. Changing the name in one place breaks
// refreshing and replacing.
QDialog* findPropertiesDialog(QWidget* page)
{
    return page->findChild<QDialog*>(QStringLiteral("imagePropertiesDialog"));
}

// The order here is the row order in the dialog's grid. Each key becomes part of two label names,
// and fillPageProperties() must use the same spelling, since setPropertyRow() silently ignores a
// key it cannot find.
const char* const kPropertyKeys[] = {"type",       "outputStatus", "fileSize",  "pixelSize",    "resolution",
                                     "colorMode",  "pageNumber",   "container", "lastModified", "location"};

} // namespace

// Starts recognition for the page on screen, and does so only in the sidebar's "single" mode. Page
// identity and image are taken from one state snapshot, so the request describes a consistent
// pair. A page that is not ready produces a status message, while an unknown tool id is ignored
// without one.
void EditPage::recognizeCurrentPage(const QString& toolId)
{
    if (!m_presenter || !m_toolSidebar || m_toolSidebar->mode() != QLatin1String("single")) {
        return;
    }
    const doc::ui::EditViewState state = m_presenter->state();
    if (!state.imageToolsEnabled || state.currentPageImage.isNull() || !state.currentTarget.isComplete()
        || state.recognitionRunning) {
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "当前页面暂时不能执行识别"));
        return;
    }
    int kind = 0;
    if (toolId == QLatin1String("barcode")) {
        kind = 2;
        // Old barcodes go before the request is sent, so they are not left on the page while the
        // new run is under way. They stay cleared even if the request is then refused.
        clearBarcodeResults();
    } else if (toolId != QLatin1String("ocr")) {
        return;
    }
    // Handling the request may run code that destroys this page, so the guard is tested before the
    // signal is emitted.
    const QPointer<EditPage> self(this);
    const doc::ui::EditRequestResult result =
        m_presenter->handleRequest(doc::ui::PageRecognitionRequest{state.currentTarget, kind, state.currentPageImage});
    if (self && !result.accepted && !result.message.isEmpty()) {
        emit statusMessage(result.message);
    }
}

// Shows fresh OCR text with an animated panel, provided it belongs to the current page. Blank
// text, such as a result of spaces alone, slides the panel away instead of opening it.
void EditPage::showTextRecognitionResult(const doc::app::OperationContext& context,
                                         const doc::recognition::TextRecognitionResult& result)
{
    if (!m_presenter || !m_viewer || !m_ocrPanel) {
        return;
    }
    const doc::ui::EditPageIdentity identity = outcomeIdentity(context);
    // This runs before the current-page test on purpose: a new result lifts the dismissal even
    // when its page is not on screen, so syncRecognitionPanels() no longer suppresses the panel
    // when that page comes back.
    if (m_dismissedOcrKey == identity) {
        m_dismissedOcrKey = {};
    }
    const doc::ui::EditViewState state = m_presenter->state();
    // Completeness is checked as well as equality, so that two empty identities cannot pass as the
    // same page.
    if (!targetsPage(context) || !state.currentTarget.isComplete() || !(state.currentTarget == identity)) {
        return;
    }
    QList<QRectF> boxes;
    for (const doc::recognition::RecognizedTextLine& line : result.lines) {
        boxes.append(line.boundingBox);
    }
    m_viewer->setOcrLineHighlights(visibleLineBoxes(boxes));
    // The count covers all recognised lines, including those whose boxes were too thin to be
    // highlighted.
    m_ocrPanel->setResult(result.text, static_cast<int>(result.lines.size()));
    setOcrPanelVisible(!result.text.trimmed().isEmpty(), true);
    // Recording the page makes the next syncRecognitionPanels() treat it as already shown, so it
    // leaves the panel's visibility alone and does not cut the animation short.
    m_shownPageKey = state.currentTarget;
}

// Replaces the stored barcodes, the panel list and the highlights together, then selects the first
// entry. An empty result still replaces the old ones but selects nothing and shows no tooltip.
void EditPage::showBarcodeRecognitionResult(const doc::app::OperationContext& context,
                                            const QList<doc::recognition::RecognizedBarcode>& results)
{
    if (!m_presenter || !m_viewer || !m_barcodePanel) {
        return;
    }
    const doc::ui::EditViewState state = m_presenter->state();
    if (!targetsPage(context) || !state.currentTarget.isComplete() || !(state.currentTarget == outcomeIdentity(context))) {
        return;
    }
    m_barcodeResults = results;
    // The key records which page the barcodes belong to; syncRecognitionPanels() clears them once
    // the current target differs.
    m_barcodeResultKey = state.currentTarget;
    m_barcodePanel->setResults(results);
    // These boxes are not filtered as OCR lines are: position i in the highlights must stay
    // position i in m_barcodeResults, because the tooltip and menu look barcodes up by that index.
    QList<QRectF> rects;
    for (const doc::recognition::RecognizedBarcode& barcode : results) {
        rects.append(barcode.boundingBox);
    }
    m_viewer->setBarcodeHighlights(rects);
    if (results.isEmpty()) {
        return;
    }
    m_barcodePanel->setCurrentIndex(0);
    m_viewer->setActiveBarcodeHighlight(0);
    // The tooltip waits for the next turn of the event loop, so the work in progress finishes
    // first. The results may be cleared in between, hence the second check, and using the page as
    // context cancels the call if the page is destroyed.
    QTimer::singleShot(0, this, [this]() {
        if (m_viewer && !m_barcodeResults.isEmpty()) {
            showBarcodeTooltip(0, m_viewer->barcodeHighlightAnchor(0));
        }
    });
}

// Brings the panels in line with presenter state. Content is refreshed on every pass, but panel
// visibility is decided anew only when the page changes or its result was dismissed; otherwise a
// routine state update would reopen or close the panel.
void EditPage::syncRecognitionPanels(const doc::ui::EditViewState& state)
{
    if (!m_viewer || !m_ocrPanel) {
        return;
    }
    const doc::ui::EditPageIdentity& target = state.currentTarget;
    const bool samePage = m_shownPageKey == target;
    // With no complete target, or while a folder is browsed, there is nothing to highlight. The
    // panel is emptied and hidden once, on the change of target, and later passes with the same
    // target leave it as it is.
    if (!target.isComplete() || state.folderBrowseActive) {
        m_viewer->clearOcrLineHighlights();
        if (!samePage) {
            m_ocrPanel->setResult(QString(), 0);
            setOcrPanelVisible(false, false);
        }
        m_shownPageKey = target;
    } else {
        QString text;
        int lineCount = 0;
        QList<QRectF> boxes;
        // Text this page's revision was recognised into; a source file's own
        // text layer is not a recognition result and opens no panel.
        if (state.analysisRevision == target.revision && state.analysis.textOrigin == 2 && !state.analysis.stale) {
            text = state.analysis.text;
            lineCount = static_cast<int>(state.analysis.textLines.size());
            for (const doc::domain::TextLine& line : state.analysis.textLines) {
                boxes.append(line.box);
            }
            boxes = visibleLineBoxes(boxes);
        }
        // A dismissed page keeps its text loaded in the panel but shows no highlights, and the
        // panel is hidden on each pass until the dismissal key changes.
        const bool dismissed = m_dismissedOcrKey == target;
        m_viewer->setOcrLineHighlights(dismissed ? QList<QRectF>() : boxes);
        m_ocrPanel->setResult(text, lineCount);
        if (dismissed) {
            setOcrPanelVisible(false, false);
        } else if (!samePage) {
            setOcrPanelVisible(!text.trimmed().isEmpty(), false);
        }
        m_shownPageKey = target;
    }
    // Clearing resets the key to an empty identity, so while the target is empty too this does not
    // repeat.
    if (!(m_barcodeResultKey == target)) {
        clearBarcodeResults();
    }
}

// Resets results, key, panel and highlights in one place so that they cannot disagree. The widgets
// are optional; the stored data is cleared even without them.
void EditPage::clearBarcodeResults()
{
    m_barcodeResults.clear();
    m_barcodeResultKey = {};
    if (m_barcodePanel) {
        m_barcodePanel->clearResults();
        m_barcodePanel->hide();
    }
    if (m_viewer) {
        m_viewer->clearBarcodeHighlights();
    }
}

// Places the OCR panel over the right side of the canvas, either at once or by animating its
// geometry. With the sidebar at x = 1000, the canvas column at x = 200 and a body 700 high, right
// is 992 and left is 210, so the width is capped at 320 and the panel sits at (672, 10) with size
// 320 × 680.
void EditPage::setOcrPanelVisible(bool visible, bool animated)
{
    if (!m_ocrPanel || !m_ocrAnimation) {
        return;
    }
    QRect target;
    if (m_body) {
        const int right = m_toolSidebar ? m_toolSidebar->geometry().left() - 8 : m_body->width() - 10;
        const int left = m_canvasColumn ? m_canvasColumn->geometry().left() + 10 : 10;
        // When the sidebar leaves no room, right - left can be negative; the inner clamp turns
        // that into width 0, which the code below treats as "cannot be shown".
        const int width = std::min(std::max(right - left, 0), 320);
        const int height = std::max(m_body->height(), 20) - 20;
        target = QRect(right - width, 10, width, height);
    }
    // The closed shape is a zero-width strip on the panel's right edge, so it opens leftwards.
    // QRect::right() is x + width - 1, hence the + 1: for x = 672 and width 320 it is 991, giving
    // 992.
    const QRect hidden(target.right() + 1, target.y(), 0, target.height());
    if (!animated) {
        // A running animation would keep overwriting the geometry set on the next line.
        m_ocrAnimation->stop();
        m_ocrPanel->setGeometry(visible ? target : hidden);
        m_ocrPanel->setVisible(visible && target.width() > 0);
        if (m_ocrPanel->isVisible()) {
            m_ocrPanel->raise();
        }
        // The overlays are laid out after the panel has its final geometry and visibility.
        placeCanvasOverlays();
        return;
    }
    if (m_ocrAnimation->state() == QAbstractAnimation::Running) {
        m_ocrAnimation->stop();
    }
    const bool wasVisible = m_ocrPanel->isVisible();
    if (visible) {
        // With no room the animated path gives up before showing or moving anything.
        if (target.width() < 1) {
            return;
        }
        m_ocrPanel->show();
        m_ocrPanel->raise();
    }
    // A panel already on screen starts from where it is, so reversing or resizing mid-way does not
    // make it jump.
    m_ocrAnimation->setStartValue(wasVisible ? m_ocrPanel->geometry() : hidden);
    m_ocrAnimation->setEndValue(visible ? target : hidden);
    connect(
        m_ocrAnimation, &QPropertyAnimation::finished, this,
        [this, visible]() {
            // Hiding waits for the end of the slide; hiding at the start would make the closing
            // animation invisible.
            if (!visible && m_ocrPanel) {
                m_ocrPanel->hide();
            }
            placeCanvasOverlays();
        },
        Qt::SingleShotConnection);
    m_ocrAnimation->start();
}

// Ignores an index outside the current results, which may have changed since the caller obtained
// it. The tooltip is limited to the viewer and to 4000 ms.
void EditPage::showBarcodeTooltip(int index, const QPoint& globalPos)
{
    if (index < 0 || index >= m_barcodeResults.size() || !m_viewer) {
        return;
    }
    const doc::recognition::RecognizedBarcode& barcode = m_barcodeResults.at(index);
    // The two-argument arg() fills both places in one pass, so a barcode whose text contains "%2"
    // is shown as it stands and not substituted again.
    QToolTip::showText(globalPos, QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "%1\n%2\n点击可复制").arg(barcode.format, barcode.text), m_viewer,
                       QRect(), 4000);
}

void EditPage::showBarcodeMenu(int index, const QPoint& globalPos)
{
    if (index < 0 || index >= m_barcodeResults.size()) {
        return;
    }
    // Copied by value because menu.exec() runs its own event loop, during which new results may
    // replace or clear m_barcodeResults; a reference could then dangle.
    const doc::recognition::RecognizedBarcode barcode = m_barcodeResults.at(index);
    const QString labelled = QStringLiteral("[%1] %2").arg(barcode.format, barcode.text);
    QMenu menu(this);
    menu.setStyleSheet(QStringLiteral(
        "QMenu { background: #FFFFFF; border: 1px solid #E2E8F0; border-radius: 10px; padding: 6px; }"
        "QMenu::item { padding: 8px 12px; border-radius: 6px; }"
        "QMenu::item:selected { background: #EFF6FF; color: #1D4ED8; }"));
    QAction* heading = menu.addAction(labelled);
    // The first entry is a caption showing what would be copied, so it cannot be chosen.
    heading->setEnabled(false);
    menu.addSeparator();
    QAction* copyText = menu.addAction(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "复制内容"));
    QAction* copyLabelled = menu.addAction(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "复制含格式文本"));
    const QPointer<EditPage> self(this);
    QAction* chosen = menu.exec(globalPos);
    // exec() returns null when the menu is closed without a choice.
    if (!self || !chosen) {
        return;
    }
    if (chosen == copyText) {
        QApplication::clipboard()->setText(barcode.text);
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "已复制条码内容"));
    } else if (chosen == copyLabelled) {
        QApplication::clipboard()->setText(labelled);
        emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "已复制条码结果"));
    }
}

// Builds the properties once just to learn whether there is anything to show, and opens no menu
// otherwise. showPageProperties() builds them again, because the state may change while the menu
// is open.
void EditPage::showImageContextMenu(const QPoint& globalPos)
{
    if (!m_presenter || !buildPageProperties(m_presenter->state()).valid) {
        return;
    }
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("imageContextMenu"));
    QAction* properties = menu.addAction(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "页面属性"));
    properties->setObjectName(QStringLiteral("imagePropertiesAction"));
    const QPointer<EditPage> self(this);
    QAction* chosen = menu.exec(globalPos);
    if (self && chosen == properties) {
        showPageProperties();
    }
}

// Gathers what is known about the displayed page without touching widgets. It has two sources: the
// selected file in folder browsing, or the current page of the open document. A result with valid
// unset means there is nothing to describe, and callers then show or keep no dialog.
PageProperties EditPage::buildPageProperties(const doc::ui::EditViewState& state) const
{
    PageProperties properties;
    if (state.folderBrowseActive) {
        const doc::app::FolderBrowseState& browse = state.folderBrowse;
        if (!browse.selectedFileId || browse.previewStatus != doc::app::FolderPreviewStatus::Ready
            || browse.previewImage.isNull()) {
            return properties;
        }
        // The file is looked up by id; if the selected id is no longer in the list, the loop ends
        // without setting valid.
        for (const doc::app::FolderBrowseFile& file : browse.files) {
            if (file.id != *browse.selectedFileId) {
                continue;
            }
            properties.valid = true;
            properties.filePath = file.path;
            properties.name = QFileInfo(file.path).fileName();
            properties.typeText = imageFileTypeText(file.path);
            properties.fileSize = file.sizeBytes;
            // A time of zero or less counts as unknown, leaving the date invalid so that its row
            // is hidden.
            if (file.modifiedMsecs > 0) {
                properties.lastModified = QDateTime::fromMSecsSinceEpoch(file.modifiedMsecs);
            }
            properties.pixelSize = browse.previewImage.size();
            properties.colourText = colourModeText(browse.previewImage);
            // The measured size is that of the preview image, not necessarily that of the file,
            // and this flag makes the caption say so.
            properties.isPreview = true;
            break;
        }
        return properties;
    }
    if (!state.documentOpen || state.currentPageImage.isNull() || state.currentPageIndex < 0
        || state.currentPageIndex >= state.pages.size()) {
        return properties;
    }
    properties.valid = true;
    properties.captureAutoSaving = state.captureAutoSaving;
    const doc::ui::EditViewPageEntry& entry = state.pages.at(state.currentPageIndex);

    QString containerPath;
    // A container is considered for more than one page only; a lone page is described by its file
    // instead. Only the first existing candidate is examined: if it is a PNG, containerPath stays
    // empty and the page is looked up by itself, even if a later candidate is a PDF.
    if (state.pages.size() > 1) {
        const QString candidate = firstExistingFile(
            {state.captureOutputPath, state.captureSessionAttached ? QString() : state.locationPath, state.sourcePath});
        const QString suffix = suffixOf(candidate);
        if (suffix == QLatin1String("pdf") || suffix == QLatin1String("ofd") || suffix == QLatin1String("tif")
            || suffix == QLatin1String("tiff")) {
            containerPath = candidate;
        }
    }
    // During auto-save no file is consulted, so path, size and date are not filled in and the name
    // falls back to the page number.
    if (properties.captureAutoSaving) {
        properties.typeText = QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "采集页面");
    } else if (!containerPath.isEmpty()) {
        properties.typeText = containerPageTypeText(containerPath);
        const QString suffix = suffixOf(containerPath);
        // TIFF has a container name but does not count as a document here. The flag switches the
        // captions to rendered size and resolution, which suits PDF and OFD pages but not stored
        // images.
        properties.isDocumentContainer = suffix == QLatin1String("pdf") || suffix == QLatin1String("ofd");
        properties.containerName = QFileInfo(containerPath).fileName();
        properties.containerCaption =
            properties.isDocumentContainer ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "所属文档") : QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "所属文件");
    } else {
        // With several pages and no container, each page may have a file of its own, which is why
        // the page entry is passed along.
        properties.filePath = resolvePageSourcePath(state, entry, QString());
        const QFileInfo file(properties.filePath);
        if (!properties.filePath.isEmpty() && file.isFile()) {
            properties.name = file.fileName();
            properties.typeText = singlePageTypeText(properties.filePath);
            properties.fileSize = file.size();
            properties.lastModified = file.lastModified();
        } else {
            properties.typeText = state.captureSessionAttached ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "采集页面") : QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "页面图像");
        }
    }
    // Reached for auto-saved pages, container pages and pages without a file. The stored index
    // starts at 0, so index 0 is shown as page 1.
    if (properties.name.isEmpty()) {
        properties.name = QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "第 %1 页").arg(state.currentPageIndex + 1);
    }
    // Values recorded for the page take precedence; the displayed image is the fallback for size
    // and colour mode.
    properties.pixelSize = entry.pixelSize.isValid() ? entry.pixelSize : state.currentPageImage.size();
    properties.dpi = entry.dpi;
    properties.colourText =
        entry.colorMode.trimmed().isEmpty() ? colourModeText(state.currentPageImage) : entry.colorMode.trimmed();
    properties.pageNumber = state.currentPageIndex + 1;
    properties.pageCount = static_cast<int>(state.pages.size());
    return properties;
}

// Opens the properties dialog for the current state, closing an earlier one first. It is shown
// without blocking, so refreshPageProperties() can update it while it is open.
void EditPage::showPageProperties()
{
    if (!m_presenter) {
        return;
    }
    const PageProperties properties = buildPageProperties(m_presenter->state());
    if (!properties.valid) {
        return;
    }
    if (QDialog* old = findPropertiesDialog(this)) {
        old->close();
    }
    auto* dialog = new QDialog(this, Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setObjectName(QStringLiteral("imagePropertiesDialog"));
    // Closing deletes the dialog, so both close buttons and the refresh code can simply call
    // close().
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "页面属性"));
    dialog->setMinimumWidth(500);
    dialog->setStyleSheet(QStringLiteral(
        "QDialog#imagePropertiesDialog {  background: #FFFFFF; border: 1px solid #CBD5E1; border-radius: 12px;}"));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(14);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "页面属性"), dialog);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: #0F172A;"));
    auto* closeIcon = new QPushButton(QStringLiteral("×"), dialog);
    closeIcon->setObjectName(QStringLiteral("imagePropertiesCloseIcon"));
    closeIcon->setFixedSize(28, 28);
    closeIcon->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; border-radius: 6px; padding: 0; font-size: 20px; color: #64748B; background: "
        "transparent; }QPushButton:hover { background: #F1F5F9; color: #0F172A; }"));
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(closeIcon);
    layout->addLayout(header);
    connect(closeIcon, &QPushButton::clicked, dialog, &QDialog::close);

    auto* name = new QLabel(dialog);
    name->setObjectName(QStringLiteral("imagePropertiesName"));
    name->setWordWrap(true);
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    name->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600; color: #1D4ED8; background: #EFF6FF; "
                                       "border-radius: 8px; padding: 10px 12px;"));
    layout->addWidget(name);

    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(10);
    grid->setColumnMinimumWidth(0, 72);
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Creates the full set of rows whether or not they apply; fillPageProperties() later sets the
    // texts and hides the unused ones. Rows can therefore come and go on a refresh without
    // rebuilding the grid.
    for (const char* key : kPropertyKeys) {
        auto* caption = new QLabel(dialog);
        caption->setObjectName(QStringLiteral("imagePropertiesCaption_") + QLatin1String(key));
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        caption->setStyleSheet(QStringLiteral("font-size: 12px; color: #64748B; padding-top: 2px;"));
        auto* value = new QLabel(dialog);
        value->setObjectName(QStringLiteral("imagePropertiesValue_") + QLatin1String(key));
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The width hint of the text is ignored, so a long path does not stretch the dialog; the
        // label takes the width the column gives it, at least 300, and wraps.
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        value->setMinimumWidth(300);
        value->setStyleSheet(QStringLiteral("font-size: 12px; color: #0F172A;"));
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    }
    layout->addLayout(grid);
    // Must follow the loop that creates the labels and precede adjustSize(), which has to measure
    // the final texts and visible rows.
    fillPageProperties(dialog, properties);

    auto* footer = new QHBoxLayout();
    footer->addStretch(1);
    auto* close = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "关闭"), dialog);
    close->setObjectName(QStringLiteral("imagePropertiesCloseButton"));
    close->setDefault(true);
    close->setFixedHeight(32);
    footer->addWidget(close);
    layout->addLayout(footer);
    connect(close, &QPushButton::clicked, dialog, &QDialog::close);

    dialog->adjustSize();
    const QPoint centre = mapToGlobal(rect().center());
    // Centres the dialog on the page in screen coordinates: for a centre of (960, 540) and a 500 ×
    // 400 dialog the corner is (710, 340). The size must already be settled by then.
    dialog->move(centre - QPoint(dialog->width() / 2, dialog->height() / 2));
    dialog->show();
    dialog->raise();
}

// Does nothing when no dialog is open. If the state no longer describes a page, the dialog closes
// instead of showing outdated values.
void EditPage::refreshPageProperties(const doc::ui::EditViewState& state)
{
    QDialog* dialog = findPropertiesDialog(this);
    if (!dialog) {
        return;
    }
    const PageProperties properties = buildPageProperties(state);
    if (properties.valid) {
        fillPageProperties(dialog, properties);
        // Rows may have appeared or vanished, so the size is fitted again; the position is left
        // alone.
        dialog->adjustSize();
    } else {
        dialog->close();
    }
}

// Writes the values into the named labels, both for a new dialog and for a refresh. Texts are
// composed even for rows that end up hidden, so each expression must cope with missing values; the
// last argument of each call decides visibility.
void EditPage::fillPageProperties(QDialog* dialog, const PageProperties& properties)
{
    if (!dialog || !properties.valid) {
        return;
    }
    if (auto* name = dialog->findChild<QLabel*>(QStringLiteral("imagePropertiesName"))) {
        name->setText(properties.name);
    }
    const QLocale locale;
    const bool sized = properties.pixelSize.isValid() && !properties.pixelSize.isEmpty();
    setPropertyRow(dialog, QStringLiteral("type"), QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "类型"), properties.typeText,
                   !properties.typeText.isEmpty());
    setPropertyRow(dialog, QStringLiteral("outputStatus"), QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "输出状态"), QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "保存中…"),
                   properties.captureAutoSaving);
    // Zero is a real size and is shown as "0 B"; a negative one marks the size as unknown and
    // hides the row.
    setPropertyRow(dialog, QStringLiteral("fileSize"), QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "文件大小"),
                   QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "%1（%2 字节）").arg(readableSize(properties.fileSize), locale.toString(properties.fileSize)),
                   properties.fileSize >= 0);
    const QString sizeCaption = properties.isPreview             ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "预览尺寸")
                                : properties.isDocumentContainer ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "当前渲染尺寸")
                                                                 : QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "图像尺寸");
    setPropertyRow(dialog, QStringLiteral("pixelSize"), sizeCaption,
                   QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "%1 × %2 像素").arg(properties.pixelSize.width()).arg(properties.pixelSize.height()),
                   sized);
    // Stands in for a missing resolution to avoid dividing by zero below. The result is not seen,
    // since the row is hidden when dpi is not positive.
    const double dpi = properties.dpi > 0 ? properties.dpi : 1.0;
    // Pixels become millimetres through 25.4 mm per inch: 2480 × 3508 at 300 DPI gives 210.0 ×
    // 297.0.
    setPropertyRow(dialog, QStringLiteral("resolution"),
                   properties.isDocumentContainer ? QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "渲染分辨率") : QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "分辨率"),
                   QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "%1 DPI（%2 × %3 毫米）")
                       .arg(properties.dpi)
                       .arg(properties.pixelSize.width() * 25.4 / dpi, 0, 'f', 1)
                       .arg(properties.pixelSize.height() * 25.4 / dpi, 0, 'f', 1),
                   properties.dpi > 0 && sized);
    setPropertyRow(dialog, QStringLiteral("colorMode"), QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "色彩模式"), properties.colourText,
                   !properties.colourText.isEmpty());
    setPropertyRow(dialog, QStringLiteral("pageNumber"), QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "页码"),
                   QStringLiteral("%1 / %2").arg(properties.pageNumber).arg(properties.pageCount),
                   properties.pageNumber > 0 && properties.pageCount > 0);
    setPropertyRow(dialog, QStringLiteral("container"), properties.containerCaption, properties.containerName,
                   !properties.containerName.isEmpty());
    setPropertyRow(dialog, QStringLiteral("lastModified"), QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "修改时间"),
                   locale.toString(properties.lastModified, QLocale::ShortFormat), properties.lastModified.isValid());
    setPropertyRow(dialog, QStringLiteral("location"), QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_panels", "位置"), QDir::toNativeSeparators(properties.filePath),
                   !properties.filePath.isEmpty());
}

// Caption and value are shown or hidden together, so a caption is not left without its value. Text
// is set in either case. If one of the two labels is missing, nothing is changed.
void EditPage::setPropertyRow(QDialog* dialog, const QString& key, const QString& caption, const QString& value,
                              bool visible)
{
    auto* captionLabel = dialog->findChild<QLabel*>(QStringLiteral("imagePropertiesCaption_") + key);
    auto* valueLabel = dialog->findChild<QLabel*>(QStringLiteral("imagePropertiesValue_") + key);
    if (!captionLabel || !valueLabel) {
        return;
    }
    captionLabel->setText(caption);
    valueLabel->setText(value);
    captionLabel->setVisible(visible);
    valueLabel->setVisible(visible);
}
