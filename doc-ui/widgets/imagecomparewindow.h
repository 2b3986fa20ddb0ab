#pragma once

#include <QMainWindow>
#include <QStringList>

#include <memory>

class ComparisonCell;

// Up to 16 images side by side, each zoomed, turned and inked on its own.
// Images are only read: nothing is written back, and the ink goes with the
// window.
class ImageCompareWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit ImageCompareWindow(QWidget* parent);
    ~ImageCompareWindow() override;

    ComparisonCell* cell(int index) const;
    int layoutCount() const;
    int activeCell() const;
    bool isCellFocused() const;
    QString lastDirectory() const;

public slots:
    void addImageFiles(QStringList paths);
    void replaceImageFile(int cell, QString path);
    void setLayoutCount(int count);

private:
    struct Private;

    void chooseImagesToAdd();
    void chooseImageForCell(int cell);
    void setActiveCell(int cell);
    void rebuildGrid();
    void refreshCells();
    void toggleCellFocus(int cell);
    void leaveFocus();
    void startLoad(ComparisonCell* cell, const QString& absolutePath);

    std::unique_ptr<Private> d;
};
