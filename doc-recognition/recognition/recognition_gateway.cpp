#include "doc-recognition/recognition/recognition_gateway.h"

#include "doc-convert-core/core/usable_processors.h"
#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"
#include "doc-convert-core/perf/perf_stage.h"
#include "doc-domain/config/app_config.h"
#include "doc-recognition/barcode/zxing_wrapper.h"
#include "doc-recognition/models/model_directory.h"

#include <QCoreApplication>
#include <QDebug>

#include <exception>
#include <mutex>

namespace doc::recognition {

namespace {

// Each call names its context as a literal: the catalogue scanner skips calls
// whose context is a variable, and their texts would never be translated.
QString unavailableText()
{
    return QCoreApplication::translate(
        "Quillo::doc-recognition/recognition/recognition_gateway", "文字识别暂不可用，请重启软件后重试；若问题持续，请联系技术支持。");
}

QString textFailedText()
{
    return QCoreApplication::translate(
        "Quillo::doc-recognition/recognition/recognition_gateway", "文字识别失败，请重试；若问题持续，请联系技术支持。");
}

QString barcodeFailedText()
{
    return QCoreApplication::translate(
        "Quillo::doc-recognition/recognition/recognition_gateway", "条码识别失败，请重试；若问题持续，请联系技术支持。");
}

// ONNX Runtime, OpenCV, ZXing and the conversion core write their error
// texts in UTF-8, whatever the system's code page.
QString exceptionText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

void resetReason(QString* reason)
{
    if (reason != nullptr && !reason->isNull()) {
        *reason = QString();
    }
}

enum EngineState { NotCreated = 0, Ready = 1, Failed = 2 };

RecognizedTextLine toRecognizedLine(const doc::convert::OcrLine& line)
{
    RecognizedTextLine out;
    out.text = QString::fromStdString(line.text);
    out.boundingBox = QRectF(line.x, line.y, line.width, line.height);
    out.confidence = line.confidence;
    for (const doc::convert::Point2d& p : line.quad) {
        out.polygon.append(QPointF(p.x, p.y));
    }
    if (out.polygon.isEmpty() && line.width > 0.0 && line.height > 0.0) {
        const QRectF& box = out.boundingBox;
        out.polygon = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
    }
    return out;
}

class ProductionRecognitionGateway final : public RecognitionGateway {
public:
    explicit ProductionRecognitionGateway(QString modelsRoot)
        : m_modelsRoot(std::move(modelsRoot))
    {
        const AppConfig& config = AppConfig::instance();
        m_ocrModelSize = config.prefersFastOcr() ? 0 : 1;
        // The editor recognises one page at a time and waits for it, so the
        // page gets every processor the process may use: the detector's
        // threads and the lines read side by side. The profile's thread count
        // is for work that runs beside other work (exports, imaging models).
        m_inferenceThreads = doc::convert::usableProcessorCount();
        m_highInferenceProfile = config.isHighInferenceProfile();
    }

    bool textRecognitionAvailable(QString* reason) const override
    {
        resetReason(reason);
        if (!m_modelsRoot.trimmed().isEmpty()) {
            return true;
        }
        if (reason != nullptr) {
            *reason = unavailableText();
        }
        return false;
    }

    bool barcodeRecognitionAvailable(QString* reason) const override
    {
        resetReason(reason);
        return true;
    }

    TextRecognitionResult recognizeText(const QImage& image) override
    {
        TextRecognitionResult result;
        if (image.isNull()) {
            result.errorMessage = QCoreApplication::translate(
                "Quillo::doc-recognition/recognition/recognition_gateway", "OCR 输入图像为空");
            return result;
        }
        if (m_modelsRoot.trimmed().isEmpty()) {
            result.errorMessage = unavailableText();
            return result;
        }

        // The lock covers loading the engine, not using it: a second page
        // is searched for text while the first's lines are still read, so
        // the processors the first leaves idle do work. A release meanwhile
        // drops the gateway's hold, not the one of the page being read.
        std::shared_ptr<doc::convert::CoreOnnxOcrEngine> engine;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_engineState == Failed || (m_engineState != Ready && !createEngineLocked())) {
                result.errorMessage = unavailableText();
                return result;
            }
            engine = m_engine;
        }

        // A failure inside one recognition must not escape to the caller (and
        // through a future to the GUI thread); the engine stays loaded.
        std::vector<doc::convert::OcrLine> lines;
        try {
            std::shared_ptr<const QImage> rgb;
            {
                const doc::convert::PerfStage convertStage("recognition.convert_rgb");
                rgb = std::make_shared<const QImage>(image.convertToFormat(QImage::Format_RGB888));
            }
            doc::convert::PageImage page;
            page.pageIndex = 0;
            page.width = rgb->width();
            page.height = rgb->height();
            page.widthPt = rgb->width() * 72.0 / 300.0;
            page.heightPt = rgb->height() * 72.0 / 300.0;
            page.dpiX = 300.0;
            page.dpiY = 300.0;
            page.pixelFormat = doc::convert::Rgb24;
            page.stride = static_cast<int>(rgb->bytesPerLine());
            page.pixels = rgb->constBits();
            page.pixelBytes = static_cast<std::size_t>(rgb->sizeInBytes());
            page.pixelOwner = rgb;
            page.sourceId = "edit-workspace-recognition";

            // One page of its own per call: the engine's own list of
            // candidates is for one caller at a time.
            std::vector<std::vector<doc::convert::OcrLine>> pageLines;
            const doc::convert::Status status = engine->recognizeEach({std::move(page)}, &pageLines, nullptr);
            if (status.code == 0 && !pageLines.empty()) {
                lines = std::move(pageLines.front());
            }
            if (status.code != 0) {
                result.errorMessage = textFailedText();
                return result;
            }
        } catch (const std::exception& error) {
            qWarning().noquote() << QStringLiteral("[RecognitionGateway] text recognition raised error=%1")
                                        .arg(exceptionText(error));
            result.errorMessage = textFailedText();
            return result;
        }

        QStringList texts;
        for (const doc::convert::OcrLine& line : lines) {
            RecognizedTextLine recognized = toRecognizedLine(line);
            const QString trimmed = recognized.text.trimmed();
            if (!trimmed.isEmpty()) {
                texts.append(trimmed);
            }
            result.lines.append(std::move(recognized));
        }
        result.text = texts.join(QLatin1Char('\n'));
        result.engine = QStringLiteral("paddleocr");
        return result;
    }

    BarcodeRecognitionResult recognizeBarcodes(const QImage& image) override
    {
        BarcodeRecognitionResult result;
        if (image.isNull()) {
            result.errorMessage = QCoreApplication::translate(
                "Quillo::doc-recognition/recognition/recognition_gateway", "条码识别输入图像为空");
            return result;
        }
        try {
            const ZxingWrapper reader;
            for (const ZxingWrapper::BarcodeResult& found : reader.readBarcodes(image)) {
                result.barcodes.append({found.text, found.format, found.boundingBox});
            }
        } catch (const std::exception& error) {
            qWarning().noquote() << QStringLiteral("[RecognitionGateway] barcode recognition raised error=%1")
                                        .arg(exceptionText(error));
            result.barcodes.clear();
            result.errorMessage = barcodeFailedText();
        }
        return result;
    }

    void releaseResources() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_engineState == Ready) {
            m_engine.reset();
            m_engineState = NotCreated;
        }
    }

private:
    bool createEngineLocked()
    {
        const doc::convert::InferenceOptions options = ocrInferenceOptions(m_inferenceThreads, m_highInferenceProfile);
        try {
            auto engine = std::make_shared<doc::convert::CoreOnnxOcrEngine>();
            const doc::convert::ModelLocator locator(m_modelsRoot.toStdWString(), m_ocrModelSize);
            const doc::convert::Status status = engine->initialize(locator, options);
            if (status.code != 0) {
                m_engine.reset();
                m_engineState = Failed;
                return false;
            }
            m_engine = std::move(engine);
            m_engineState = Ready;
            return true;
        } catch (const std::exception& error) {
            qWarning().noquote() << QStringLiteral("[RecognitionGateway] OCR engine creation raised error=%1")
                                        .arg(exceptionText(error));
            m_engine.reset();
            m_engineState = Failed;
            return false;
        }
    }

    const QString m_modelsRoot;
    int m_ocrModelSize = 1;
    int m_inferenceThreads = 1;
    bool m_highInferenceProfile = false;

    std::mutex m_mutex;
    std::shared_ptr<doc::convert::CoreOnnxOcrEngine> m_engine;
    int m_engineState = NotCreated;
};

} // namespace

doc::convert::InferenceOptions ocrInferenceOptions(int inferenceThreads, bool highInferenceProfile)
{
    doc::convert::InferenceOptions options;
    options.intraOpThreads = inferenceThreads;
    options.interOpThreads = 1;
    options.graphOptimization = true;
    // The arena keeps the memory of one run for the next. Without it every
    // detection run takes its hundred-odd megabytes of activations fresh from
    // the system, which costs several times the inference itself; the peak
    // stays the same, and the engine is released when idle anyway. Memory
    // patterns keep an extra plan per input size, so only the high profile
    // pays for them.
    options.cpuMemArena = true;
    options.memoryPattern = highInferenceProfile;
    options.disableKleidiAi = false;
    // The detector's pool threads would spin between its operators and on
    // after it, on cores the line readers need: the pages come out as fast
    // or faster without it, with less processor time.
    options.allowSpinning = false;
    return options;
}

std::shared_ptr<RecognitionGateway> createProductionRecognitionGateway()
{
    return createProductionRecognitionGateway(cachedModelDirectory());
}

std::shared_ptr<RecognitionGateway> createProductionRecognitionGateway(const QString& modelsRoot)
{
    return std::make_shared<ProductionRecognitionGateway>(modelsRoot);
}

} // namespace doc::recognition
