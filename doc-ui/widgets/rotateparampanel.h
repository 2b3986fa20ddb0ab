#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

class QDoubleSpinBox;
class QPushButton;
class QSlider;
class QToolButton;

// Parameters of the rotate tool: quick turns and flips (they accumulate),
// automatic orientation by the page text, or a custom angle.
class RotateParamPanel : public QWidget {
    Q_OBJECT

public:
    explicit RotateParamPanel(QWidget* parent = nullptr);

    QString toolId() const;
    QVariantMap parameters() const;

signals:
    void parametersChanged();
    void parametersCommitted();

private:
    enum Action {
        ActionNone = -1,
        ActionQuick = 5,
        ActionCustom = 6,
        ActionAutoOrient = 7,
    };

    void refreshActiveMarks();
    void onQuickClicked(int action);
    void onSliderChanged(int value);
    void onSpinChanged(double value);
    void onStep(double delta);

    int m_action = ActionNone;
    QStringList m_commands;
    QList<QPushButton*> m_quickButtons;
    QWidget* m_customBox = nullptr;
    QSlider* m_slider = nullptr;
    QDoubleSpinBox* m_angleSpin = nullptr;
    QToolButton* m_stepUp = nullptr;
    QToolButton* m_stepDown = nullptr;
};
