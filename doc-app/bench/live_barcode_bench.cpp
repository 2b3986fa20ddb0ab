// One reading of the camera page's live barcode pass on a preview frame: a
// text page with a QR code and a Code 128 label lying on a desk, at the
// preview sizes document cameras stream. Arguments: frame width, the enhanced pass (0/1),
// shown codes the frame no longer holds (each looked for again). The label
// names the codes read, which a change meant only to be faster must keep.

#include "doc-app/capture/live_barcode_reading.h"
#include "doc-imaging/tests/synthetic_scenes.h"
#include "doc-recognition/barcode/zxing_wrapper.h"
#include "doc-recognition/tests/barcode_test_support.h"

#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

QImage previewFrame(int width)
{
    using namespace doc::imaging::testing;
    SceneOptions options;
    options.imageSize = QSize(width, width * 3 / 4);
    const QRect sheet(width / 5, width * 3 / 32, width * 3 / 5, width * 9 / 16);
    QImage image = makePagePhoto(axisRect(sheet.x(), sheet.y(), sheet.width(), sheet.height()), options);
    QPainter painter(&image);
    const int side = sheet.width() / 5;
    painter.drawImage(QRect(sheet.right() - side - sheet.width() / 12, sheet.bottom() - side - sheet.height() / 12,
                            side, side),
                      barcode_testing::symbolImage(ZXing::BarcodeFormat::QRCode, "VELLUMO-39", 160, 160));
    painter.drawImage(QRect(sheet.left() + sheet.width() / 10, sheet.bottom() - sheet.height() / 6, sheet.width() / 2,
                            sheet.height() / 14),
                      barcode_testing::symbolImage(ZXing::BarcodeFormat::Code128, "LABEL-2026", 400, 60));
    return image;
}

void BM_LiveBarcodeReading(benchmark::State& state)
{
    const QImage frame = previewFrame(static_cast<int>(state.range(0)));
    LiveBarcodeTaskOptions options;
    options.enhanced = state.range(1) != 0;
    QList<CaptureBarcode> shown;
    for (int i = 0; i < state.range(2); ++i) {
        shown.append(CaptureBarcode{QStringLiteral("GONE-%1").arg(i), QStringLiteral("QR Code"), 40.0 + 150 * i, 40.0,
                                    90.0, 90.0});
    }
    const ZxingWrapper reader;
    for (auto _ : state) {
        const LiveBarcodeTaskResult result = readLiveBarcodes(frame, options, shown, reader);
        QStringList texts;
        for (const CaptureBarcode& code : result.codes) {
            texts.append(code.text);
        }
        state.SetLabel(texts.join(QLatin1Char(',')).toStdString());
    }
}

} // namespace

BENCHMARK(BM_LiveBarcodeReading)
    ->Args({1920, 0, 0})
    ->Args({1920, 1, 0})
    ->Args({1920, 0, 2})
    ->Args({3264, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
