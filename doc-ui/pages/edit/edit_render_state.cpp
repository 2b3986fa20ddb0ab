/*
 * Decides what the image viewer has to do to match a new view state, and does it. The state is
 * checked step by step, and the identity of the page last shown (workspace, generation, page and
 * revision) together with its pixel size tells whether to leave, replace or reload the picture.
 * store and reset change that memory along with the viewer, so the two stay in step. The returned
 * code tells the caller what happened.
 */
#include "doc-ui/pages/edit/edit_render_state.h"

#include "doc-ui/widgets/imageviewer.h"

#include <QCoreApplication>
#include <QThread>

namespace doc::ui {

EditRenderState::EditRenderState(ImageViewer* viewer)
    : m_viewer(viewer)
{
}

// Called right after the viewer received the image; the three fields describe one picture and are
// set together.
void EditRenderState::store(const EditPageIdentity& identity, const QSize& size)
{
    m_shown = identity;
    m_hasShownIdentity = true;
    m_shownPixelSize = size;
}

void EditRenderState::reset()
{
    if (m_viewer && m_viewer->hasImage()) {
        m_viewer->clearImage();
    }
    m_shown = {};
    m_hasShownIdentity = false;
    m_shownPixelSize = QSize();
}

// Empties the viewer before reporting, so that a refused state does not leave the previous page on
// screen as if it were current.
EditRenderCheck EditRenderState::reject(int code, const QString& message)
{
    reset();
    return {code, message};
}

// The messages are diagnostics of an inconsistent workspace state and stay
// untranslated, so a report names the same text in every language.
EditRenderCheck EditRenderState::validateRenderState(const EditViewState& state)
{
    // Returns without reset(), unlike the later refusals, because a widget must not be touched
    // from another thread.
    if (!m_viewer || QThread::currentThread() != m_viewer->thread()) {
        return {EditRenderCheck::Rejected, QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_render_state",
                                                                       "编辑画布尚未初始化或线程不匹配")};
    }
    const EditViewPageEntry* entry = nullptr;
    if (state.documentOpen && !state.currentPageId.isNull()) {
        for (const EditViewPageEntry& page : state.pages) {
            if (page.pageId == state.currentPageId) {
                entry = &page;
                break;
            }
        }
    }
    // Covers a closed document, no current page, an id not in the list and a page whose
    // materialization is not 2. None of these is an error: the canvas is just emptied.
    if (!entry || entry->materialization != 2) {
        // Read before reset(), which wipes both signs. A second call with the same state then
        // reports Unchanged instead of Cleared.
        const bool wasShowing = m_hasShownIdentity || m_viewer->hasImage();
        reset();
        return {wasShowing ? EditRenderCheck::Cleared : EditRenderCheck::Unchanged, QString()};
    }

    const QImage& image = state.currentPageImage;
    if (image.isNull()) {
        return reject(EditRenderCheck::Rejected,
                      QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_render_state",
                                                  "当前页面已就绪，但没有可显示的图像"));
    }
    // A generation or revision of 0 counts as not set; without all four parts the comparison below
    // could take two different pictures for the same one.
    if (state.workspaceId.isNull() || state.generation == 0 || entry->pageId.isNull() || entry->revision == 0) {
        return reject(EditRenderCheck::Rejected,
                      QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_render_state",
                                                  "当前页面缺少完整的工作区、页面或 revision 身份"));
    }
    // The entry's recorded size must equal that of the image delivered with it, as this size is
    // what later calls compare against.
    const QSize size = entry->pixelSize;
    if (!size.isValid() || size.isEmpty() || size != image.size()) {
        return reject(EditRenderCheck::Rejected,
                      QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_render_state",
                                                  "页面像素尺寸与可显示图像尺寸不一致"));
    }

    const EditPageIdentity identity{state.workspaceId, state.generation, entry->pageId, entry->revision};
    // The same identity promises the same picture, so a changed size contradicts it and is
    // refused. If the viewer was emptied in the meantime, the image is set again and reported as
    // Shown.
    if (m_hasShownIdentity && identity == m_shown) {
        if (m_shownPixelSize != size) {
            return reject(EditRenderCheck::Rejected,
                          QCoreApplication::translate("Quillo::doc-ui/pages/edit/edit_render_state",
                                                      "页面 revision 未变化但像素尺寸发生改变"));
        }
        if (m_viewer->hasImage()) {
            return {EditRenderCheck::Unchanged, QString()};
        }
        m_viewer->setImage(image);
        store(identity, size);
        return {EditRenderCheck::Shown, QString()};
    }
    // Only the revision has moved on here. Going from revision 4 to 5 of one page at an equal size
    // replaces the picture in place; if the size changed too, or another page is current, the
    // viewer is cleared and loaded anew below.
    if (m_hasShownIdentity && identity.workspaceId == m_shown.workspaceId && identity.generation == m_shown.generation
        && identity.pageId == m_shown.pageId && m_shownPixelSize == size && m_viewer->hasImage()) {
        // The annotation binder switches editing back on once it has bound
        // the new revision; until then no stroke may land on it.
        m_viewer->setAnnotationsEnabled(false);
        m_viewer->replaceImage(image, size);
        store(identity, size);
        return {EditRenderCheck::Replaced, QString()};
    }
    if (m_hasShownIdentity || m_viewer->hasImage()) {
        m_viewer->clearImage();
    }
    m_viewer->setImage(image);
    store(identity, size);
    return {EditRenderCheck::Shown, QString()};
}

} // namespace doc::ui
