#include "doc-convert-core/core/usable_processors.h"
#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"
#include "doc-recognition/recognition/recognition_gateway.h"
#include "doc-recognition/tests/ocr_sample_pages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace doc::recognition {
namespace {

using quillo::testing::ocrSamplePages;
using quillo::testing::pageImageOf;

// The texts the engine read on the generated pages before any of its speed
// work, one recognised line per line. Setting QUILLO_RECORD_OCR_SAMPLE_TEXTS
// rewrites them from the current engine (after a model change, say).
QString expectedTextPath(const char* pageName)
{
    return QStringLiteral(QUILLO_TEST_SOURCE_DIR "/doc-recognition/tests/data/ocr_sample_pages/%1.txt")
        .arg(QString::fromLatin1(pageName));
}

std::unique_ptr<doc::convert::CoreOnnxOcrEngine> installedEngine(int threads)
{
    auto engine = std::make_unique<doc::convert::CoreOnnxOcrEngine>();
    const doc::convert::Status status =
        engine->initialize(doc::convert::ModelLocator(QString::fromUtf8(QUILLO_TEST_MODELS_DIR).toStdWString(), 1),
                           ocrInferenceOptions(threads, false));
    EXPECT_EQ(status.code, 0) << status.message;
    return status.code == 0 ? std::move(engine) : nullptr;
}

// The editor's thread count (every processor the process may use), and at
// least two so that lines are read side by side on any machine.
int pageThreads()
{
    return std::max(2, doc::convert::usableProcessorCount());
}

std::string joinedText(const std::vector<doc::convert::OcrLine>& lines)
{
    std::string text;
    for (const doc::convert::OcrLine& line : lines) {
        text += line.text;
        text += '\n';
    }
    return text;
}

TEST(OcrSamplePagesTest, TextIsTheRecordedTextCharacterForCharacter)
{
    const auto engine = installedEngine(pageThreads());
    ASSERT_TRUE(engine);
    const bool record = !qEnvironmentVariableIsEmpty("QUILLO_RECORD_OCR_SAMPLE_TEXTS");
    for (const quillo::testing::OcrSamplePage& sample : ocrSamplePages()) {
        std::vector<doc::convert::OcrLine> lines;
        const doc::convert::Status status = engine->recognize(pageImageOf(sample.image), &lines);
        ASSERT_EQ(status.code, 0) << sample.name << ": " << status.message;
        const std::string text = joinedText(lines);

        QFile file(expectedTextPath(sample.name));
        if (record) {
            QDir().mkpath(QFileInfo(file).absolutePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text.data(), static_cast<qint64>(text.size()));
            continue;
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        EXPECT_EQ(text, file.readAll().toStdString()) << sample.name;
    }
}

// Several threads detect and recognise lines side by side; every number must
// come out exactly as on one thread, where the lines are read one after another.
TEST(OcrSamplePagesTest, ConcurrentRecognitionGivesBitIdenticalResults)
{
    const auto single = installedEngine(1);
    const auto concurrent = installedEngine(pageThreads());
    ASSERT_TRUE(single && concurrent);
    const doc::convert::PageImage page = pageImageOf(ocrSamplePages().front().image);

    std::vector<doc::convert::OcrLine> expected;
    std::vector<doc::convert::OcrLine> actual;
    ASSERT_EQ(single->recognize(page, &expected).code, 0);
    ASSERT_EQ(concurrent->recognize(page, &actual).code, 0);
    ASSERT_EQ(actual.size(), expected.size());
    ASSERT_GT(actual.size(), 40u);
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].text, expected[i].text) << i;
        EXPECT_EQ(actual[i].confidence, expected[i].confidence) << i;
        EXPECT_EQ(actual[i].x, expected[i].x) << i;
        EXPECT_EQ(actual[i].y, expected[i].y) << i;
        EXPECT_EQ(actual[i].width, expected[i].width) << i;
        EXPECT_EQ(actual[i].height, expected[i].height) << i;
    }

    const std::vector<doc::convert::OcrCandidate>& a = *concurrent->candidates();
    const std::vector<doc::convert::OcrCandidate>& b = *single->candidates();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].text, b[i].text) << i;
        EXPECT_EQ(a[i].recognitionConfidence, b[i].recognitionConfidence) << i;
        EXPECT_EQ(a[i].recognitionInputWidth, b[i].recognitionInputWidth) << i;
        EXPECT_EQ(a[i].rejectReason, b[i].rejectReason) << i;
    }
}

} // namespace
} // namespace doc::recognition
