#pragma once

#include "doc-integration/resources/image_resource_governor.h"

#include <QFrame>
#include <QImage>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class ComparisonViewer;
class QAction;
class QLabel;
class QPushButton;
class QStackedWidget;
class ZoomControl;

// One cell of the comparison window: a header of tools over an empty-state
// button or the cell's viewer. It holds only a display preview; rotation and
// ink change that preview in memory, never the file. The window reaches it
// through the callbacks and writes its load bookkeeping directly.
class ComparisonCell : public QFrame {
public:
    ComparisonCell(int index, QWidget* parent);
    ~ComparisonCell() override;

    void refresh();
    void updateCompactLayout();
    void rotateBy(int degrees);
    void clear();
    void undoLastStroke();
    void clearInk();
    void setPenChecked(bool on);

    std::function<void()> chooseRequested;
    std::function<void()> focusRequested;
    std::function<void()> activated;
    std::function<void()> changed;

    QLabel* captionLabel = nullptr;
    QPushButton* emptyButton = nullptr;
    ComparisonViewer* viewer = nullptr;
    QStackedWidget* stack = nullptr;
    ZoomControl* zoomControl = nullptr;
    QPushButton* moreButton = nullptr;
    QPushButton* focusButton = nullptr;
    QPushButton* penButton = nullptr;
    QPushButton* undoButton = nullptr;
    QAction* penAction = nullptr;
    QAction* undoAction = nullptr;
    QAction* clearInkAction = nullptr;
    QAction* zoomPercentAction = nullptr;
    QAction* focusAction = nullptr;
    QList<QPushButton*> toolButtons;
    QList<QAction*> toolActions;

    QString path;
    QImage image;
    std::shared_ptr<doc::integration::ImageResourceGovernor::Lease> lease;
    std::shared_ptr<std::atomic<bool>> cancelFlag;
    quint64 loadGeneration = 0;
    bool loading = false;
    bool focused = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* addTool(const QString& text, const QString& objectNameBase, const QString& iconName,
                         const std::function<void()>& handler);
    void cancelLoad();

    class QMenu* m_menu = nullptr;
    class QHBoxLayout* m_header = nullptr;
    int m_index = 0;
};
