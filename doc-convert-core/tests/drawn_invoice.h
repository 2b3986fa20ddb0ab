#pragma once

// A VAT-invoice-like form drawn through Qt's painter: a title and key-value
// fields over a frame of nested ruled boxes (the parties side by side, the
// line items, the total in words, the remarks), hairline rules and labels in
// one ink, the figures in black, amounts set right against their rules.

#include "doc-convert-core/tests/rendered_pages.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QString>

#include <array>
#include <string>
#include <vector>

namespace doc::convert::testing {

struct InvoiceInk {
    const char* name;
    QColor colour;
};

// Inks of printed forms: black, the brown of VAT invoices, red, blue.
inline const std::array<InvoiceInk, 4> kInvoiceInks{{{"black", QColor(30, 30, 30)},
                                                     {"brown", QColor(160, 100, 50)},
                                                     {"red", QColor(210, 50, 50)},
                                                     {"blue", QColor(40, 80, 190)}}};

struct DrawnInvoice {
    PageImage image;
    // The line-item table's box in page pixels and its rows: the head, the
    // items, the totals; each row's six fields.
    double tableX = 0.0;
    double tableY = 0.0;
    double tableWidth = 0.0;
    double tableHeight = 0.0;
    std::vector<std::vector<std::string>> rows;
};

// The items' columns: their left edges in inches, then the frame's right.
inline constexpr std::array<double, 7> kInvoiceColumns{0.3, 3.0, 3.9, 5.0, 6.3, 7.4, 8.7};
inline constexpr double kInvoiceItemsTop = 2.05;
inline constexpr double kInvoiceRowHeight = 0.3;

// A two-dimensional code's look: three finder squares and modules set by a
// fixed pattern, `size` inches across at (x, y).
inline void drawCodeSquare(QPainter& painter, double dpi, double x, double y, double size)
{
    constexpr int kModules = 29;
    const double module = size * dpi / kModules;
    const auto cell = [&](int c, int r) {
        painter.fillRect(QRectF(x * dpi + c * module, y * dpi + r * module, module, module), Qt::black);
    };
    const auto finder = [&](int c0, int r0) {
        for (int r = 0; r < 7; ++r) {
            for (int c = 0; c < 7; ++c) {
                const bool ring = r == 0 || r == 6 || c == 0 || c == 6;
                const bool core = r >= 2 && r <= 4 && c >= 2 && c <= 4;
                if (ring || core) {
                    cell(c0 + c, r0 + r);
                }
            }
        }
    };
    finder(0, 0);
    finder(kModules - 7, 0);
    finder(0, kModules - 7);
    unsigned state = 2463534242u;
    for (int r = 0; r < kModules; ++r) {
        for (int c = 0; c < kModules; ++c) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const bool inFinder = (r < 8 && c < 8) || (r < 8 && c >= kModules - 8) || (r >= kModules - 8 && c < 8);
            if (!inFinder && (state & 1u) != 0) {
                cell(c, r);
            }
        }
    }
}

// `degrees` turns the whole form about the page's middle, as a scan does.
inline DrawnInvoice drawInvoice(double dpi, const QColor& ink, bool withCode = false, double degrees = 0.0)
{
    ensureGuiApplication();
    QImage image(static_cast<int>(9.0 * dpi + 0.5), static_cast<int>(5.6 * dpi + 0.5), QImage::Format_RGB888);
    image.fill(QColor(252, 252, 250));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(image.width() / 2.0, image.height() / 2.0);
    painter.rotate(degrees);
    painter.translate(-image.width() / 2.0, -image.height() / 2.0);
    // Hairlines: half a pixel wide at 300 dpi.
    painter.setPen(QPen(ink, 0.0017 * dpi));
    const auto rule = [&](double x0, double y0, double x1, double y1) {
        painter.drawLine(QPointF(x0 * dpi, y0 * dpi), QPointF(x1 * dpi, y1 * dpi));
    };
    const auto font = [&](double points) {
        QFont f(QStringLiteral("Noto Sans CJK SC"));
        f.setPixelSize(static_cast<int>(points * dpi / 72.0 + 0.5));
        painter.setFont(f);
    };
    const auto text = [&](const QString& line, double x, double baseline, const QColor& colour) {
        painter.setPen(colour);
        painter.drawText(QPointF(x * dpi, baseline * dpi), line);
        return x + painter.fontMetrics().horizontalAdvance(line) / dpi;
    };
    const auto rightText = [&](const QString& line, double right, double baseline) {
        const double width = painter.fontMetrics().horizontalAdvance(line) / dpi;
        text(line, right - width, baseline, Qt::black);
    };
    const auto field = [&](const QString& label, const QString& value, double x, double baseline) {
        text(value, text(label, x, baseline, ink), baseline, Qt::black);
    };
    // A label printed one character a line down a narrow box.
    const auto downLabel = [&](const QString& label, double x, double top) {
        for (int i = 0; i < label.size(); ++i) {
            text(label.mid(i, 1), x, top + 0.16 * (i + 1), ink);
        }
    };

    if (withCode) {
        drawCodeSquare(painter, dpi, 0.4, 0.1, 0.95);
    }
    font(16.0);
    text(QStringLiteral("电子发票（增值税专用发票）"), 2.9, 0.55, ink);
    font(9.0);
    field(QStringLiteral("发票号码："), QStringLiteral("24112000000012345678"), 6.0, 0.8);
    field(QStringLiteral("开票日期："), QStringLiteral("2024年10月10日"), 6.0, 1.02);

    const double frameTop = 1.15;
    const double frameBottom = 4.95;
    const double left = kInvoiceColumns.front();
    const double right = kInvoiceColumns.back();
    const double itemsBottom = kInvoiceItemsTop + 5 * kInvoiceRowHeight;
    const double wordsBottom = itemsBottom + kInvoiceRowHeight;
    painter.setPen(QPen(ink, 0.0017 * dpi));
    for (const double y : {frameTop, frameBottom, kInvoiceItemsTop, wordsBottom}) {
        rule(left, y, right, y);
    }
    for (int r = 1; r <= 5; ++r) {
        rule(left, kInvoiceItemsTop + r * kInvoiceRowHeight, right, kInvoiceItemsTop + r * kInvoiceRowHeight);
    }
    rule(left, frameTop, left, frameBottom);
    rule(right, frameTop, right, frameBottom);
    // The parties' boxes, each with its label's narrow box.
    for (const double x : {0.6, 4.5, 4.8}) {
        rule(x, frameTop, x, kInvoiceItemsTop);
    }
    for (std::size_t c = 1; c + 1 < kInvoiceColumns.size(); ++c) {
        rule(kInvoiceColumns[c], kInvoiceItemsTop, kInvoiceColumns[c], itemsBottom);
    }
    rule(2.0, itemsBottom, 2.0, wordsBottom);
    rule(0.6, wordsBottom, 0.6, frameBottom);

    font(9.0);
    downLabel(QStringLiteral("购买方信息"), 0.38, frameTop + 0.02);
    downLabel(QStringLiteral("销售方信息"), 4.58, frameTop + 0.02);
    field(QStringLiteral("名称："), QStringLiteral("北京云帆科技有限公司"), 0.7, 1.45);
    field(QStringLiteral("统一社会信用代码/纳税人识别号："), QStringLiteral("91110108MA01ABCD2X"), 0.7, 1.8);
    field(QStringLiteral("名称："), QStringLiteral("上海青禾信息服务有限公司"), 4.9, 1.45);
    field(QStringLiteral("统一社会信用代码/纳税人识别号："), QStringLiteral("91310115MA1K4XYZ7Q"), 4.9, 1.8);

    DrawnInvoice drawn;
    drawn.rows = {{"项目名称", "数量", "单价", "金额", "税率/征收率", "税额"},
                  {"*信息技术服务*技术服务费", "1", "6.00", "6.00", "6%", "0.36"},
                  {"*办公用品*打印纸", "10", "25.00", "250.00", "13%", "32.50"},
                  {"*现代服务*咨询费", "2", "150.00", "300.00", "6%", "18.00"},
                  {"合计", "", "", "¥556.00", "", "¥50.86"}};
    for (std::size_t r = 0; r < drawn.rows.size(); ++r) {
        const double baseline = kInvoiceItemsTop + r * kInvoiceRowHeight + 0.2;
        for (std::size_t c = 0; c < drawn.rows[r].size(); ++c) {
            const QString value = QString::fromStdString(drawn.rows[r][c]);
            if (r == 0 || c == 0) {
                text(value, kInvoiceColumns[c] + 0.08, baseline, r == 0 || r + 1 == drawn.rows.size() ? ink : Qt::black);
            } else {
                rightText(value, kInvoiceColumns[c + 1] - 0.05, baseline);
            }
        }
    }
    field(QStringLiteral("价税合计（大写）"), QString(), 0.4, itemsBottom + 0.2);
    text(QStringLiteral("陆佰零陆圆捌角陆分"), 2.2, itemsBottom + 0.2, Qt::black);
    field(QStringLiteral("（小写）"), QStringLiteral("¥606.86"), 6.3, itemsBottom + 0.2);
    downLabel(QStringLiteral("备注"), 0.38, wordsBottom + 0.3);
    field(QStringLiteral("开票人："), QStringLiteral("王五"), 0.5, 5.25);
    painter.end();

    drawn.image = pageFromImage(image, dpi);
    drawn.tableX = left * dpi;
    drawn.tableY = kInvoiceItemsTop * dpi;
    drawn.tableWidth = (right - left) * dpi;
    drawn.tableHeight = 5 * kInvoiceRowHeight * dpi;
    return drawn;
}

// Runs `check` on the invoice drawn in each of `inks` at 200 and 300 dpi,
// each case traced by its ink and resolution.
template <typename Check>
void forEachDrawnInvoice(const std::vector<InvoiceInk>& inks, const Check& check)
{
    for (const double dpi : {200.0, 300.0}) {
        for (const InvoiceInk& ink : inks) {
            SCOPED_TRACE(std::string(ink.name) + " at " + std::to_string(static_cast<int>(dpi)) + " dpi");
            check(drawInvoice(dpi, ink.colour), dpi);
        }
    }
}

inline std::vector<InvoiceInk> allInvoiceInks()
{
    return {kInvoiceInks.begin(), kInvoiceInks.end()};
}

} // namespace doc::convert::testing
