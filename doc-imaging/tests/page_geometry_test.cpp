/*
 * Runs page geometry inference and flattening against small generated networks with known answers,
 * then checks how model sessions are shared. GeometryRoot lays out a temporary models folder and
 * letter() renders a page; inferPageGeometry describes the flattened page, and applyPageGeometry
 * also delivers the image and its mapping. In these tests status 0 means success, while status 2
 * comes with a message and, from applyPageGeometry, the input image itself. The session tests
 * change the shared AppConfig, so they save the resource profile first and put it back before
 * later tests can see the change.
 */
#include "doc-domain/config/app_config.h"
#include "doc-imaging/document_model_session.h"
#include "doc-imaging/geometry/document_raster.h"
#include "doc-imaging/geometry/page_geometry.h"
#include "doc-imaging/tests/synthetic_scenes.h"
#include "doc-imaging/tests/test_models.h"

#include <gtest/gtest.h>

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTransform>

#include <thread>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

// A models root with one page geometry network and, optionally, the
// orientation stand-in.
class GeometryRoot {
public:
    // Whatever network is chosen is copied to the one fixed file name the pipeline looks for, so
    // tests swap models by content and not by path. An empty name leaves the file out, which leads
    // to the "model is missing" answer.
    explicit GeometryRoot(const QString& network, bool orientation = false)
    {
        if (!network.isEmpty()) {
            copyFile(generatedModels() + QStringLiteral("/geometry/") + network, modelPath());
        }
        if (orientation) {
            copyFile(generatedModels() + QStringLiteral("/orientation/ink_orientation.onnx"),
                     path() + QStringLiteral("/ONNX/structured/doc_orientation/rapid_orientation.onnx"));
        }
    }

    QString path() const { return m_dir.path(); }
    QString modelPath() const { return path() + QStringLiteral("/ONNX/document_pipeline_v1/page_geometry_v1.onnx"); }

private:
    // The folder is deleted together with this object, so a GeometryRoot has to stay alive for as
    // long as its path is in use.
    QTemporaryDir m_dir;
};

// The default size is exactly 3:4, so the page fills the model canvas without padding and expected
// coordinates can be read off directly.
QImage letter(int width = 300, int height = 400)
{
    return CvEngine::matToQImage(renderTextPage(cv::Size(width, height), 9, true, 0.5));
}

int maxChannelDifference(const QImage& a, const QImage& b)
{
    // Converting both images to one format makes the bytes comparable channel by channel, alpha
    // included.
    const QImage x = a.convertToFormat(QImage::Format_RGBA8888);
    const QImage y = b.convertToFormat(QImage::Format_RGBA8888);
    if (x.size() != y.size()) {
        // No two bytes differ by more than 255, so a size mismatch fails whatever tolerance the
        // caller allows.
        return 256;
    }
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int i = 0; i < x.width() * 4; ++i) {
            worst = std::max(worst, std::abs(int(x.constScanLine(row)[i]) - int(y.constScanLine(row)[i])));
        }
    }
    return worst;
}

TEST(PageGeometry, InputSizeLimits)
{
    // The third argument chooses the orientation of the result: true keeps that of the input,
    // false asks for the upright page.
    const bool keep = false;
    const GeometryRoot empty{QString()};
    struct Case {
        QSize size;
        QString message;
    };
    // The root holds no model, so "model is missing" shows that a size got past the input checks.
    // Sides of 8 and 32766 are thus the last accepted ones, with 7 and 32767 just outside;
    // OpenCV's remap needs sides below 32767.
    const Case cases[] = {
        {QSize(7, 100), QStringLiteral("input image is unusable")},
        {QSize(32767, 100), QStringLiteral("input exceeds remap size limit")},
        {QSize(8, 8), QStringLiteral("page geometry model is missing")},
        {QSize(32766, 100), QStringLiteral("page geometry model is missing")},
    };
    for (const Case& c : cases) {
        QImage image(c.size, QImage::Format_RGB888);
        image.fill(Qt::white);
        const PageGeometryResult result = inferPageGeometry(image, empty.path(), keep);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.message, c.message) << c.size.width();
        EXPECT_EQ(result.sourceSize, c.size);
        EXPECT_EQ(result.inferenceMs, 0);
    }
    // A null image is answered with the same message as one that is too small, without a crash or
    // a separate code.
    EXPECT_EQ(inferPageGeometry(QImage(), empty.path(), keep).message, QStringLiteral("input image is unusable"));
}

TEST(PageGeometry, MissingModelPassesThePageThroughWithTheOrientationStep)
{
    GeometryRoot root(QString(), true);
    QImage page = letter();
    page.setText(QStringLiteral("origin"), QStringLiteral("scanner"));
    const bool keep = true;
    const PageGeometryOutput output = applyPageGeometry(page, root.path(), keep);
    EXPECT_EQ(output.status, 2);
    EXPECT_EQ(output.message, QStringLiteral("page geometry model is missing"));
    // An equal cache key means the very same pixel data came back. A converted or detached copy
    // would carry a new key even if it looked identical.
    EXPECT_EQ(output.image.cacheKey(), page.cacheKey());
    EXPECT_TRUE(output.mapping.isValid());
    EXPECT_EQ(output.mapping.kind, GeometryKind::Identity);
    EXPECT_EQ(output.mapping.sourceSize, QSizeF(300, 400));
    // The orientation model did run here, yet its time is not counted in this field.
    EXPECT_EQ(output.inferenceMs, 0);
    // The orientation fields are filled in although flattening did not happen, so status 2 alone
    // does not mean they are empty.
    EXPECT_EQ(output.orientationMethod, QStringLiteral("model"));
    EXPECT_GT(output.orientationConfidence, 0.5);
    EXPECT_EQ(output.orientationAngle, 0);
}

TEST(PageGeometry, FullCanvasGridFlattensToThePageItself)
{
    GeometryRoot root(QStringLiteral("grid_full.onnx"));
    const QImage page = letter();
    const bool keep = false;
    const PageGeometryResult result = inferPageGeometry(page, root.path(), keep);
    ASSERT_EQ(result.status, 0) << result.message.toStdString();
    EXPECT_EQ(result.outputSize, QSize(300, 400));
    EXPECT_EQ(result.orientationMethod, QStringLiteral("model-unavailable"));
    // The mesh holds 25 x 25 points row by row, at index row * 25 + column: 24 is the top right,
    // 25 starts the second row and 624 is the bottom right.
    ASSERT_EQ(result.mesh.size(), 625);
    // Lattice points sit on pixel centres; the last row and column lie on
    // the far pixel edges, where the grid position clamps to the grid's end.
    EXPECT_NEAR(result.mesh[0].x(), 0.0, 0.01);
    EXPECT_NEAR(result.mesh[0].y(), 0.0, 0.01);
    EXPECT_NEAR(result.mesh[624].x(), 299.5, 0.01);
    EXPECT_NEAR(result.mesh[624].y(), 399.5, 0.01);
    // The outline has 4 * 24 = 96 points and runs clockwise from the top left. It ends at
    // mesh[25], one step below the start, so the first point is not repeated to close the ring.
    ASSERT_EQ(result.boundary.size(), 96);
    EXPECT_EQ(result.boundary.first(), result.mesh[0]);
    EXPECT_EQ(result.boundary[24], result.mesh[24]);
    EXPECT_EQ(result.boundary.last(), result.mesh[25]);

    const PageGeometryOutput output = applyPageGeometry(page, root.path(), keep);
    ASSERT_EQ(output.status, 0) << output.message.toStdString();
    EXPECT_EQ(output.image.format(), QImage::Format_RGBA8888);
    // Flattening ends with a sharpening pass, so the input has to be sharpened as well before
    // comparing. With a grid that maps the page onto itself, resampling may add no more than a
    // rounding step of 1.
    const QImage expected = detail::documentRaster::sharpen(page.convertToFormat(QImage::Format_RGBA8888));
    EXPECT_LE(maxChannelDifference(output.image, expected), 1);
    EXPECT_TRUE(output.mapping.isValid());
    EXPECT_EQ(output.mapping.gridSize, QSize(49, 49));
    EXPECT_EQ(output.mapping.resultSize, QSizeF(300, 400));
    EXPECT_NEAR(output.mapping.gridPoints.last().x(), 299.0, 0.5);
    // The mapping has 49 points a row, so index 48 is its top right corner. It is a denser lattice
    // than the 25 x 25 mesh, and the indices of the two must not be mixed.
    EXPECT_NEAR(output.mapping.gridPoints[48].x(), 299.0, 0.5);
}

TEST(PageGeometry, CentreGridCropsTheMiddleOfTheCanvasAndTheSecondLookTheMiddleOfThatCut)
{
    // The stand-in answers the middle half of whatever it is shown. The
    // first look's page (150 x 200 of 300 x 400) is cut out so that its box
    // spans 0.8 of the second canvas, 1.302 page pixels a canvas pixel; the
    // middle half of that cut is 93.75 x 125 page pixels about the centre,
    // from (102.625, 137); the mapping starts half a result pixel inside.
    struct Case {
        bool secondLook;
        int looks;
        QSize size;
        QPointF topLeft;
    };
    // The second cut is 150 / 0.8 = 187.5 pixels wide, and its middle half is 93.75. Centred on
    // 150 it starts at 103.125, or 102.625 once positions refer to pixel centres. The width 93.75
    // rounds to 94, so a result pixel covers slightly less than one page pixel.
    const Case cases[] = {
        {false, 1, QSize(150, 200), QPointF(75.0, 100.0)},
        {true, 2, QSize(94, 125), QPointF(102.625 + 0.5 * 93.75 / 94.0, 137.5)},
    };
    GeometryRoot root(QStringLiteral("grid_centre.onnx"));
    const bool keep = false;
    for (const Case& c : cases) {
        PageGeometryOptions options;
        options.secondLook = c.secondLook;
        const PageGeometryOutput output = applyPageGeometry(letter(), root.path(), keep, options);
        ASSERT_EQ(output.status, 0) << output.message.toStdString();
        EXPECT_EQ(output.looks, c.looks);
        EXPECT_EQ(output.image.size(), c.size);
        EXPECT_NEAR(output.mapping.gridPoints.first().x(), c.topLeft.x(), 0.05) << c.looks;
        EXPECT_NEAR(output.mapping.gridPoints.first().y(), c.topLeft.y(), 0.05) << c.looks;
    }
    // A page that fills the canvas would not be enlarged: one look only.
    GeometryRoot full(QStringLiteral("grid_full.onnx"));
    EXPECT_EQ(inferPageGeometry(letter(), full.path(), keep).looks, 1);
}

TEST(PageGeometry, TurnedPageIsFlattenedUprightOrBackInItsOwnOrientation)
{
    GeometryRoot root(QStringLiteral("grid_full.onnx"), true);
    const QImage upright = letter();
    // QTransform turns clockwise on screen, so 300 x 400 becomes 400 x 300 and the upright top
    // left corner moves to the top right.
    const QImage turned = upright.transformed(QTransform().rotate(90));
    const bool flatUpright = false;
    const PageGeometryOutput straight = applyPageGeometry(turned, root.path(), flatUpright);
    ASSERT_EQ(straight.status, 0) << straight.message.toStdString();
    // The angle is the further clockwise turn that sets the page upright: 90 + 270 = 360.
    EXPECT_EQ(straight.orientationAngle, 270);
    EXPECT_EQ(straight.image.size(), QSize(300, 400));
    EXPECT_LE(maxChannelDifference(straight.image,
                                   detail::documentRaster::sharpen(upright.convertToFormat(QImage::Format_RGBA8888))),
              1);
    // The upright page's top-left pixel comes from the input's top-right.
    EXPECT_NEAR(straight.mapping.gridPoints.first().x(), 399.0, 0.5);
    EXPECT_NEAR(straight.mapping.gridPoints.first().y(), 0.0, 0.5);

    const bool inputOrientation = true;
    const PageGeometryResult described = inferPageGeometry(turned, root.path(), inputOrientation);
    // The size and the order of the mesh points are both turned back to the input's orientation.
    // Turning only one would leave index 0 at a different corner from the image's top left.
    EXPECT_EQ(described.outputSize, QSize(400, 300));
    // The result's top-left is the input's top-left again.
    EXPECT_NEAR(described.mesh[0].x(), 0.0, 0.01);
    EXPECT_NEAR(described.mesh[0].y(), 0.0, 0.01);
    EXPECT_NEAR(described.mesh[24].x(), 399.5, 0.01);
    const PageGeometryOutput back = applyPageGeometry(turned, root.path(), inputOrientation);
    ASSERT_EQ(back.status, 0);
    EXPECT_EQ(back.image.size(), QSize(400, 300));
    EXPECT_NEAR(back.mapping.gridPoints.first().x(), 0.0, 0.5);
    EXPECT_NEAR(back.mapping.gridPoints.last().x(), 399.0, 0.5);
    EXPECT_EQ(back.mapping.resultSize, QSizeF(400, 300));
}

TEST(PageGeometry, ModelAnswersAreCheckedAgainstTheContractAndLimits)
{
    struct Case {
        const char* network;
        QSize image;
        QString message;
    };
    // Each network breaks a different check, and the message tells which one refused it. The last
    // two share a 100 x 50 page: the first answer trips the output size limit, the second does not
    // and is refused for its mapping instead.
    const Case cases[] = {
        {"grid_nan_aspect.onnx", QSize(300, 400), QStringLiteral("invalid page scalar")},
        {"grid_aspect_shape.onnx", QSize(300, 400), QStringLiteral("page geometry contract mismatch")},
        {"grid_wrong_name.onnx", QSize(300, 400), QStringLiteral("page geometry contract mismatch")},
        {"grid_folded.onnx", QSize(300, 400), QStringLiteral("page mesh is folded")},
        {"grid_tiny.onnx", QSize(300, 400), QStringLiteral("invalid page size")},
        {"grid_outside.onnx", QSize(300, 400), QStringLiteral("page mapping is invalid")},
        {"grid_wide.onnx", QSize(100, 50), QStringLiteral("page output exceeds safety limits")},
        {"grid_wide_limit.onnx", QSize(100, 50), QStringLiteral("page mapping is invalid")},
    };
    const bool keep = false;
    for (const Case& c : cases) {
        GeometryRoot root(QString::fromLatin1(c.network));
        const QImage image = letter(c.image.width(), c.image.height());
        const PageGeometryOutput output = applyPageGeometry(image, root.path(), keep);
        EXPECT_EQ(output.status, 2) << c.network;
        EXPECT_EQ(output.message, c.message) << c.network;
        // A refused answer must leave the caller with the original image and an identity mapping,
        // so that coordinates still match the pixels.
        EXPECT_EQ(output.image.cacheKey(), image.cacheKey()) << c.network;
        EXPECT_EQ(output.mapping.kind, GeometryKind::Identity);
        const PageGeometryResult result = inferPageGeometry(image, root.path(), keep);
        // No partial geometry leaks out after a refusal. This holds even where only the mapping
        // was at fault and a mesh could already have been computed.
        EXPECT_TRUE(result.mesh.isEmpty());
        EXPECT_FALSE(result.outputSize.isValid());
    }
}

TEST(PageGeometry, ImageMetadataSurvivesFlattening)
{
    GeometryRoot root(QStringLiteral("grid_full.onnx"));
    QImage page = letter();
    // The two resolutions differ by one on purpose: equal values would hide a mix-up of X and Y.
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11812);
    page.setOffset(QPoint(3, 4));
    page.setText(QStringLiteral("Source"), QStringLiteral("camera"));
    page.setColorSpace(QColorSpace::SRgb);
    page.setDevicePixelRatio(2.0);
    const bool keep = false;
    const PageGeometryOutput output = applyPageGeometry(page, root.path(), keep);
    ASSERT_EQ(output.status, 0);
    // The flattened page is a new RGBA image, and a new QImage starts with default metadata, so
    // every value checked here has to be carried over explicitly.
    EXPECT_EQ(output.image.dotsPerMeterX(), 11811);
    EXPECT_EQ(output.image.dotsPerMeterY(), 11812);
    EXPECT_EQ(output.image.offset(), QPoint(3, 4));
    EXPECT_EQ(output.image.text(QStringLiteral("Source")), QStringLiteral("camera"));
    EXPECT_EQ(output.image.colorSpace(), QColorSpace(QColorSpace::SRgb));
    EXPECT_EQ(output.image.devicePixelRatio(), 2.0);
}

TEST(PageGeometry, LimitsAndCaptureColourModes)
{
    // Twice the source on both sides, 20000 pixels against 5000, is still allowed. 200 x 150 is
    // refused although its longer side is no longer than that, and 201 x 10 is refused for a
    // single pixel of width although it has only 2010 pixels. Neither an area limit nor a
    // longest-side limit would catch both.
    EXPECT_TRUE(isWithinPageOutputLimits(QSize(100, 50), QSize(200, 100)));
    EXPECT_FALSE(isWithinPageOutputLimits(QSize(100, 50), QSize(200, 150)));
    EXPECT_FALSE(isWithinPageOutputLimits(QSize(100, 50), QSize(201, 10)));
    EXPECT_FALSE(isWithinPageOutputLimits(QSize(0, 50), QSize(20, 10)));

    EXPECT_EQ(colorOptimizerModeForCapture(0), ColorOptimizer::SmartEnhance);
    EXPECT_EQ(colorOptimizerModeForCapture(3), ColorOptimizer::Grayscale);
    EXPECT_EQ(colorOptimizerModeForCapture(8), ColorOptimizer::AutoOptimize);
    // 7 lies between numbers that have a mode, yet it is treated like the out-of-range 9 and -1:
    // the colours are left alone.
    EXPECT_EQ(colorOptimizerModeForCapture(7), ColorOptimizer::NoOptimize);
    EXPECT_EQ(colorOptimizerModeForCapture(9), ColorOptimizer::NoOptimize);
    EXPECT_EQ(colorOptimizerModeForCapture(-1), ColorOptimizer::NoOptimize);
}

TEST(DocumentModelSession, OneSessionPerFileAndSettings)
{
    GeometryRoot root(QStringLiteral("grid_full.onnx"));
    const QString absolute = root.modelPath();
    // The absolute path, the relative path and the link all name one file. The relative path only
    // holds while the current directory stays the same.
    const QString relative = QDir::current().relativeFilePath(absolute);
    const QString link = root.path() + QStringLiteral("/linked.onnx");
    ASSERT_TRUE(QFile::link(absolute, link));

    const auto first = detail::acquireDocumentModelSession(absolute);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isReady());
    EXPECT_TRUE(first->lastError().isEmpty());
    // This compares pointers, so it asks for the same session object and not merely an equal one.
    // A cache keyed on the path as written would load the model three times.
    EXPECT_EQ(detail::acquireDocumentModelSession(relative), first);
    EXPECT_EQ(detail::acquireDocumentModelSession(link), first);

    AppConfig& config = AppConfig::instance();
    const auto profile = config.inferenceResourceProfile();
    // Switching to the opposite of the current low-memory state guarantees a real change of
    // settings, whichever profile was active before the test.
    config.setInferenceResourceProfile(config.isLowInferenceProfile() ? AppConfig::InferenceResourceProfile::HighPerformance
                                                                      : AppConfig::InferenceResourceProfile::LowMemory);
    const auto second = detail::acquireDocumentModelSession(absolute);
    config.setInferenceResourceProfile(profile);
    EXPECT_NE(second, first);
    // Acquiring a session under new settings must not close the one already handed out, since its
    // holder may still be running it.
    EXPECT_TRUE(first->isReady());

    const QString missing = root.path() + QStringLiteral("/nothing.onnx");
    // A failed load still returns an object, so callers must ask isReady() and not test for null.
    // The failure is shared too: asking again while this one is held gives the same object instead
    // of another attempt.
    const auto failed = detail::acquireDocumentModelSession(missing);
    EXPECT_FALSE(failed->isReady());
    EXPECT_FALSE(failed->lastError().isEmpty());
    EXPECT_EQ(detail::acquireDocumentModelSession(missing), failed);
}

TEST(DocumentModelSession, ANewThreadCountLoadsTheModelAgain)
{
    GeometryRoot root(QStringLiteral("grid_full.onnx"));
    AppConfig& config = AppConfig::instance();
    const auto profile = config.inferenceResourceProfile();
    config.setInferenceResourceProfile(AppConfig::InferenceResourceProfile::Balanced);
    // The thread count follows the active profile, so it has to be read before the next profile is
    // set.
    const int balancedThreads = config.inferenceThreads();
    const auto balanced = detail::acquireDocumentModelSession(root.modelPath());
    config.setInferenceResourceProfile(AppConfig::InferenceResourceProfile::HighPerformance);
    const int highThreads = config.inferenceThreads();
    const auto high = detail::acquireDocumentModelSession(root.modelPath());
    config.setInferenceResourceProfile(profile);

    // The profile was put back above, yet each session still reports the count it was created
    // with: options are fixed when a session is acquired, not looked up later.
    EXPECT_EQ(balanced->options().intraOpThreads, balancedThreads);
    EXPECT_EQ(high->options().intraOpThreads, highThreads);
    EXPECT_TRUE(balanced->options().memoryPattern);
    EXPECT_TRUE(high->options().memoryPattern);
    EXPECT_EQ(high->options().interOpThreads, 1);
    // Only the thread count differs between these two profiles (on a
    // single-core machine not even that).
    if (balancedThreads != highThreads) {
        EXPECT_NE(high, balanced);
    } else {
        // When both profiles come to the same thread count, the settings are equal and one session
        // serves both. The cache therefore goes by the resulting settings and not by the profile's
        // name.
        EXPECT_EQ(high, balanced);
    }
    EXPECT_TRUE(balanced->isReady());
    EXPECT_TRUE(high->isReady());
}

TEST(DocumentModelSession, RunsFromSeveralThreads)
{
    GeometryRoot root(QStringLiteral("grid_full.onnx"));
    const auto session = detail::acquireDocumentModelSession(root.modelPath());
    std::vector<doc::convert::InferenceTensor> inputs(1);
    inputs[0].name = "image_rgba";
    // The shape is batch, height, width and channels. Its product, 192 * 144 * 4 = 110592, has to
    // equal the number of floats assigned below.
    inputs[0].shape = {1, 192, 144, 4};
    inputs[0].floatData.assign(192 * 144 * 4, 0.5f);
    // Starting from -1 keeps a slot that was never written from passing as a result.
    std::vector<int> codes(4, -1);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < codes.size(); ++i) {
        // The index is captured by value because the loop goes on changing it while the threads
        // run. Each thread writes only its own slot, so the vector needs no lock.
        threads.emplace_back([&, i] {
            const doc::convert::InferenceResult result = session->run(inputs);
            // Status and output count are packed into one number: code 0 with two outputs gives 0
            // + 2 * 10 = 20, while a nonzero code or another count normally shows up as a
            // different value.
            codes[i] = result.status.code + int(result.outputs.size()) * 10;
        });
    }
    for (std::thread& t : threads) {
        // All threads must finish before the codes are read and before the captured locals go out
        // of scope; destroying a joinable std::thread would also end the program.
        t.join();
    }
    EXPECT_EQ(codes, std::vector<int>(4, 20));
}

TEST(DocumentModelSession, PipelineModelPaths)
{
    EXPECT_EQ(documentPipelineModelPath(QStringLiteral("/models"), QStringLiteral("page_straighten_v1.onnx")),
              QStringLiteral("/models/ONNX/document_pipeline_v1/page_straighten_v1.onnx"));
    // An empty root falls back to defaultModelsRoot(); the folders below it are the same as for an
    // explicit root.
    EXPECT_EQ(documentPipelineModelPath(QString(), QStringLiteral("page_geometry_v1.onnx")),
              QDir(defaultModelsRoot()).filePath(QStringLiteral("ONNX/document_pipeline_v1/page_geometry_v1.onnx")));
}

} // namespace
