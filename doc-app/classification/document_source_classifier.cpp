/*
 * Supplies the translated name filters, with groups split by ";;" as Qt expects. Both dialogs
 * offer the same extensions, and the first group is the union of the others, so a new extension
 * belongs in its own group and the first.
 */
#include "doc-app/classification/document_source_classifier.h"

#include <QCoreApplication>

namespace doc::app {

QString openFileDialogFilter()
{
    return QCoreApplication::translate(
        "Quillo::doc-app/classification/document_source_classifier",
        "所有支持的文件 (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif *.pdf *.ofd);;"
        "图片文件 (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif);;PDF 文件 (*.pdf);;OFD 文件 (*.ofd)");
}

QString insertFileDialogFilter()
{
    return QCoreApplication::translate(
        "Quillo::doc-app/classification/document_source_classifier",
        "支持插入的文件 (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif *.pdf *.ofd);;"
        "图片文件 (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif);;PDF 文件 (*.pdf);;OFD 文件 (*.ofd)");
}

} // namespace doc::app
