#pragma once

#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>

class QBoxLayout;
class QButtonGroup;
class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;

// The parameter editor of one batch image tool, shown beside the preview
// of the batch tool and single-tool preview dialogs. It tells the dialog
// which engine tool runs (`toolId`), with which settings (`parameters`,
// read afresh on every call) and under which caption (`title`), and emits
// parametersChanged on every user edit. Editors keep nothing between
// openings: each starts from its defaults.
class BatchToolParamWidget : public QWidget
{
    Q_OBJECT

public:
    explicit BatchToolParamWidget(QWidget* parent = nullptr);
    ~BatchToolParamWidget() override;

    virtual QString toolId() const = 0;
    virtual QVariantMap parameters() const = 0;
    virtual QString title() const = 0;
    // The pixel size of the page the dialog previews; only the resize
    // editor uses it.
    virtual void setSourceImageSize(const QSize& size);

signals:
    void parametersChanged();
};

// A tool without settings: it reports its id, its title and an empty map.
class GenericNoParamWidget : public BatchToolParamWidget
{
    Q_OBJECT

public:
    GenericNoParamWidget(const QString& toolId, const QString& title, const QString& description,
                         QWidget* parent = nullptr);

    QString toolId() const override { return toolId_; }
    QVariantMap parameters() const override { return {}; }
    QString title() const override { return title_; }

private:
    QString toolId_;
    QString title_;
};

// Front and back pages side by side (or stacked) on one sheet.
class BatchCombinePagesParamWidget : public BatchToolParamWidget
{
    Q_OBJECT

public:
    explicit BatchCombinePagesParamWidget(QWidget* parent = nullptr);

    QString toolId() const override;
    QVariantMap parameters() const override;
    QString title() const override;

private:
    QComboBox* direction_ = nullptr;
    QSlider* gap_ = nullptr;
};

// Never null: a key without an editor of its own gets a parameterless one.
BatchToolParamWidget* createBatchToolParamWidget(const QString& key, QWidget* parent);

// The engine tool id behind a batch panel id without a dedicated editor.
QString canonicalBatchToolId(const QString& id);

// One recommended text watermark of the text watermark editor.
struct WatermarkPreset {
    QString name;
    QString text;
    QString layout;
    double angle = 0.0;
    int fontSize = 0;
    int opacity = 0;
};

const QList<WatermarkPreset>& watermarkPresets();
// An index outside the list gives the first preset.
const WatermarkPreset& watermarkPreset(int index);

// The colour a head option recolours to: 1 green, 2 black, else red.
QColor docHeadTargetColor(int id);

// Row builders shared by the editors.
QWidget* makeLabeledRow(const QString& caption, QWidget* control);
QLabel* makeUnitLabel(const QString& text, QWidget* parent);
QSpinBox* makePixelSpinBox(QWidget* parent);
QWidget* makeSizeRow(const QString& caption, QWidget* control, QWidget* parent);
QSlider* makeAdjustSlider(BatchToolParamWidget* panel, int minimum, int maximum, int value);
// A slider with its value, formatted by `text`, shown beside it.
QWidget* makeSliderValueRow(BatchToolParamWidget* panel, int minimum, int maximum, int value, QSlider** slider,
                            const std::function<QString(int)>& text);
QSpinBox* makeCropMarginSpinBox(BatchToolParamWidget* panel, QBoxLayout* layout, const QString& caption);
