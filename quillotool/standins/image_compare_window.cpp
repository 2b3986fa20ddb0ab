/*
 * Builds a separate window that holds one centred message. Qt::Window keeps it top-level even when
 * it has a parent, which still owns it; the layout and label are owned by the window in turn.
 */
#include "quillotool/standins/image_compare_window.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

ImageCompareWindow::ImageCompareWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QCoreApplication::translate("ImageCompareWindow", "同屏对比"));
    setMinimumSize(760, 460);
    resize(1120, 760);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(
        QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "此版本尚未提供同屏对比"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

ImageCompareWindow::~ImageCompareWindow() = default;
