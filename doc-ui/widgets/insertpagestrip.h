#pragma once

#include <QWidget>

// The thin insert-here row after a page tile: invisible until the mouse is
// over it, then a "+" button that offers inserting pages at that position
// from files, a scanner or the document camera.
class InsertPageStrip : public QWidget {
    Q_OBJECT

public:
    static constexpr int kStripHeight = 28;

    InsertPageStrip(int insertIndex, QWidget* parent = nullptr);

    int insertIndex() const { return m_insertIndex; }

signals:
    void insertFilesRequested(int insertIndex);
    void insertScanRequested(int insertIndex);
    void insertCameraRequested(int insertIndex);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_insertIndex = 0;
    bool m_hovered = false;
};
