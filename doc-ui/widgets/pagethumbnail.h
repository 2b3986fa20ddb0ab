#pragma once

#include "doc-domain/ids/page_id.h"
#include "doc-domain/ids/workspace_id.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QWidget>

// One page of the open document in the file panel's page list: its
// thumbnail (or its number until one arrives), its label, the selected and
// checked states, an optional check box and, under the mouse, a trash
// button. Tiles of one list can be dragged onto each other to reorder.
class PageThumbnail : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool selected READ isSelected WRITE setSelected NOTIFY selectedChanged)

public:
    // Drags between tiles carry only this private type, naming the page they
    // move; text dropped from other programs is never taken for a page.
    static constexpr const char* kMimeType = "application/x-quillo-page-thumbnail";
    // Every tile has this size, so a list can place rows it has not made yet.
    static constexpr int kTileWidth = 140;
    static constexpr int kTileHeight = 222;

    PageThumbnail(int pageIndex, QWidget* parent = nullptr);

    int pageIndex() const { return m_pageIndex; }
    void setThumbnail(const QImage& image);
    QImage thumbnail() const { return m_thumbnail; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);
    bool isCheckable() const { return m_checkable; }
    void setCheckable(bool checkable);
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);

    // The page this tile stands for, set by the panel that owns it.
    void setDragIdentity(const doc::domain::WorkspaceId& workspaceId, quint64 generation,
                         const doc::domain::PageId& pageId);
    QByteArray dragPayload() const;

    // Marks a tile as the one this program is dragging, for the guard's
    // lifetime (the drag's own loop). Only such a drag can be dropped: the
    // same payload from another program, which may have copied it from an
    // earlier drag, is refused.
    class DragInProgress {
    public:
        explicit DragInProgress(PageThumbnail* tile);
        ~DragInProgress();
        DragInProgress(const DragInProgress&) = delete;
        DragInProgress& operator=(const DragInProgress&) = delete;

    private:
        QPointer<PageThumbnail> previous_;
    };

signals:
    void clicked(int pageIndex);
    void selectedChanged(bool selected);
    void checkedChanged(int pageIndex, bool checked);
    void deleteRequested(int pageIndex);
    void moveRequested(int fromIndex, int toIndex);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    const PageThumbnail* dragSource(const QDropEvent* event) const;

    int m_pageIndex = 0;
    QImage m_thumbnail;
    QImage m_scaled;
    bool m_selected = false;
    bool m_checked = false;
    bool m_checkable = false;
    bool m_editable = true;
    bool m_hovered = false;
    QPoint m_pressPosition;
    doc::domain::WorkspaceId m_workspaceId;
    quint64 m_generation = 0;
    doc::domain::PageId m_pageId;
};
