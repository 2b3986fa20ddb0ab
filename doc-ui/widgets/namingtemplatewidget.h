#pragma once

#include <QtWidgets/QWidget>

class AppComboBox;
class QLineEdit;

// A compact naming-template editor: a preset list with the tokens {date},
// {time}, {seq} and {barcode}, and the template text. Editing the text by
// hand switches the list to "自定义…".
class NamingTemplateWidget : public QWidget {
    Q_OBJECT

public:
    explicit NamingTemplateWidget(QWidget* parent = nullptr);

private slots:
    void onPresetChanged(int idx);

private:
    AppComboBox* presetCombo = nullptr;
    QLineEdit* templateEdit = nullptr;
};
