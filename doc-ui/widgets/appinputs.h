#pragma once

#include <QDoubleSpinBox>
#include <QSpinBox>

// The program's spin boxes: one height, stepping behaviour and look for
// every form. Range, step, decimals and suffix are each form's own.
class AppSpinBox : public QSpinBox {
    Q_OBJECT

public:
    explicit AppSpinBox(QWidget* parent = nullptr);
};

class AppDoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT

public:
    explicit AppDoubleSpinBox(QWidget* parent = nullptr);
};
