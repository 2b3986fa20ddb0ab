#pragma once

#include "doc-ui/pages/edit/edit_view_state.h"

#include <QPointer>
#include <QSize>
#include <QString>

class ImageViewer;

namespace doc::ui {

// The outcome of showing one view state on the canvas.
struct EditRenderCheck {
    enum Code : int {
        Unchanged = 0,
        Cleared = 1,
        Shown = 2,
        Replaced = 3,
        Rejected = 4,
    };
    int kind = Unchanged;
    QString message;
};

// Remembers exactly which page revision the canvas shows, so that a repeated
// view state costs no image work, a new revision of the same page keeps the
// zoom, and an inconsistent state is refused instead of drawing a wrong page.
class EditRenderState {
public:
    explicit EditRenderState(ImageViewer* viewer);

    EditRenderCheck validateRenderState(const EditViewState& state);
    EditRenderCheck reject(int code, const QString& message);
    void reset();

    bool hasShownIdentity() const { return m_hasShownIdentity; }
    EditPageIdentity shownIdentity() const { return m_shown; }
    QSize shownPixelSize() const { return m_shownPixelSize; }

private:
    void store(const EditPageIdentity& identity, const QSize& size);

    QPointer<ImageViewer> m_viewer;
    EditPageIdentity m_shown;
    bool m_hasShownIdentity = false;
    QSize m_shownPixelSize;
};

} // namespace doc::ui
