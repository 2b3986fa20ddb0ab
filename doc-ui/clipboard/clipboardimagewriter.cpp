/*
 * Encodes one image into several clipboard formats and hands them over as a single QMimeData
 * entry. Failures that leave nothing to paste, a null image or no clipboard, return false and fill
 * error if it is given; a failed encoder does not.
 */
#include "doc-ui/clipboard/clipboardimagewriter.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace {

// A format whose encoder is missing or fails is simply left out.
void addEncoded(QMimeData* data, const QImage& image, const char* format, const QString& mimeType)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (buffer.open(QIODevice::WriteOnly) && image.save(&buffer, format) && !bytes.isEmpty()) {
        data->setData(mimeType, bytes);
    }
}

} // namespace

bool ClipboardImageWriter::write(const QImage& image, QString* error)
{
    if (image.isNull()) {
        if (error) {
            *error = QCoreApplication::translate("Quillo::doc-ui/clipboard/clipboardimagewriter", "复制失败：图像为空");
        }
        return false;
    }
    // Only a QGuiApplication has a clipboard, so under a plain QCoreApplication, or with no
    // application at all, the cast gives null and the call fails cleanly.
    QClipboard* clipboard =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard) {
        if (error) {
            *error = QCoreApplication::translate("Quillo::doc-ui/clipboard/clipboardimagewriter",
                                                 "复制失败：系统剪贴板不可用");
        }
        return false;
    }
    auto* data = new QMimeData;
    data->setImageData(image);
    addEncoded(data, image, "PNG", QStringLiteral("image/png"));
    addEncoded(data, image, "TIFF", QStringLiteral("image/tiff"));
    addEncoded(data, image, "BMP", QStringLiteral("image/bmp"));
    // The list is read before the hand-over: setMimeData takes ownership of data, which must not
    // be used afterwards.
    const QStringList formats = data->formats();
    clipboard->setMimeData(data, QClipboard::Clipboard);
    qDebug() << "[Clipboard] Qt clipboard formats:" << formats;
    return true;
}

bool copyImageToClipboard(const QImage& image, QString* error)
{
    return ClipboardImageWriter::write(image, error);
}
