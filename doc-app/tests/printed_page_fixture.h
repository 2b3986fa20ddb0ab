#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QString>

namespace printed_fixture {

// The bundled Simplified Chinese test font, so recognition sees the same
// glyphs on every machine.
inline QString cjkFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(QUILLO_TEST_FONTS_DIR)
                                                         + QStringLiteral("/NotoSansSC-Regular.ttf"));
        return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).first();
    }();
    return family;
}

// A printed page at 200 dpi: a Chinese and an English line with a number.
inline QImage printedPage(int number)
{
    QImage image(1100, 700, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(cjkFamily());
    font.setPixelSize(56);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(90, 220, QStringLiteral("项目进度正常，预算执行良好"));
    painter.drawText(90, 420, QStringLiteral("Quarterly report %1").arg(2020 + number));
    return image;
}

} // namespace printed_fixture
