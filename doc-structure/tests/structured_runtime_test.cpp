/*
 * Runs the recognition runtime, and the service and facade objects built on it, against model
 * files on disk and pages painted on the spot. One models folder is prepared for the whole process
 * and announced through an environment variable before the first test, so that runtimes started
 * without a path find it. The runtime tests call the functions directly and read the outputs on
 * return. The backend tests receive answers through callbacks, some of them within the call and
 * others through the event loop, which they must keep turning until the answer is there.
 */
#include "doc-domain/document/document.h"
#include "doc-ppstructure/tests/ppstructure_test_support.h"
#include "doc-structure/export/export_format_executor_backend.h"
#include "doc-structure/runtime/structured_facades.h"
#include "doc-structure/runtime/structured_runtime.h"
#include "doc-structure/runtime/structured_service_backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QJsonDocument>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace doc::structure {
namespace {

using doc::ppstructure::testing::ModelsRoot;
using doc::ppstructure::testing::TinyTensor;

// One such line is given per missing file, so the same text can occur several times in a list of
// issues.
const QString kOcrMissing = QStringLiteral("文字识别所需文件不完整，请重新安装软件");
// This is the ONNX folder itself, which ocrModelIssues takes. structuredModelIssues and
// ensureStructuredRuntimeAt take the folder above it.
const QString kInstalled = QStringLiteral(QUILLO_TEST_BINARY_DIR "/resources/models/ONNX");

// Every model the runtime checks: the installed orientation and OCR
// models, a layout model that finds one text region over the whole 800 x
// 800 page, and a table model file.
class FullModels {
public:
    FullModels()
    {
        m_root.copyModel("orient_p0.onnx", QStringLiteral("ONNX/structured/doc_orientation/rapid_orientation.onnx"));
        // The outputs are constants, so the same region comes back for any picture, even a blank
        // one. Its box, 20 to 780 both ways, encloses the place where textPage draws.
        m_root.writeConstantModel(QStringLiteral("ONNX/layout/pp_doclayoutv3.onnx"),
                                  {TinyTensor{"im_shape", {1, 2}, {}}, TinyTensor{"image", {1, 3, 800, 800}, {}},
                                   TinyTensor{"scale_factor", {1, 2}, {}}},
                                  {TinyTensor{"dets", {1, 6}, {22, 0.9, 20, 20, 780, 780}}});
        m_root.writeConstantModel(QStringLiteral("ONNX/table/slanet-plus.onnx"), {TinyTensor{"x", {1, 3, 8, 8}, {}}},
                                  {TinyTensor{"y", {1, 1}, {0}}});
        // Linked rather than copied, so the installed OCR folder must stay in place while the
        // tests run.
        QFile::link(kInstalled + QStringLiteral("/ocr"), m_root.filePath(QStringLiteral("ONNX/ocr")));
    }
    QString path() const { return m_root.path(); }

private:
    ModelsRoot m_root;
};

// The local static is built on the first call and then shared, so the model files are written once
// per process and last until it ends.
FullModels& fullModels()
{
    static FullModels models;
    return models;
}

// The program's models root (looked up once per process) is the full set.
class StructuredModelsEnvironment : public ::testing::Environment {
public:
    // Must come before anything looks up the models root: the lookup happens once, and a later
    // change of the variable would have no effect.
    void SetUp() override { qputenv("QUILLO_MODEL_DIR", fullModels().path().toLocal8Bit()); }
};

// The variable exists for its initialiser, which registers the environment before main runs the
// tests. GoogleTest takes ownership of the object, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new StructuredModelsEnvironment);

// An empty text gives a plain white page, which has an image but nothing to read.
QImage textPage(const QString& text)
{
    QImage image(800, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!text.isEmpty()) {
        QPainter painter(&image);
        QFont font(QStringLiteral("DejaVu Sans"));
        // A size in pixels keeps the letters equally tall whatever resolution the image reports; a
        // point size would depend on it.
        font.setPixelSize(48);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(60, 300, 700, 100), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    return image;
}

// A null image gives a page without a current image, which document analysis has to pass over.
Page pageWith(const QImage& image)
{
    Page page;
    if (!image.isNull()) {
        page.setCurrentImage(image);
    }
    return page;
}

// Turns the event loop until the predicate holds or the time is up. Answers posted to this thread
// are delivered only while events are processed, so a plain sleep would never see them. The
// predicate is asked once more at the end, so an answer that arrives in the last round still
// counts.
template <typename Predicate>
bool waitFor(Predicate done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return done();
}

TEST(StructuredRuntime, ModelChecksNameWhatIsMissing)
{
    // An unset and a nonexistent root both give one general line instead of a list of files.
    EXPECT_EQ(structuredModelIssues(QString()), QStringList{QStringLiteral("识别功能暂不可用")});
    EXPECT_EQ(structuredModelIssues(QStringLiteral("/nonexistent/models")),
              QStringList{QStringLiteral("识别功能暂不可用")});

    QTemporaryDir empty;
    // Layout and OCR are needed; orientation and tables are not.
    const QStringList issues = structuredModelIssues(empty.path());
    ASSERT_EQ(issues.size(), 2) << issues.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(issues.first().contains(QStringLiteral("ONNX/layout"))) << issues.first().toStdString();
    EXPECT_EQ(issues.last(), kOcrMissing);

    // An OCR folder without the detector, the recogniser and its dictionary.
    QDir(empty.path()).mkpath(QStringLiteral("ONNX/ocr"));
    EXPECT_EQ(ocrModelIssues(QDir(empty.path()).filePath(QStringLiteral("ONNX")), 1),
              (QStringList{kOcrMissing, kOcrMissing, kOcrMissing}));
    EXPECT_TRUE(ocrModelIssues(kInstalled, 0).isEmpty());

    // A start checks the same lines, leaving the record as it was.
    StructuredRuntime runtime;
    QString error;
    EXPECT_FALSE(ensureStructuredRuntimeAt(runtime, empty.path(), &error));
    // The OCR folder now exists but is empty, so its single line has become three: with the layout
    // line that makes 4, where the first check gave 2.
    EXPECT_EQ(error.split(QLatin1Char('\n')).size(), 4) << error.toStdString();
    EXPECT_FALSE(runtime.ready);
    EXPECT_EQ(runtime.engine, nullptr);

    EXPECT_TRUE(structuredModelIssues(fullModels().path()).isEmpty());
    // With no files missing, the flag alone picks the text: false says that analysis is not ready
    // yet, true that it is unavailable for now.
    EXPECT_EQ(structuredRuntimeUnavailableReason(fullModels().path(), false), QStringLiteral("页面分析尚未就绪"));
    EXPECT_EQ(structuredRuntimeUnavailableReason(fullModels().path(), true), QStringLiteral("页面分析暂不可用"));
}

// The models the program ships hold no table structure model: the pipeline
// starts without its table stage (and says so in the log) and reads a page.
TEST(StructuredRuntime, StartsOnTheShippedModels)
{
    const QString shipped = QStringLiteral(QUILLO_TEST_BINARY_DIR "/resources/models");
    EXPECT_TRUE(structuredModelIssues(shipped).isEmpty())
        << structuredModelIssues(shipped).join(QLatin1Char('|')).toStdString();
    StructuredRuntime runtime;
    QString error;
    ASSERT_TRUE(ensureStructuredRuntimeAt(runtime, shipped, &error)) << error.toStdString();
    // Read from the started engine, so this shows the stages really in use: the missing table
    // model switched off its own stage and left the others on.
    EXPECT_FALSE(runtime.engine->config().table);
    EXPECT_TRUE(runtime.engine->config().docOrientation);
    EXPECT_TRUE(runtime.engine->config().layout);
    doc::ppstructure::StructuredDocumentResult result;
    ASSERT_TRUE(analyzeImageWithStructuredRuntime(runtime, textPage(QStringLiteral("Quarterly figures")), &result,
                                                  nullptr, &error, {}))
        << error.toStdString();
    EXPECT_TRUE(result.fullText.contains(QStringLiteral("Quarterly"))) << result.fullText.toStdString();
}

TEST(StructuredRuntime, AnalysesImagesAndDocumentPages)
{
    StructuredRuntime runtime;
    QString error;
    QImage none;
    // The image is checked before the runtime is started, so a null image costs no model loading
    // and the null output pointers are never needed.
    EXPECT_FALSE(analyzeImageWithStructuredRuntime(runtime, none, nullptr, nullptr, &error, {}));
    EXPECT_EQ(error, QStringLiteral("图像为空"));
    EXPECT_FALSE(runtime.ready) << "a null image does not start the runtime";

    // Takes no path and so uses the process-wide models root set by the test environment.
    ASSERT_TRUE(ensureStructuredRuntime(runtime, &error)) << error.toStdString();
    ASSERT_TRUE(runtime.ready);
    // Kept to compare addresses: a second start that rebuilt the engine would replace the object.
    const doc::ppstructure::PPStructure* started = runtime.engine.get();
    EXPECT_TRUE(ensureStructuredRuntime(runtime, &error));
    EXPECT_EQ(runtime.engine.get(), started) << "a second start takes the fast path";

    // The layout region alone is no content.
    doc::ppstructure::StructuredDocumentResult result;
    EXPECT_FALSE(analyzeImageWithStructuredRuntime(runtime, textPage({}), &result, nullptr, &error, {}));
    EXPECT_EQ(error, QStringLiteral("未识别到可导出的页面内容"));

    QList<DocEngine::DocPage> pages;
    ASSERT_TRUE(analyzeImageWithStructuredRuntime(runtime, textPage(QStringLiteral("Quarterly figures")), &result,
                                                  &pages, &error, {}));
    EXPECT_TRUE(result.fullText.contains(QStringLiteral("Quarterly")));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].pageIndex, 0);

    Document document;
    document.addPageSilent(pageWith(textPage(QStringLiteral("First page"))));
    // The page in the middle has no image. It gets no result, but still counts as a page in the
    // progress and in the page indexes.
    document.addPageSilent(pageWith({}));
    document.addPageSilent(pageWith(textPage(QStringLiteral("Third page"))));
    QList<int> percents;
    QStringList details;
    QList<doc::ppstructure::StructuredDocumentResult> results;
    DocEngine::DocResult built;
    ASSERT_TRUE(analyzeDocumentWithStructuredRuntime(runtime, &document, &results, &built, &error,
                                                     [&](int percent, const QString&, const QString& detail) {
                                                         percents.append(percent);
                                                         details.append(detail);
                                                     }));
    // The scale covers all three pages: page one ends at 33, a third of the way, and page three
    // begins at 70. Nothing is reported in between, where page two would be.
    EXPECT_EQ(percents, (QList<int>{3, 33, 70, 100}));
    EXPECT_EQ(details.first(), QStringLiteral("p1 分析开始"));
    EXPECT_EQ(details.last(), QStringLiteral("p3 分析完成"));
    // The built pages close the gap but remember their place: positions 0 and 1 hold page indexes
    // 0 and 2. The results run in step with them, so results[1] belongs to the third page.
    ASSERT_EQ(built.pages.size(), 2);
    EXPECT_EQ(built.pages[0].pageIndex, 0);
    EXPECT_EQ(built.pages[1].pageIndex, 2);
    EXPECT_TRUE(results[1].fullText.contains(QStringLiteral("Third")));

    // This page has an image but no content, which is a different failure from a document without
    // pages, and has its own message. The outputs still hold the two pages of the call before.
    Document blank;
    blank.addPageSilent(pageWith(textPage({})));
    EXPECT_FALSE(analyzeDocumentWithStructuredRuntime(runtime, &blank, &results, &built, &error, {}));
    EXPECT_EQ(error, QStringLiteral("没有可导出的页面内容"));
    EXPECT_EQ(built.pages.size(), 2) << "outputs untouched";

    Document emptyDocument;
    EXPECT_FALSE(analyzeDocumentWithStructuredRuntime(runtime, &emptyDocument, nullptr, nullptr, &error, {}));
    EXPECT_EQ(error, QStringLiteral("无文档可解析"));
}

// Records what parseFileDefault hands on.
class RecordingBackend : public StructuredServiceBackend {
public:
    // Notes the number and passes the call on, so the file is still really parsed. The callback is
    // moved into the base call and must not be used after it.
    void parseFile(const QString& filePath, StructuredServiceCallback callback, const QString& text,
                   int number) override
    {
        lastNumber = number;
        StructuredServiceBackend::parseFile(filePath, std::move(callback), text, number);
    }
    // Starts at 0, so the 300 seen later can only have come through parseFile.
    int lastNumber = 0;
};

// Held in an optional by the tests, which keeps "no answer yet" apart from an answer that reports
// failure.
struct Answer {
    bool ok = false;
    QJsonObject result;
};

TEST(StructuredServiceBackend, StartsParsesAndStops)
{
    RecordingBackend backend;
    EXPECT_EQ(backend.backendKind(), 2);
    EXPECT_EQ(backend.displayName(), QStringLiteral("页面内容识别"));
    // Available means that it could start; the status text beside it still says that it is not
    // ready.
    EXPECT_TRUE(backend.isAvailable());
    EXPECT_EQ(backend.statusText(), QStringLiteral("页面分析尚未就绪"));
    // The spies count from the moment they are made, so they have to be in place before the first
    // start.
    QSignalSpy ready(&backend, &StructuredDocumentBackend::serviceReady);
    QSignalSpy stopped(&backend, &StructuredDocumentBackend::serviceStopped);
    QSignalSpy progress(&backend, &StructuredDocumentBackend::progressChanged);

    // Answered at once, without starting anything.
    std::optional<Answer> immediate;
    const auto keep = [&immediate](bool ok, const QJsonObject& result) { immediate = Answer{ok, result}; };
    Document empty;
    backend.parseDocument(&empty, keep);
    ASSERT_TRUE(immediate);
    EXPECT_EQ(immediate->result.value(QStringLiteral("error")).toString(), QStringLiteral("无文档可解析"));
    EXPECT_FALSE(backend.isReady());
    // Cleared so that the next assertion cannot be met by the previous answer.
    immediate.reset();
    backend.reservedRequestA(QVariant(), keep);
    ASSERT_TRUE(immediate);
    EXPECT_FALSE(immediate->ok);
    EXPECT_EQ(immediate->result.value(QStringLiteral("error")).toString(), QStringLiteral("当前操作暂不可用"));

    std::optional<Answer> started;
    // The start answers before it returns, which is why the result is read without waiting.
    backend.startService([&started](bool ok, const QJsonObject& result) { started = Answer{ok, result}; });
    ASSERT_TRUE(started && started->ok) << QJsonDocument(started->result).toJson().toStdString();
    EXPECT_FALSE(started->result.value(QStringLiteral("already_running")).toBool());
    EXPECT_EQ(started->result.value(QStringLiteral("engine")).toString(), QStringLiteral("structured-core"));
    EXPECT_TRUE(started->result.value(QStringLiteral("profile")).toObject().value(QStringLiteral("ready")).toBool());
    backend.startService([&started](bool ok, const QJsonObject& result) { started = Answer{ok, result}; });
    EXPECT_TRUE(started->result.value(QStringLiteral("already_running")).toBool());
    // The second start finds the service running but announces it again, hence two signals.
    EXPECT_EQ(ready.count(), 2);
    EXPECT_TRUE(backend.isReady());

    std::optional<Answer> notAnImage;
    QTemporaryDir dir;
    // The name promises a picture and the content is none, so the failure comes from decoding. The
    // folder object must live until the answer arrives, as it removes the file when destroyed.
    const QString textFile = dir.filePath(QStringLiteral("notes.png"));
    QFile file(textFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    backend.parseFileDefault(textFile, [&notAnImage](bool ok, const QJsonObject& r) { notAnImage = Answer{ok, r}; },
                             QString());
    EXPECT_EQ(backend.lastNumber, 300);
    EXPECT_FALSE(notAnImage) << "answered through the watcher";
    ASSERT_TRUE(waitFor([&] { return notAnImage.has_value(); }));
    EXPECT_EQ(notAnImage->result.value(QStringLiteral("error")).toString(), QStringLiteral("无法加载图片"));

    Document document;
    document.addPageSilent(pageWith(textPage(QStringLiteral("Invoice total"))));
    std::optional<Answer> parsed;
    // Besides the JSON answer, the analysis writes its text and source into the document's own
    // page, so the document must be kept while the request runs.
    backend.parseDocument(&document, [&parsed](bool ok, const QJsonObject& r) { parsed = Answer{ok, r}; });
    ASSERT_TRUE(waitFor([&] { return parsed.has_value(); }));
    ASSERT_TRUE(parsed->ok) << QJsonDocument(parsed->result).toJson().toStdString();
    EXPECT_EQ(parsed->result.value(QStringLiteral("page_count")).toInteger(), 1);
    EXPECT_TRUE(document.pageAt(0)->fullText().contains(QStringLiteral("Invoice")));
    EXPECT_EQ(document.pageAt(0)->structureSource(), QStringLiteral("structured-core"));
    // Progress is waited for separately, since its signals need not have arrived when the answer
    // has.
    ASSERT_TRUE(waitFor([&] { return progress.count() >= 2; }));
    EXPECT_EQ(progress.last().at(0).toInt(), 100);

    backend.stopService();
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_FALSE(backend.isReady());
}

TEST(StructuredServiceBackend, ADocumentGoneBeforeItsTurnIsReported)
{
    StructuredServiceBackend backend;
    Document busy;
    busy.addPageSilent(pageWith(textPage(QStringLiteral("Long page"))));
    // On the heap so that it can be destroyed while its request is still pending.
    auto* doomed = new Document;
    doomed->addPageSilent(pageWith(textPage(QStringLiteral("Gone"))));
    std::optional<Answer> first;
    std::optional<Answer> second;
    // Closed while it waits or while it is analysed (the pool may take
    // either first): its answer says so and nothing touches it.
    backend.parseDocument(&busy, [&first](bool ok, const QJsonObject& r) { first = Answer{ok, r}; });
    backend.parseDocument(doomed, [&second](bool ok, const QJsonObject& r) { second = Answer{ok, r}; });
    // No events are processed between the request and this line, so an answer posted to this
    // thread cannot be delivered before the document is gone.
    delete doomed;
    ASSERT_TRUE(waitFor([&] { return first.has_value() && second.has_value(); }));
    // The neighbouring request still succeeds: losing one document must not disturb another.
    EXPECT_TRUE(first->ok);
    EXPECT_EQ(second->result.value(QStringLiteral("error")).toString(), QStringLiteral("文档已释放"));
}

TEST(StructuredFacades, OwnOneBackendEach)
{
    auto service = std::make_unique<MineruService>();
    StructuredServiceBackend* backend = service->backend();
    EXPECT_EQ(service->backend(), backend);
    EXPECT_EQ(backend->objectName(), QStringLiteral("mineru-service-backend"));
    QSignalSpy stopped(service.get(), &MineruService::serviceStopped);
    // The service announces its stop while being destroyed, so the spy is attached beforehand. The
    // backend pointer is not used after this.
    service.reset();
    EXPECT_EQ(stopped.count(), 1);

    ExportFormatExecutor executor;
    EXPECT_EQ(executor.backend(), executor.backend());
    // The backend is found in the executor's object tree, and exactly once although backend() was
    // called twice.
    EXPECT_EQ(executor.findChildren<ExportFormatExecutorBackend*>(QStringLiteral("export-format-executor-backend")).size(), 1);
    QSignalSpy status(&executor, &ExportFormatExecutor::statusMessage);
    emit executor.backend()->statusMessage(QStringLiteral("done"));
    // One signal in gives one signal out: repeated calls of backend() must not connect it again.
    EXPECT_EQ(status.count(), 1);

    DocEngine::Engine engine;
    EXPECT_NE(engine.ocrEngine(), nullptr);
    // The assembler works with the engine's own OCR engine rather than a second one, and as a
    // child object it is deleted along with the engine.
    EXPECT_EQ(engine.assembler()->ocrEngine(), engine.ocrEngine());
    EXPECT_EQ(engine.assembler()->parent(), &engine);
}

} // namespace
} // namespace doc::structure
