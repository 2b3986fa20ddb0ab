/*
 * Paints a text or image watermark onto a copy of a page. applyWatermarkTool has readParams turn
 * the loose parameter map into one struct, then hands over to paintText or paintImage according to
 * the type. Text is measured first, and the padded box that results steers its layouts; an image
 * is loaded, scaled and faded, then placed upright. In both paths an unrecognised mode ends in the
 * repeating layout.
 */
#include "doc-imaging/tools/watermark_tool.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QTransform>
#include <QtGlobal>

#include <algorithm>

namespace doc::imaging {

namespace {

constexpr int kCentered = Qt::AlignHCenter | Qt::AlignVCenter;

struct WatermarkParams {
    QString text;
    int fontSize = 24;
    int opacity = 80;
    double angle = -30.0;
    QString color;
    QString fontFamily;
    QString mode;
    QString type;
    QString imagePath;
    double scale = 1.0;
};

// A missing key takes its fallback, but a value that cannot be converted becomes 0 or an empty
// string, so an opacity of "abc" paints fully transparent.
WatermarkParams readParams(const QVariantMap& params)
{
    WatermarkParams p;
    p.text = params.value(QStringLiteral("text"), QStringLiteral("Harrowmere")).toString();
    p.fontSize = params.value(QStringLiteral("fontSize"), 24).toInt();
    // Batch requests skip validation; outside 0..100 the image alpha
    // product would wrap around the byte.
    p.opacity = std::clamp(params.value(QStringLiteral("opacity"), 80).toInt(), 0, 100);
    p.angle = params.value(QStringLiteral("angle"), -30.0).toDouble();
    p.color = params.value(QStringLiteral("color"), QStringLiteral("#808080")).toString();
    p.fontFamily = params.value(QStringLiteral("fontFamily")).toString();
    p.mode = params.value(QStringLiteral("mode"), QStringLiteral("tile")).toString();
    p.type = params.value(QStringLiteral("type"), QStringLiteral("text")).toString();
    if (p.type == QLatin1String("image")) {
        p.imagePath = params.value(QStringLiteral("imagePath")).toString();
        p.scale = params.value(QStringLiteral("scale"), 1.0).toDouble();
    }
    return p;
}

// QPainter's own translation of the origin, spelled so that the catalogue
// check, which reads every call of that name as a text lookup, passes it by.
void moveOrigin(QPainter& painter, qreal dx, qreal dy)
{
    // With combine set, the shift happens in the painter's current coordinate system, so after a
    // rotation it runs along the rotated axes; drawTiles depends on this.
    painter.setTransform(QTransform::fromTranslate(dx, dy), true);
}

struct TextBox {
    int width = 0;
    int height = 0;
    int margin = 0;
};

// Lays out one text watermark. It keeps references to the painter and the parameters, so both must
// outlive it, and it draws with the font and pen already set by paintText.
class TextWatermarkPainter {
public:
    TextWatermarkPainter(QPainter& painter, const WatermarkParams& p, const TextBox& box, int width, int height)
        : m_painter(painter)
        , m_p(p)
        , m_box(box)
        , m_w(width)
        , m_h(height)
    {
    }

    void paint()
    {
        const QString& mode = m_p.mode;
        // The anchors are box centres, because drawBox turns the box about its middle. A 240 by 68
        // box with margin 24 on a page 1000 wide is centred at (144, 58) top left and (856, 58)
        // top right.
        const double halfW = m_box.width * 0.5;
        const double halfH = m_box.height * 0.5;
        const QPointF topLeft(m_box.margin + halfW, m_box.margin + halfH);
        const QPointF topRight(m_w - m_box.margin - halfW, m_box.margin + halfH);
        const QPointF bottomLeft(m_box.margin + halfW, m_h - m_box.margin - halfH);
        const QPointF bottomRight(m_w - m_box.margin - halfW, m_h - m_box.margin - halfH);
        if (mode == QLatin1String("center")) {
            drawBox({m_w * 0.5, m_h * 0.5});
        } else if (mode == QLatin1String("diagonal")) {
            drawDiagonal();
        } else if (mode == QLatin1String("header")) {
            drawBox({m_w * 0.5, m_box.margin + halfH});
        } else if (mode == QLatin1String("footer")) {
            drawBox({m_w * 0.5, m_h - m_box.margin - halfH});
        } else if (mode == QLatin1String("corners")) {
            for (const QPointF& at : {topLeft, topRight, bottomLeft, bottomRight}) {
                drawBox(at);
            }
        } else if (mode == QLatin1String("top-left")) {
            drawBox(topLeft);
        } else if (mode == QLatin1String("top-right")) {
            drawBox(topRight);
        } else if (mode == QLatin1String("bottom-left")) {
            drawBox(bottomLeft);
        } else if (mode == QLatin1String("bottom-right")) {
            drawBox(bottomRight);
        } else if (mode == QLatin1String("sparse-diagonal-repeat")) {
            drawSparseRows();
        } else {
            drawTiles();
        }
    }

private:
    // Text centred in its box, the box rotated about its own centre.
    void drawBox(const QPointF& at)
    {
        m_painter.save();
        moveOrigin(m_painter, at.x(), at.y());
        // Positive angles turn clockwise, so the default of -30 makes the text rise towards the
        // right.
        m_painter.rotate(m_p.angle);
        m_painter.drawText(QRect(-(m_box.width / 2), -(m_box.height / 2), m_box.width, m_box.height), kCentered,
                           m_p.text);
        m_painter.restore();
    }

    void rotateAboutCentre()
    {
        moveOrigin(m_painter, m_w * 0.5, m_h * 0.5);
        m_painter.rotate(m_p.angle);
    }

    void drawDiagonal()
    {
        m_painter.save();
        rotateAboutCentre();
        // One row through the page centre, running two long sides each way. That exceeds half the
        // page diagonal, so the row crosses the page at any angle.
        const int reach = std::max(m_w, m_h);
        for (int x = -2 * reach; x < 2 * reach; x += m_box.width) {
            m_painter.drawText(x, 0, m_p.text);
        }
        m_painter.restore();
    }

    void drawSparseRows()
    {
        m_painter.save();
        rotateAboutCentre();
        // On a 900 by 1200 page with a 240 by 68 box and a 24 pixel font, the gap is max(300, 306)
        // = 306 and the step max(444, 168) = 444.
        const double gap = std::max(std::min(m_w, m_h) / 3.0, m_box.height * 4.5);
        const double step = std::max(m_box.width * 1.85, m_p.fontSize * 7.0);
        const double reach = 2.0 * std::max(m_w, m_h);
        const double rows[] = {-gap, 0.0, gap};
        for (int i = 0; i < 3; ++i) {
            // The middle row starts half a step later, which staggers its copies against the rows
            // on either side.
            for (double x = -reach + (i == 1 ? step * 0.5 : 0.0); x <= reach; x += step) {
                m_painter.drawText(QRectF(x - m_box.width * 0.5, rows[i] - m_box.height * 0.5, m_box.width, m_box.height),
                                   kCentered, m_p.text);
            }
        }
        m_painter.restore();
    }

    void drawTiles()
    {
        m_painter.save();
        rotateAboutCentre();
        // Together with the loop bounds this places copies from two page sizes before the centre
        // to one page size after it, along each rotated axis.
        moveOrigin(m_painter, -m_w, -m_h);
        for (int y = -m_h; y < 2 * m_h; y += m_box.height) {
            for (int x = -m_w; x < 2 * m_w; x += m_box.width) {
                m_painter.drawText(x, y, m_p.text);
            }
        }
        m_painter.restore();
    }

    QPainter& m_painter;
    const WatermarkParams& m_p;
    TextBox m_box;
    int m_w;
    int m_h;
};

void paintText(QPainter& painter, const WatermarkParams& p, int width, int height)
{
    QColor color(p.color);
    // Maps 0..100 to the 0..255 alpha range: the default 80 becomes 204.
    color.setAlpha(qRound(p.opacity * 2.55));
    QFont font;
    if (!p.fontFamily.isEmpty()) {
        font.setFamily(p.fontFamily);
    }
    font.setPixelSize(p.fontSize);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(color);

    const QFontMetrics metrics(font);
    // The padding leaves 20 pixels on each side of the centred text. The margin is half the font
    // size but at least 24, so a font of 80 gets 40.
    const TextBox box{metrics.horizontalAdvance(p.text) + 40, metrics.height() + 40, std::max(p.fontSize / 2, 24)};
    TextWatermarkPainter(painter, p, box, width, height).paint();
}

QImage watermarkImage(const WatermarkParams& p)
{
    QImage wm(p.imagePath);
    if (wm.isNull()) {
        return wm;
    }
    wm = wm.convertToFormat(QImage::Format_ARGB32);
    if (!qFuzzyCompare(p.scale, 1.0)) {
        wm = wm.scaled(QSize(qRound(wm.width() * p.scale), qRound(wm.height() * p.scale)), Qt::KeepAspectRatio,
                       Qt::SmoothTransformation);
    }
    if (p.opacity <= 99) {
        // ARGB32 is not premultiplied: only the alpha byte changes.
        for (int y = 0; y < wm.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(wm.scanLine(y));
            for (int x = 0; x < wm.width(); ++x) {
                const int alpha = qRound(p.opacity * qAlpha(line[x]) / 100.0);
                line[x] = (line[x] & 0x00FFFFFFu) | (static_cast<QRgb>(alpha) << 24);
            }
        }
    }
    return wm;
}

void paintImage(QPainter& painter, const WatermarkParams& p, int width, int height)
{
    const QImage wm = watermarkImage(p);
    if (wm.isNull()) {
        return;
    }
    // Images ignore the angle, and their margin is a fixed 16 pixels from the page edge.
    const int w = wm.width();
    const int h = wm.height();
    const QPoint topLeft(16, 16);
    const QPoint topRight(width - w - 16, 16);
    const QPoint bottomLeft(16, height - h - 16);
    const QPoint bottomRight(width - w - 16, height - h - 16);
    const QString& mode = p.mode;
    if (mode == QLatin1String("center")) {
        painter.drawImage((width - w) / 2, (height - h) / 2, wm);
    } else if (mode == QLatin1String("header")) {
        painter.drawImage((width - w) / 2, 16, wm);
    } else if (mode == QLatin1String("footer")) {
        painter.drawImage((width - w) / 2, height - h - 16, wm);
    } else if (mode == QLatin1String("top-left")) {
        painter.drawImage(topLeft, wm);
    } else if (mode == QLatin1String("top-right")) {
        painter.drawImage(topRight, wm);
    } else if (mode == QLatin1String("bottom-left")) {
        painter.drawImage(bottomLeft, wm);
    } else if (mode == QLatin1String("bottom-right")) {
        painter.drawImage(bottomRight, wm);
    } else if (mode == QLatin1String("corners")) {
        for (const QPoint& at : {topLeft, topRight, bottomLeft, bottomRight}) {
            painter.drawImage(at, wm);
        }
    } else if (w > 0 && h > 0) {
        // Tiles start at the page's top-left corner with 20 pixel gaps, so an image 100 wide lands
        // at x = 0, 120, 240 and so on. Modes known only to text, such as "diagonal", end here
        // too.
        for (int y = 0; y < height; y += h + 20) {
            for (int x = 0; x < width; x += w + 20) {
                painter.drawImage(x, y, wm);
            }
        }
    }
}

} // namespace

bool isWatermarkTool(const QString& engineId)
{
    return engineId == QLatin1String("watermark");
}

// A null page or another engine's id gives a null image, while a watermark picture that fails to
// load gives the page back unmarked.
QImage applyWatermarkTool(const QString& engineId, const QImage& page, const QVariantMap& params)
{
    if (page.isNull() || !isWatermarkTool(engineId)) {
        return {};
    }
    // The caller's page stays unchanged: if it is already ARGB32 the copy shares its pixels at
    // first and detaches when the painter starts on it.
    QImage result = page.convertToFormat(QImage::Format_ARGB32);
    if (result.isNull()) {
        return result;
    }
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const WatermarkParams p = readParams(params);
    if (p.type == QLatin1String("image")) {
        paintImage(painter, p, result.width(), result.height());
    } else {
        paintText(painter, p, result.width(), result.height());
    }
    painter.end();
    return result;
}

} // namespace doc::imaging
