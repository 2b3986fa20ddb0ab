#pragma once

#include "doc-ui/widgets/appsettingsdialog.h"

#include <QColor>
#include <QWidget>

class AppSpinBox;
class QLabel;
class QLineEdit;

// Saturation grows to the right, value upwards, for the hue it is given.
class ColorSquare : public QWidget {
    Q_OBJECT

public:
    explicit ColorSquare(QWidget* parent = nullptr);

    void setHsv(double hue, double saturation, double value);
    double hue() const { return m_hue; }
    double saturation() const { return m_saturation; }
    double value() const { return m_value; }

signals:
    void changed(double s, double v);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void pick(const QPoint& position);

    double m_hue = 0.0;
    double m_saturation = 1.0;
    double m_value = 1.0;
};

class HueSlider : public QWidget {
    Q_OBJECT

public:
    explicit HueSlider(QWidget* parent = nullptr);

    void setHue(double hue);
    double hue() const { return m_hue; }

signals:
    void hueChanged(double h);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void pick(const QPoint& position);

    double m_hue = 0.0;
};

// The program's only colour chooser, an in-window card. getColor returns an
// invalid colour when the user cancels.
class ColorPickerPopup : public AppSettingsDialog {
    Q_OBJECT

public:
    explicit ColorPickerPopup(QWidget* parent = nullptr);

    static QColor getColor(QWidget* parent, const QColor& initial, const QString& title);

    QColor currentColor() const { return m_color; }
    void setCurrentColor(const QColor& color) { applyColor(color); }

signals:
    void colorChanged(const QColor& color);

private slots:
    void onSquareChanged(double s, double v);
    void onHueChanged(double h);
    void onHexEdited();
    void onRgbEdited();

private:
    void applyColor(const QColor& color);

    QColor m_color = QColor(255, 0, 0);
    ColorSquare* m_square = nullptr;
    HueSlider* m_hueSlider = nullptr;
    QLineEdit* m_hexEdit = nullptr;
    AppSpinBox* m_redBox = nullptr;
    AppSpinBox* m_greenBox = nullptr;
    AppSpinBox* m_blueBox = nullptr;
    QLabel* m_swatch = nullptr;
};
