// One A4 page at 300 dpi through text detection and line recognition with
// the installed OCR models, at 2 and 4 inference threads. The page is also
// written as "ocr_bench_page.png" in the build folder so other OCR programs
// can be timed on exactly the same pixels.

#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const char* const kLines[] = {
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

QImage renderA4Page()
{
    QImage page(2480, 3508, QImage::Format_RGB888);
    page.fill(Qt::white);
    const int fontId = QFontDatabase::addApplicationFont(QStringLiteral(QUILLO_TEST_FONTS_DIR) +
                                                         QStringLiteral("/NotoSansSC-Regular.ttf"));
    QFont font(fontId >= 0 ? QFontDatabase::applicationFontFamilies(fontId).first() : QString());
    font.setPixelSize(46);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(Qt::black);
    int y = 250;
    for (int pass = 0; pass < 2; ++pass) {
        for (const char* line : kLines) {
            painter.drawText(200, y, QString::fromUtf8(line));
            y += 64;
        }
    }
    painter.end();
    page.save(QStringLiteral(QUILLO_TEST_BINARY_DIR) + QStringLiteral("/ocr_bench_page.png"));
    return page;
}

const QImage& benchPage()
{
    static const QImage page = renderA4Page();
    return page;
}

void BM_OcrA4Page300Dpi(benchmark::State& state)
{
    doc::convert::InferenceOptions options;
    options.intraOpThreads = static_cast<int>(state.range(0));
    options.interOpThreads = 1;
    auto engine = std::make_unique<doc::convert::CoreOnnxOcrEngine>();
    const doc::convert::Status init =
        engine->initialize(doc::convert::ModelLocator(QString::fromUtf8(QUILLO_TEST_MODELS_DIR).toStdWString(), 1),
                           options);
    if (init.code != 0) {
        state.SkipWithError(init.message.c_str());
        return;
    }

    const QImage& image = benchPage();
    doc::convert::PageImage page;
    page.width = image.width();
    page.height = image.height();
    page.pixelFormat = doc::convert::Rgb24;
    page.stride = static_cast<int>(image.bytesPerLine());
    page.pixels = image.constBits();
    page.pixelBytes = static_cast<std::size_t>(image.sizeInBytes());

    std::vector<doc::convert::OcrLine> lines;
    for (auto _ : state) {
        const doc::convert::Status status = engine->recognize(page, &lines);
        if (status.code != 0) {
            state.SkipWithError(status.message.c_str());
            return;
        }
    }
    state.counters["lines"] = static_cast<double>(lines.size());
}

BENCHMARK(BM_OcrA4Page300Dpi)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace
