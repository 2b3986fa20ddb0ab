/*
 * Declares the tool strip together with the two types its users share: the tool identifiers and
 * the style record kept for each tool. Callers push in what is allowed through the setters and
 * listen to the signals. The checked button, m_activeTool and the emitted signals are kept in step
 * by the private toggle handler, so a tool change should go through setActiveTool.
 */
#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QFrame;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QToolButton;

// The strip above the page canvas: one active canvas tool at a time, the
// undo, redo, reset and save buttons, and an overflow menu for the tools a
// narrow window cannot show. It edits nothing itself; it announces the
// active tool and keeps one style per tool for the page to apply.
class CanvasToolBar : public QWidget {
    Q_OBJECT

public:
    // The values key the button group, the button hash and the style hash, so each must stay
    // unique. Their order is not the order on the strip. NoTool means that nothing is active, and
    // neither it nor Marquee has a button.
    enum AnnotationTool {
        NoTool = 0,
        Select = 1,
        Marquee = 2,
        Pencil = 3,
        EraseInside = 4,
        EraseOutside = 5,
        CopySelection = 6,
        Crop = 7,
        SplitLeftRight = 8,
        MergeLeftRight = 9,
        SplitTopBottom = 10,
        MergeTopBottom = 11,
        Mosaic = 12,
        Blur = 13,
        ShapeRect = 14,
        ShapeEllipse = 15,
        ShapeTriangle = 16,
        ShapeStar = 17,
        ShapeArrow = 18,
        Text = 19,
        Sticker = 20,
    };
    Q_ENUM(AnnotationTool)

    struct ToolStyle {
        QColor strokeColor = QColor(227, 66, 79);
        double strokeWidth = 2.5;
        bool fillEnabled = false;
        QColor fillColor = QColor(255, 209, 102);
        int fontPixelSize = 32;
        QString fontFamily = QStringLiteral("Noto Sans SC");
        bool fontBold = false;
        int mosaicBlockSize = 16;
        int blurStrength = 3;

        friend bool operator==(const ToolStyle&, const ToolStyle&) = default;
    };

    explicit CanvasToolBar(QWidget* parent = nullptr);

    void setEnabledTools(const QSet<AnnotationTool>& tools);
    void setActiveTool(AnnotationTool tool);
    AnnotationTool activeTool() const { return m_activeTool; }

    void setUndoEnabled(bool enabled);
    void setRedoEnabled(bool enabled);
    void setResetEnabled(bool enabled);
    void setSaveEnabled(bool enabled, const QString& reason);

    ToolStyle toolStyle(AnnotationTool tool) const;
    void setToolStyle(AnnotationTool tool, const ToolStyle& style);

signals:
    // Usually reports a change, with NoTool for deactivation. It is also repeated for the merge
    // tool already active when its button is clicked again, so a receiver must not discard repeats
    // as duplicates.
    void toolActivated(CanvasToolBar::AnnotationTool tool);
    // Emitted after a tool is activated as well as when the active tool's style is set.
    void toolStyleChanged(CanvasToolBar::AnnotationTool tool, const CanvasToolBar::ToolStyle& style);
    void undoRequested();
    void redoRequested();
    void resetRequested();
    void saveRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void prepareButton(QAbstractButton* button, const QString& icon, const QString& tooltip);
    QToolButton* addToolButton(AnnotationTool tool, const QString& icon, const QString& tooltip);
    QPushButton* addActionButton(const QString& icon, const QString& tooltip, const QString& objectName);
    void addSeparator();
    void onToolToggled(AnnotationTool tool, bool checked);
    void onToolClicked(AnnotationTool tool);
    void uncheckActiveButton();
    void updateOverflow();
    void fillOverflowMenu();

    AnnotationTool m_activeTool = NoTool;
    QHBoxLayout* m_layout = nullptr;
    QButtonGroup* m_group = nullptr;
    QHash<int, QToolButton*> m_toolButtons;
    // Holds just the styles passed to setToolStyle; toolStyle fills in defaults for the rest.
    QHash<int, ToolStyle> m_styles;
    // Their number enters the width limit in updateOverflow.
    QList<QFrame*> m_separators;
    QPushButton* m_undoButton = nullptr;
    QPushButton* m_redoButton = nullptr;
    QPushButton* m_resetButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QToolButton* m_overflowButton = nullptr;
    QMenu* m_overflowMenu = nullptr;
};

// Lets a ToolStyle be stored in a QVariant.
Q_DECLARE_METATYPE(CanvasToolBar::ToolStyle)
