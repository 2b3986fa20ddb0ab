#pragma once

#include <QtWidgets/QWidget>

// The side-by-side comparison window until the real one exists: a window of
// the size the real one opens at, saying the comparison is not available yet.
class ImageCompareWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ImageCompareWindow(QWidget* parent);
    ~ImageCompareWindow() override;
};
