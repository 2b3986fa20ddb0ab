/*
 * Fixed text tables feed both the drawing functions and the lists of expected lines, so a page's
 * image and its text stay in step when a table is edited. ocrSamplePages() joins the two once per
 * process and hands out a shared reference, and pageImageOf() wraps one of its images for the
 * engine without copying pixels. Drawing text needs a QGuiApplication, which must exist before the
 * first call. A change to a text, size or position changes the pixels, and with them possibly the
 * recorded texts the engine's output is compared with.
 */
#pragma once

// Three generated A4 pages at 300 dpi for the OCR benchmark and for the test
// that pins what the engine reads on them: an invoice of Chinese and English
// lines, an English report with headings, and a Chinese contract on a sheet
// fed in at a slant. Drawn with the bundled CJK font, so every machine with
// the project's dependencies renders the same pixels.

#include "doc-convert-core/core/page_image.h"

#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <vector>

namespace quillo::testing {

struct OcrSamplePage {
    // The recorded text is looked up by this name, "report" in report.txt, so renaming a page
    // means renaming its data file.
    const char* name;
    QImage image;
    QStringList lines; // the text drawn, line by line in drawing order
};

inline QString sampleFontFamily()
{
    // The font is registered on the first call only. If it cannot be loaded the id is -1 and the
    // family is empty; QFont then falls back to a default font and the pixels differ from machine
    // to machine.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(QUILLO_TEST_FONTS_DIR) +
                                                         QStringLiteral("/NotoSansSC-Regular.ttf"));
        return id >= 0 ? QFontDatabase::applicationFontFamilies(id).value(0) : QString();
    }();
    return family;
}

inline QImage blankA4Page()
{
    // A4 is 210 x 297 mm, at 300 dpi 210 / 25.4 * 300 = 2480 by 3508 pixels. The format has to
    // stay RGB888, because pageImageOf() describes the pixels as Rgb24.
    QImage page(2480, 3508, QImage::Format_RGB888);
    // A new QImage holds uninitialised pixels, so the fill is needed before anything is drawn.
    page.fill(Qt::white);
    return page;
}

inline const std::vector<const char*>& invoiceLines()
{
    static const std::vector<const char*> lines = {
        "增值税电子普通发票", "发票号码：12345678", "开票日期：2024年03月15日", "购买方名称：北京远景科技有限公司",
        "纳税人识别号：91110108MA01ABCD2X", "地址、电话：北京市海淀区中关村大街1号 010-62345678",
        "开户行及账号：中国工商银行北京分行 0200001234567890123", "货物或应税劳务名称 规格型号 单位 数量 单价 金额",
        "技术服务费 项 1 1200.00 1200.00", "软件维护费 年 1 80.00 80.00", "合计 1280.00 税额 76.80",
        "价税合计（大写）壹仟叁佰伍拾陆元捌角整", "Total amount due 1356.80 CNY", "Payment terms: 30 days net",
        "Thank you for your business", "销售方名称：上海云帆信息技术有限公司", "收款人：王明 复核：李华 开票人：张伟",
        "备注：本发票为电子发票，与纸质发票具有同等法律效力。", "Invoice reference INV-2024-000318",
        "Contact: accounts@example.com", "第一条 本合同自双方签字之日起生效。", "第二条 乙方应按期交付服务成果。",
        "第三条 甲方应在验收合格后十日内付款。", "The quick brown fox jumps over the lazy dog 0123456789",
    };
    return lines;
}

// The invoice's lines are drawn twice, one after the other.
constexpr int kInvoicePasses = 2;

inline QImage invoicePage()
{
    QImage page = blankA4Page();
    QFont font(sampleFontFamily());
    // A size in pixels, not points, keeps the glyphs independent of the resolution stored in the
    // image.
    font.setPixelSize(46);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // y is the text's baseline. The 24 lines drawn twice make 48, the last at 250 + 47 * 64 =
    // 3258, still on the 3508 pixel page; more lines or a wider step must keep within that. The
    // concurrency test expects more than 40 recognised lines from this page.
    int y = 250;
    for (int pass = 0; pass < kInvoicePasses; ++pass) {
        for (const char* line : invoiceLines()) {
            painter.drawText(200, y, QString::fromUtf8(line));
            y += 64;
        }
    }
    return page;
}

struct ReportBlock {
    bool heading;
    const char* text;
};

inline const std::vector<ReportBlock>& reportBlocks()
{
    static const std::vector<ReportBlock> blocks = {
        {true, "Quarterly Operations Report"},
        {false, "Prepared for the board of directors, third quarter 2024."},
        {true, "1. Summary"},
        {false, "Revenue grew by 12.4 percent compared with the same quarter"},
        {false, "last year, while operating costs rose by only 3.1 percent."},
        {false, "The new scanning service processed 48,250 documents and"},
        {false, "reduced the average turnaround from 36 hours to 9 hours."},
        {true, "2. Customers"},
        {false, "We signed 27 new contracts, including two hospitals and"},
        {false, "a regional archive. Customer satisfaction reached 4.6 of 5."},
        {false, "Support tickets fell to 312, of which 95% were closed within"},
        {false, "one working day. Please see appendix B for the full list."},
        {true, "3. Finances"},
        {false, "Cash at the end of the period: EUR 2,315,870.55"},
        {false, "Accounts receivable older than 60 days: EUR 41,200.00"},
        {false, "Capital expenditure (servers, scanners): EUR 118,400.00"},
        {false, "Net margin improved from 8.2% to 11.7% over nine months."},
        {true, "4. Risks and next steps"},
        {false, "Hardware deliveries may slip by four to six weeks because"},
        {false, "of component shortages; spare units are kept in stock."},
        {false, "The team will open an office in Lyon on 1 February 2025."},
        {false, "Questions: operations@example.org or +33 4 72 00 12 34."},
        {false, "Signed: Margaret O'Neill, Chief Operating Officer"},
    };
    return blocks;
}

inline QImage reportPage()
{
    QImage page = blankA4Page();
    QPainter painter(&page);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    QFont heading(sampleFontFamily());
    heading.setPixelSize(58);
    heading.setBold(true);
    QFont body(sampleFontFamily());
    body.setPixelSize(42);
    int y = 300;
    for (const ReportBlock& block : reportBlocks()) {
        // A heading gets 60 extra pixels above it and a step of 100 below; body lines step 78. The
        // title sits at 360, the line after it at 460, and the next heading at 460 + 78 + 60 =
        // 598.
        y += block.heading ? 60 : 0;
        painter.setFont(block.heading ? heading : body);
        painter.drawText(220, y, QString::fromUtf8(block.text));
        y += block.heading ? 100 : 78;
    }
    return page;
}

inline const std::vector<const char*>& contractLines()
{
    static const std::vector<const char*> lines = {
        "技术服务合同",
        "甲方：杭州明远数据科技有限公司",
        "乙方：南京青禾软件开发有限公司",
        "根据《中华人民共和国民法典》及相关法律法规的规定，",
        "甲乙双方在平等、自愿、公平的基础上，经友好协商，",
        "就甲方委托乙方提供文档数字化服务一事达成如下协议。",
        "第一条 服务内容：纸质档案的扫描、校正与文字识别。",
        "第二条 服务期限：自2024年7月1日起至2025年6月30日止。",
        "第三条 服务费用：合同总金额为人民币叁拾陆万元整（¥360,000）。",
        "第四条 付款方式：甲方于每季度首月十五日前支付当季费用。",
        "第五条 保密义务：乙方对甲方提供的全部资料负有保密责任，",
        "未经甲方书面同意，不得向任何第三方披露或用于其他用途。",
        "第六条 验收标准：文字识别准确率不低于百分之九十九点五。",
        "第七条 违约责任：任何一方违约，应赔偿对方因此遭受的损失。",
        "第八条 争议解决：双方协商不成的，提交甲方所在地法院诉讼。",
        "第九条 本合同一式两份，甲乙双方各执一份，具有同等法律效力。",
        "甲方（盖章）：               乙方（盖章）：",
        "签订日期：2024年6月18日       签订地点：杭州市西湖区",
    };
    return lines;
}

inline QImage skewedContractPage()
{
    QImage page = blankA4Page();
    // Slightly grey paper, as scanners deliver it.
    page.fill(QColor(246, 245, 241));
    QPainter painter(&page);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(20, 20, 20));
    QFont font(sampleFontFamily());
    font.setPixelSize(48);
    painter.setFont(font);
    // A sheet fed in 1.6 degrees off straight.
    painter.translate(1240, 1754);
    // The turn is about the page centre, (2480 / 2, 3508 / 2) = (1240, 1754): the painter applies
    // the last transform to the coordinates first, so the centre is moved to the origin, turned
    // and moved back. The text starts 1010 pixels left of the centre, which lifts it by about 1010
    // * sin(1.6°) = 28 pixels.
    painter.rotate(1.6);
    painter.translate(-1240, -1754);
    // Set before the rotation is applied, so the baselines step evenly along the slanted sheet;
    // the 18th line is at 380 + 17 * 120 = 2420.
    int y = 380;
    for (const char* line : contractLines()) {
        painter.drawText(230, y, QString::fromUtf8(line));
        y += 120;
    }
    return page;
}

inline QStringList utf8Lines(const std::vector<const char*>& lines, int passes = 1)
{
    QStringList text;
    // The whole list is repeated, not each line in place, to match the order in which
    // invoicePage() draws its passes.
    for (int pass = 0; pass < passes; ++pass) {
        for (const char* line : lines) {
            text.append(QString::fromUtf8(line));
        }
    }
    return text;
}

inline QStringList reportLines()
{
    QStringList text;
    // Headings and body lines are listed alike, in the order reportPage() draws them.
    for (const ReportBlock& block : reportBlocks()) {
        text.append(QString::fromUtf8(block.text));
    }
    return text;
}

inline const std::vector<OcrSamplePage>& ocrSamplePages()
{
    // Built on the first call and kept until the process ends, so views made by pageImageOf() on
    // these images stay valid between tests.
    static const std::vector<OcrSamplePage> pages = {
        {"invoice", invoicePage(), utf8Lines(invoiceLines(), kInvoicePasses)},
        {"report", reportPage(), reportLines()},
        {"skewed-contract", skewedContractPage(), utf8Lines(contractLines())},
    };
    return pages;
}

// A borrowed view of an RGB888 image; the image must outlive it.
inline doc::convert::PageImage pageImageOf(const QImage& image)
{
    // The page index, point size, dpi and pixel owner keep their defaults; with no owner set,
    // nothing here prolongs the image's life.
    doc::convert::PageImage page;
    page.width = image.width();
    page.height = image.height();
    page.pixelFormat = doc::convert::Rgb24;
    // QImage pads its rows to a multiple of four bytes, so the stride comes from the image and not
    // from width * 3. The sample pages need no padding: 2480 * 3 = 7440.
    page.stride = static_cast<int>(image.bytesPerLine());
    page.pixels = image.constBits();
    page.pixelBytes = static_cast<std::size_t>(image.sizeInBytes());
    return page;
}

} // namespace quillo::testing
