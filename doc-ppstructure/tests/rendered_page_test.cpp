#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"
#include "doc-ppstructure/core_ocr_provider.h"
#include "doc-ppstructure/ppstructure.h"
#include "doc-ppstructure/structure_renderings.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

namespace doc::ppstructure {
namespace {

const QString kModelsRoot = QStringLiteral(QUILLO_TEST_MODELS_DIR "/ONNX");

QString fontFamily(const char* file)
{
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(QUILLO_TEST_FONTS_DIR "/") + QLatin1String(file));
    return id >= 0 ? QFontDatabase::applicationFontFamilies(id).value(0) : QString();
}

struct Sentence {
    const char* text;
    const char* font;
    int pixelSize;
};

// Chinese in the sans face, English in the serif face, at sizes a 300 dpi
// scan of 10 to 14 point type gives.
const Sentence kSentences[] = {
    {"页面结构分析把扫描件还原为文字。", "NotoSansSC-Regular.ttf", 52},
    {"The quick brown fox jumps over the lazy dog.", "NotoSerifSC-Regular.ttf", 44},
    {"第二段：本合同自双方签字之日起生效。", "NotoSerifSC-Regular.ttf", 48},
    {"Invoice 2024-0318 was paid on 15 March.", "NotoSansSC-Regular.ttf", 40},
};

QImage renderedPage()
{
    QImage page(1654, 1000, QImage::Format_RGB888);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    int y = 180;
    for (const Sentence& sentence : kSentences) {
        QFont font(fontFamily(sentence.font));
        font.setPixelSize(sentence.pixelSize);
        painter.setFont(font);
        painter.drawText(150, y, QString::fromUtf8(sentence.text));
        y += 190;
    }
    return page;
}

class CoreOcrProviderTest : public ::testing::Test {
protected:
    doc::convert::CoreOnnxOcrEngine engine;
    doc::structure::CoreOcrProvider provider{&engine};
};

// The structured runtime's switches over the installed models: the OCR,
// page orientation, layout and table cell models are there, so the status
// names the missing ones (the table folder holds the cell detector but not
// the structure model this runtime reads) and each sentence is read as a
// region of its own, in the page's order.
TEST_F(CoreOcrProviderTest, InstalledModelsReadARenderedPage)
{
    ASSERT_TRUE(provider.initialize(kModelsRoot));
    auto system = StructureSystem::create(true, false, false, true, true, true);
    ASSERT_TRUE(system->initialize(kModelsRoot));
    system->setOcrProvider(&provider);
    EXPECT_TRUE(system->isReady()) << "the layout model is installed";

    const QJsonObject status = system->statusJson();
    QStringList missing;
    for (const QJsonValue& value : status.value(QStringLiteral("capabilities")).toArray()) {
        const QJsonObject capability = value.toObject();
        if (!capability.value(QStringLiteral("model_valid")).toBool()) {
            const QString id = capability.value(QStringLiteral("id")).toString();
            const QString detail = capability.value(QStringLiteral("detail")).toString();
            missing.append(id);
            if (id == QStringLiteral("table")) {
                EXPECT_TRUE(detail.startsWith(QStringLiteral("缺少模型文件："))) << detail.toStdString();
                EXPECT_TRUE(detail.endsWith(QStringLiteral("slanet-plus.onnx"))) << detail.toStdString();
            } else {
                EXPECT_TRUE(detail.startsWith(QStringLiteral("模型目录不存在："))) << detail.toStdString();
            }
        }
    }
    missing.sort();
    EXPECT_EQ(missing, (QStringList{QStringLiteral("doc_unwarping"), QStringLiteral("formula"), QStringLiteral("seal"),
                                    QStringLiteral("table")}));

    const StructuredDocumentResult result = system->analyzePage(renderedPage());
    std::cout << QJsonDocument(status).toJson().toStdString() << "\nfull text:\n"
              << result.fullText.toStdString() << "\nmarkdown:\n"
              << result.markdown.toStdString() << std::endl;

    QStringList expected;
    for (const Sentence& sentence : kSentences) {
        expected.append(QString::fromUtf8(sentence.text));
    }
    EXPECT_EQ(result.fullText, expected.join(QLatin1Char('\n')));
    EXPECT_EQ(result.markdown, expected.join(QStringLiteral("\n\n")));
    ASSERT_EQ(result.textBlocks.size(), 4);
    ASSERT_EQ(result.layoutRegions.size(), 4);
    for (qsizetype i = 0; i < result.textBlocks.size(); ++i) {
        const TextBlock& block = result.textBlocks[i];
        EXPECT_EQ(block.regionIndex, i);
        EXPECT_GT(block.confidence, 0.8f);
    }
    EXPECT_TRUE(result.tables.isEmpty());
}

// The orientation model names how far the content is turned clockwise; the
// stage must turn it back, or a sideways page is read upside down.
TEST_F(CoreOcrProviderTest, ATurnedPageIsTurnedBackBeforeItIsRead)
{
    ASSERT_TRUE(provider.initialize(kModelsRoot));
    auto system = StructureSystem::create(true, false, false, true, true, true);
    ASSERT_TRUE(system->initialize(kModelsRoot));
    system->setOcrProvider(&provider);
    QStringList expected;
    for (const Sentence& sentence : kSentences) {
        expected.append(QString::fromUtf8(sentence.text));
    }
    for (const int turned : {90, 180, 270}) {
        const QImage page = renderedPage().transformed(QTransform().rotate(turned));
        const StructuredDocumentResult result = system->analyzePage(page);
        EXPECT_EQ(result.fullText, expected.join(QLatin1Char('\n'))) << "turned " << turned;
    }
}

TEST_F(CoreOcrProviderTest, LinesAndReadiness)
{
    doc::structure::CoreOcrProvider none(nullptr);
    EXPECT_FALSE(none.initialize(kModelsRoot));
    EXPECT_FALSE(none.isReady());
    EXPECT_TRUE(none.recognize(renderedPage()).isEmpty());

    EXPECT_FALSE(provider.isReady());
    EXPECT_TRUE(provider.recognize(renderedPage()).isEmpty()) << "not initialised";
    QTemporaryDir empty;
    EXPECT_FALSE(provider.initialize(empty.path()));

    // A copy of the models that goes away: a second initialize with the same
    // setting does not load again.
    QTemporaryDir copy;
    const QString small = QStringLiteral("ocr/ppocrv6_small");
    for (const char* file : {"dict.txt", "text_detection/inference.onnx", "text_recognition/inference.onnx"}) {
        const QString relative = small + QLatin1Char('/') + QLatin1String(file);
        QDir().mkpath(QFileInfo(copy.filePath(relative)).absolutePath());
        ASSERT_TRUE(QFile::copy(QDir(kModelsRoot).filePath(relative), copy.filePath(relative)));
    }
    ASSERT_TRUE(provider.initialize(copy.path()));
    ASSERT_TRUE(copy.remove());
    EXPECT_TRUE(provider.initialize(copy.path()));
    EXPECT_TRUE(provider.isReady());

    EXPECT_TRUE(provider.recognize(QImage()).isEmpty());
    // Grey pages are converted to RGB first.
    const QImage grey = renderedPage().convertToFormat(QImage::Format_Grayscale8);
    const QList<OcrTextLine> lines = provider.recognize(grey);
    ASSERT_EQ(lines.size(), 4);
    for (const OcrTextLine& line : lines) {
        EXPECT_EQ(line.polygon.size(), 4);
        EXPECT_GT(line.box.width(), 0.0);
        EXPECT_TRUE(QRectF(0, 0, grey.width(), grey.height()).contains(line.box.center()));
    }
    EXPECT_EQ(lines[1].text, QString::fromUtf8(kSentences[1].text));
}

} // namespace
} // namespace doc::ppstructure
