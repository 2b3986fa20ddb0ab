/*
 * Runs the OCR stage against a fake provider that returns fixed lines, so the results depend on
 * the stage's own work: assigning lines to layout regions, sorting and numbering them, and
 * cleaning their text. The fixture initializes the stage and registers the fake, then run() sends
 * a blank page with a JSON context through process(). The text_blocks JSON is unpacked into plain
 * structs and joined into one string, so a single comparison checks both content and order. The
 * last test builds its own stage because it needs the states before initialization and before a
 * provider is set.
 */
#include "doc-ppstructure/onnx_engine.h"
#include "doc-ppstructure/stages/stages/ocr/ocr_stage.h"
#include "doc-ppstructure/tests/ppstructure_test_support.h"

#include <QJsonArray>
#include <QSet>

#include <gtest/gtest.h>

namespace doc::ppstructure {
namespace {

using testing::FakeOcrProvider;
using testing::ocrLine;

QJsonObject regionJson(const char* type, double x, double y, double w, double h)
{
    return QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)},
                       {QStringLiteral("x"), x},
                       {QStringLiteral("y"), y},
                       {QStringLiteral("width"), w},
                       {QStringLiteral("height"), h}};
}

QJsonObject contextOf(const QJsonArray& regions)
{
    return QJsonObject{{QStringLiteral("regions"), regions}};
}

struct Emitted {
    QString text;
    int regionIndex;
    int readingOrder;
};

// Keeps the blocks in the order of the JSON array, which is what the order checks rely on. Output
// without a text_blocks array gives an empty vector, not an error.
std::vector<Emitted> emitted(const StageOutput& output)
{
    std::vector<Emitted> blocks;
    for (const QJsonValue& value : output.data.value(QStringLiteral("text_blocks")).toArray()) {
        const QJsonObject o = value.toObject();
        blocks.push_back({o.value(QStringLiteral("text")).toString(), o.value(QStringLiteral("region_index")).toInt(),
                          o.value(QStringLiteral("reading_order")).toInt()});
    }
    return blocks;
}

QString textsOf(const std::vector<Emitted>& blocks)
{
    QStringList texts;
    for (const Emitted& b : blocks) {
        texts.append(b.text);
    }
    return texts.join(QLatin1Char('|'));
}

class OcrStageTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs on a stage that refused
    // to initialize.
    void SetUp() override
    {
        ASSERT_TRUE(stage.initialize(&engine, QStringLiteral("/models")));
        stage.setProvider(kOcrProviderName, &provider);
    }

    StageOutput run(const QJsonObject& context)
    {
        return stage.process({QImage(1000, 1000, QImage::Format_RGB888), context});
    }

    OnnxEngine engine;
    OcrStage stage;
    FakeOcrProvider provider;
};

TEST_F(OcrStageTest, LinesGoToTheRegionTheyOverlapMost)
{
    // The lines arrive out of reading order on purpose. "mostly right" spans x 450 to 750: it
    // shares 50 pixels with the left region (50 to 500) and 200 with the right one (550 to 950),
    // so it belongs to the right. "touching" ends at x 100, exactly where the last region starts,
    // so the shared area is zero.
    provider.lines = {
        ocrLine(QStringLiteral("right column"), 600, 100, 300, 30),
        ocrLine(QStringLiteral("in the table"), 100, 800, 200, 30),
        ocrLine(QStringLiteral("left b"), 100, 160, 300, 30),
        ocrLine(QStringLiteral("left a"), 100, 100, 300, 30),
        ocrLine(QStringLiteral("mostly right"), 450, 400, 300, 30),
        ocrLine(QStringLiteral("touching"), 0, 560, 100, 30),
    };
    // The position in this array is the region_index expected below. The table at 0 takes no text
    // but still counts, so the left column is 1 and the right one 2.
    const QJsonArray regions{regionJson("table", 0, 700, 1000, 300), regionJson("text", 50, 50, 450, 500),
                             regionJson("text", 550, 50, 400, 500), regionJson("image", 0, 0, 0, 0),
                             regionJson("text", 100, 500, 100, 100)};
    const StageOutput output = run(contextOf(regions));
    ASSERT_TRUE(output.success);
    const std::vector<Emitted> blocks = emitted(output);
    // Region order first, then rows; the table line and the line that only
    // touches a region's edge go nowhere.
    EXPECT_EQ(textsOf(blocks), QStringLiteral("left a|left b|right column|mostly right"));
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].regionIndex, 1);
    EXPECT_EQ(blocks[2].regionIndex, 2);
    EXPECT_EQ(blocks[3].regionIndex, 2);
    // Reading order runs on across regions: this is the second line of its region but the fourth
    // on the page, hence 3.
    EXPECT_EQ(blocks[3].readingOrder, 3);
    EXPECT_EQ(output.data.value(QStringLiteral("text_count")).toInt(), 4);
    EXPECT_EQ(output.message, QStringLiteral("OCR 识别 4 个文本行"));
    EXPECT_EQ(provider.recognizeCalls, 1);
}

TEST_F(OcrStageTest, FallbackEmitsEveryLineInReadingOrder)
{
    provider.lines = {ocrLine(QStringLiteral("second row"), 10, 100, 100, 20),
                      ocrLine(QStringLiteral("same row, right"), 300, 4, 100, 20),
                      ocrLine(QStringLiteral("same row, left"), 10, 0, 100, 20)};
    // Four ways to have no usable text region: no key, an empty array, a table plus a text region
    // of zero width, and a value that is no array. Each must emit the lines unassigned, with
    // region index -1.
    const QJsonObject contexts[] = {
        QJsonObject(),
        contextOf({}),
        contextOf({regionJson("table", 0, 0, 1000, 1000), regionJson("text", 0, 0, 0, 50)}),
        QJsonObject{{QStringLiteral("regions"), 5}},
    };
    for (const QJsonObject& context : contexts) {
        const std::vector<Emitted> blocks = emitted(run(context));
        // Tops at 0 and 4 with a height of 20 count as one row, so x decides between them; the
        // line at 100 starts a new row.
        EXPECT_EQ(textsOf(blocks), QStringLiteral("same row, left|same row, right|second row"));
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i].regionIndex, -1);
            EXPECT_EQ(blocks[i].readingOrder, static_cast<int>(i));
        }
    }
    provider.lines.clear();
    const StageOutput none = run(QJsonObject());
    EXPECT_TRUE(none.success);
    EXPECT_EQ(none.data.value(QStringLiteral("text_count")).toInt(), 0);
    EXPECT_TRUE(none.data.value(QStringLiteral("text_blocks")).toArray().isEmpty());
}

// The row test is no ordering: lines of one row that compare equal (same
// left edge) must keep the provider's order, and a staircase of lines whose
// answers contradict each other must still come back complete.
TEST_F(OcrStageTest, LinesThatCompareEqualKeepTheProvidersOrder)
{
    QStringList expected;
    for (int i = 0; i < 60; ++i) {
        const QString text = QStringLiteral("line %1").arg(i);
        // The tops cycle through 100, 101 and 102, so a plain sort by y would regroup the lines by
        // i % 3.
        provider.lines.append(ocrLine(text, 100, 100 + (i % 3), 200, 30));
        expected.append(text);
    }
    EXPECT_EQ(textsOf(emitted(run(QJsonObject()))), expected.join(QLatin1Char('|')));
    EXPECT_EQ(textsOf(emitted(run(contextOf({regionJson("text", 0, 0, 1000, 1000)})))), expected.join(QLatin1Char('|')));

    provider.lines.clear();
    for (int i = 0; i < 200; ++i) {
        provider.lines.append(ocrLine(QString::number(i), (i * 37) % 500, i * 5.0, 50, 30));
    }
    const std::vector<Emitted> staircase = emitted(run(QJsonObject()));
    ASSERT_EQ(staircase.size(), 200u);
    QSet<QString> seen;
    for (const Emitted& b : staircase) {
        seen.insert(b.text);
    }
    // The texts are distinct numbers, so 200 blocks with 200 different texts means none was lost
    // or doubled.
    EXPECT_EQ(seen.size(), 200);
}

TEST_F(OcrStageTest, RecognisedTextStaysOutOfTheLog)
{
    // Static because a message handler is a plain function pointer, so the lambda can't capture.
    // It outlives the test, hence the clear() for repeated runs.
    static QStringList messages;
    messages.clear();
    provider.lines = {ocrLine(QStringLiteral("机密合同编号 SECRET-42"), 10, 10, 300, 30)};
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            messages.append(message);
        });
    run(contextOf({regionJson("text", 0, 0, 1000, 1000)}));
    run(QJsonObject());
    // The handler is process-wide, so it is restored before the first ASSERT, which could leave
    // the function early.
    qInstallMessageHandler(previous);
    // Without a logged message the loop below would pass without checking anything.
    ASSERT_FALSE(messages.isEmpty());
    for (const QString& message : messages) {
        EXPECT_FALSE(message.contains(QStringLiteral("SECRET"))) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("机密"))) << message.toStdString();
    }
}

TEST_F(OcrStageTest, FormattingTagsAreRemoved)
{
    provider.lines = {ocrLine(QStringLiteral("H<sub>2</sub>O is <b>wet</b>, <B>loud</B>"), 0, 0, 100, 20)};
    EXPECT_EQ(textsOf(emitted(run(QJsonObject()))), QStringLiteral("H2O is wet, <B>loud</B>"));
}

TEST(OcrStageStatesTest, SkipsAndProviderFailures)
{
    OnnxEngine engine;
    FakeOcrProvider provider;
    OcrStage stage;
    const QImage image(10, 10, QImage::Format_RGB888);
    EXPECT_EQ(stage.process({image, QJsonObject()}).message, QStringLiteral("ocr 未初始化，跳过"));
    EXPECT_FALSE(stage.initialize(nullptr, QStringLiteral("/m")));
    EXPECT_FALSE(stage.initialize(&engine, QString()));
    ASSERT_TRUE(stage.initialize(&engine, QStringLiteral("/m")));
    EXPECT_FALSE(engine.isLoaded()) << "the OCR stage loads no model of its own";

    const StageOutput noProvider = stage.process({image, QJsonObject()});
    EXPECT_TRUE(noProvider.success);
    EXPECT_EQ(noProvider.message, QStringLiteral("OCR provider 未设置，跳过"));

    stage.setProvider("other", &provider);
    // A provider under another name is ignored, so the stage still reports none set.
    EXPECT_EQ(stage.process({image, QJsonObject()}).message, QStringLiteral("OCR provider 未设置，跳过"));

    stage.setProvider(kOcrProviderName, &provider);
    // Both flags are needed: the first makes the stage call initialize(), the second makes that
    // call fail. lastRoot then shows that the stage handed on its own models root.
    provider.ready = false;
    provider.readyAfterInitialize = false;
    const StageOutput failed = stage.process({image, QJsonObject()});
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(failed.message, QStringLiteral("OCR provider 初始化失败"));
    EXPECT_TRUE(failed.data.isEmpty());
    EXPECT_EQ(provider.lastRoot, QStringLiteral("/m"));

    provider.readyAfterInitialize = true;
    EXPECT_EQ(stage.process({QImage(), QJsonObject()}).message, QStringLiteral("输入图像为空，跳过"));
    EXPECT_EQ(provider.recognizeCalls, 0);
}

} // namespace
} // namespace doc::ppstructure
