#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

// The four pictograms of the welcome page's cards: a coloured rounded tile
// with a white symbol, drawn on a 56 x 56 grid and stretched to the widget.
// They take no input and follow neither palette nor style sheet.

class FileIconWidget : public QWidget
{
public:
    FileIconWidget(QWidget* parent, const QColor& accent);
    ~FileIconWidget() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor accent_;
};

class FolderIconWidget : public QWidget
{
public:
    FolderIconWidget(QWidget* parent, const QColor& accent);
    ~FolderIconWidget() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor accent_;
};

class CameraIconWidget : public QWidget
{
public:
    explicit CameraIconWidget(QWidget* parent);
    ~CameraIconWidget() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class ScanIconWidget : public QWidget
{
public:
    ScanIconWidget(QWidget* parent, const QColor& accent);
    ~ScanIconWidget() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor accent_;
};
