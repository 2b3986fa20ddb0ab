/*
 * Declares a row widget with two ways in and one signal per kind of edit on the way out. A caller
 * passes either a drawing tool with its ToolStyle or an AnnotationShape. The private write helpers
 * each take the values for one group of controls, and Flags holds one switch per group.
 */
#pragma once

#include "doc-ui/widgets/annotationitem.h"
#include "doc-ui/widgets/canvastoolbar.h"

#include <QWidget>

class AnchoredComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;
class SearchableFontComboBox;

// The thin row under the canvas tool strip: the style controls of the active
// drawing tool, or of the selected annotation with a delete button. It keeps
// no style of its own; it shows what it is given and reports each edit.
class CanvasContextBar : public QWidget {
    Q_OBJECT

public:
    explicit CanvasContextBar(QWidget* parent = nullptr);

    // ToolStyle is nested in CanvasToolBar and cannot be forward declared from outside, so this
    // header needs the full toolbar header.
    void showForTool(CanvasToolBar::AnnotationTool tool, const CanvasToolBar::ToolStyle& style);
    void showForShape(const AnnotationShape& shape);
    void clear();
    int mode() const { return m_mode; }

signals:
    void strokeColorChanged(const QColor& color);
    // Carries a bare whole number without saying what it measures, so the receiver must know which
    // tool or shape is on show. A fractional width such as ToolStyle's default 2.5 does not fit
    // through it unchanged.
    void metricChanged(int value);
    void fillEnabledChanged(bool enabled);
    void fillColorChanged(const QColor& color);
    void fontFamilyChanged(const QString& family);
    void fontBoldChanged(bool bold);
    void deleteRequested();

private:
    // Everything starts off, so code that fills a Flags names just the groups it wants.
    struct Flags {
        bool stroke = false;
        bool metric = false;
        bool text = false;
        bool fill = false;
        bool remove = false;
    };
    struct Metric {
        QString label;
        int minimum = 1;
        int maximum = 80;
        int value = 1;
    };

    void applyVisibility(const Flags& flags);
    void writeFont(const QString& family, bool bold);
    void writeStroke(bool text, const QColor& color);
    void writeMetric(const Metric& metric);
    void writeFill(bool enabled, const QColor& color);
    void pickColor(QPushButton* swatch, bool fill);

    int m_mode = 0;
    QLabel* m_colorLabel = nullptr;
    QPushButton* m_strokeSwatch = nullptr;
    QFrame* m_colorSeparator = nullptr;
    QLabel* m_fontLabel = nullptr;
    SearchableFontComboBox* m_fontBox = nullptr;
    QFrame* m_fontSeparator = nullptr;
    QLabel* m_metricLabel = nullptr;
    QSpinBox* m_metricSpin = nullptr;
    AnchoredComboBox* m_sizePresets = nullptr;
    QFrame* m_metricSeparator = nullptr;
    QPushButton* m_boldButton = nullptr;
    QFrame* m_boldSeparator = nullptr;
    QLabel* m_fillLabel = nullptr;
    QPushButton* m_fillToggle = nullptr;
    QPushButton* m_fillSwatch = nullptr;
    QFrame* m_fillSeparator = nullptr;
    QPushButton* m_deleteButton = nullptr;
};
