// The models the project trains and ships (models/shipped, installed by the
// bootstrap) load through the program's own loaders and do their job on
// photographs drawn by this test suite's scene generators, which the
// training never saw.

#include "doc-convert-core/converter/document_converter.h"
#include "doc-convert-core/layout/core_onnx_layout_detector.h"
#include "doc-convert-core/layout/text_role.h"
#include "doc-convert-core/preprocess/document_preprocessor.h"
#include "doc-convert-core/table/core_onnx_table_recognizer.h"
#include "doc-domain/config/app_config.h"
#include "doc-imaging/geometry/page_geometry.h"
#include "doc-imaging/orientation/auto_orient.h"
#include "doc-imaging/tests/book_scenes.h"
#include "doc-imaging/tests/layout_sample_page.h"
#include "doc-imaging/tests/synthetic_scenes.h"
#include "doc-imaging/vision/page_instance_model.h"
#include "doc-imaging/vision/page_instance_segmenter.h"
#include "doc-recognition/tests/ocr_sample_pages.h"
#include "doc-imaging/tests/test_models.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPolygonF>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace doc::imaging;
using namespace doc::imaging::testing;
using namespace doc::vision;

namespace {

double maskIou(const QImage& found, const QImage& truth)
{
    const QImage a = found.convertToFormat(QImage::Format_Grayscale8);
    const QImage b = truth.convertToFormat(QImage::Format_Grayscale8);
    if (a.size() != b.size()) {
        return 0.0;
    }
    qint64 both = 0;
    qint64 either = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* pa = a.constScanLine(y);
        const uchar* pb = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            both += (pa[x] && pb[x]) ? 1 : 0;
            either += (pa[x] || pb[x]) ? 1 : 0;
        }
    }
    return either ? double(both) / double(either) : 0.0;
}

// Mean absolute grey difference of two images of one size.
double meanDifference(const QImage& a, const QImage& b)
{
    const QImage ga = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage gb = b.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0.0;
    for (int y = 0; y < ga.height(); ++y) {
        const uchar* pa = ga.constScanLine(y);
        const uchar* pb = gb.constScanLine(y);
        for (int x = 0; x < ga.width(); ++x) {
            sum += std::abs(int(pa[x]) - int(pb[x]));
        }
    }
    return sum / (double(ga.width()) * ga.height());
}

QImage quadMask(const QSize& size, const Corners& corners)
{
    QImage mask(size, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygonF(QList<QPointF>(corners.begin(), corners.end())));
    return mask;
}

TEST(ShippedModels, PageInstancePackageLoadsInBothVariants)
{
    for (const bool performance : {true, false}) {
        const PageInstanceModel model(shippedRoot(), performance);
        EXPECT_EQ(model.status, PageInstanceStatus::Ok) << model.loadError.toStdString();
        EXPECT_TRUE(model.loadError.isEmpty());
        EXPECT_EQ(model.modelId, QStringLiteral("page-instance-v1"));
        // Both variants run the 640 graph: it fits the segmenter's time budget.
        EXPECT_EQ(model.inputSize, 640);
    }
}

// QUILLO_SCENE_DUMP_DIR keeps each scene's photo, drawn masks and found masks
// as PNGs, to look at what a network gets wrong on them.
void dumpScene(std::string name, const QImage& photo, const QList<QImage>& truth, const QList<PageInstance>& found,
               const QString& variant)
{
    const QString folder = qEnvironmentVariable("QUILLO_SCENE_DUMP_DIR");
    if (folder.isEmpty()) {
        return;
    }
    std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
    const QString stem = folder + QLatin1Char('/') + QString::fromStdString(name);
    photo.save(stem + QStringLiteral("-photo.png"));
    for (qsizetype i = 0; i < truth.size(); ++i) {
        truth[i].save(stem + QStringLiteral("-truth%1.png").arg(i));
    }
    for (qsizetype i = 0; i < found.size(); ++i) {
        found[i].mask.save(stem + QStringLiteral("-found%1-%2.png").arg(variant).arg(i));
    }
}

// A sheet at an angle on the desk, a thumb over its right edge, under a shadow.
const Corners kAngledSheet{QPointF(430, 170), QPointF(1150, 230), QPointF(1190, 1080), QPointF(380, 1040)};

QImage angledSheetPhoto()
{
    SceneOptions options;
    options.thumbSide = 1;
    options.shadow = true;
    return makePagePhoto(kAngledSheet, options);
}

struct SceneCase {
    const char* name;
    std::function<std::pair<QImage, QList<QImage>>()> make;
    double minimumIou;
    bool qualityVariantToo;
};

void PrintTo(const SceneCase& c, std::ostream* os)
{
    *os << c.name;
}

// One page per sheet, left page first; masks close to the drawn ones and
// scores above what book capture and flattening require (0.8). The
// performance variant is the one the program runs by default.
class ShippedSegmenter : public ::testing::TestWithParam<SceneCase> {
};

TEST_P(ShippedSegmenter, FindsEveryPage)
{
    const SceneCase& c = GetParam();
    const auto [photo, truth] = c.make();
    for (const bool performance : {true, false}) {
        if (!performance && !c.qualityVariantToo) {
            continue;
        }
        RtmdetPageInstanceSegmenter segmenter(shippedRoot(), performance);
        const PageInstanceResult result = segmenter.segment(photo, nullptr);
        const QString variant = performance ? QStringLiteral("performance") : QStringLiteral("quality");
        dumpScene(c.name, photo, truth, result.pages, variant);
        ASSERT_EQ(result.status, truth.isEmpty() ? PageInstanceStatus::NoPage : PageInstanceStatus::Ok)
            << c.name << " " << result.message.toStdString();
        ASSERT_EQ(result.pages.size(), truth.size()) << c.name;
        for (qsizetype i = 0; i < truth.size(); ++i) {
            const double iou = maskIou(result.pages[i].mask, truth[i]);
            // The figure itself, for comparing candidate networks on these scenes.
            RecordProperty(QStringLiteral("iou_%1_%2").arg(variant).arg(i).toStdString(), std::to_string(iou));
            EXPECT_GE(iou, c.minimumIou) << c.name << " page " << i << " performance " << performance;
            EXPECT_GE(result.pages[i].score, 0.8f) << c.name << " page " << i;
        }
    }
}

const SceneCase kScenes[] = {
    {"sheet at an angle with a thumb",
     [] {
         const QImage photo = angledSheetPhoto();
         return std::pair{photo, QList<QImage>{quadMask(photo.size(), kAngledSheet)}};
     },
     0.95, true},
    {"two cards",
     [] {
         const Corners a = rotatedRect(420, 600, 560, 360, -6);
         const Corners b = rotatedRect(1180, 620, 560, 360, 4);
         SceneOptions options;
         QImage photo = makeSheetsPhoto({a, b}, options);
         return std::pair{photo, QList<QImage>{quadMask(options.imageSize, a), quadMask(options.imageSize, b)}};
     },
     0.93, true},
    {"curved page",
     [] {
         const BookScene scene = makeCurvedPageScene(QSize(1600, 1200));
         return std::pair{scene.photo, scene.masks};
     },
     0.93, true},
    // Two pages that meet at a thin seam without cover or gutter shadow,
    // told apart only by their outline and the seam: two pages, not one
    // sheet. The masks stay looser near the seam than on other scenes.
    {"open book without gutter shadow",
     [] {
         const BookScene scene = makeBookSpreadScene(QSize(1600, 1200));
         return std::pair{scene.photo, scene.masks};
     },
     0.8, true},
    {"empty desk",
     [] { return std::pair{makeDesk(QSize(1600, 1200), 3), QList<QImage>{}}; },
     0.0, true},
};

INSTANTIATE_TEST_SUITE_P(Scenes, ShippedSegmenter, ::testing::ValuesIn(kScenes),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
                             return name;
                         });

// Largest distance of a point of one closed outline from the other, both
// ways, over the true page's diagonal: small only when the outlines lie
// along each other all the way round.
double outlineGap(const QList<QPointF>& found, const QPolygonF& truth)
{
    const auto distanceTo = [](const QPointF& p, const QPolygonF& outline) {
        double best = 1e30;
        for (qsizetype i = 0; i < outline.size(); ++i) {
            const QPointF a = outline[i];
            const QPointF b = outline[(i + 1) % outline.size()];
            const QPointF d = b - a;
            const double length = QPointF::dotProduct(d, d);
            const double t = length > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / length, 0.0, 1.0) : 0.0;
            best = std::min(best, QLineF(p, a + t * d).length());
        }
        return best;
    };
    const QPolygonF foundOutline(found);
    double gap = 0.0;
    for (const QPointF& p : found) {
        gap = std::max(gap, distanceTo(p, truth));
    }
    for (const QPointF& p : truth) {
        gap = std::max(gap, distanceTo(p, foundOutline));
    }
    const double diagonal = (QLineF(truth[0], truth[truth.size() / 2]).length()
                             + QLineF(truth[truth.size() / 4], truth[3 * truth.size() / 4]).length()) / 2.0;
    return gap / diagonal;
}

// The outline of a curved surface, clockwise from its top-left corner, 24
// points a side (the corners at indices 0, 24, 48 and 72).
QPolygonF surfaceOutline(const CurvedSurface& s)
{
    QPolygonF outline;
    const double w = s.flat.width();
    const double h = s.flat.height();
    for (int i = 0; i < 24; ++i) {
        outline << s.map(w * i / 24.0, 0);
    }
    for (int i = 0; i < 24; ++i) {
        outline << s.map(w, h * i / 24.0);
    }
    for (int i = 24; i > 0; --i) {
        outline << s.map(w * i / 24.0, h);
    }
    for (int i = 24; i > 0; --i) {
        outline << s.map(0, h * i / 24.0);
    }
    return outline;
}

QPolygonF quadOutline(const Corners& c)
{
    return QPolygonF{c[0], c[1], c[2], c[3]};
}

struct GeometryCase {
    const char* name;
    std::function<std::pair<QImage, QPolygonF>()> make;
};

// The shipped page geometry network through the program's own loader, on
// desk photographs of this suite's generators (which its training never
// drew): the page is found and flattened, its outline along the drawn one.
TEST(ShippedModels, PageGeometryFollowsThePageOnDeskPhotographs)
{
    if (!isPageGeometryModelPresent(shippedRoot())) {
        GTEST_SKIP() << "no page geometry model in models/shipped";
    }
    const GeometryCase cases[] = {
        {"sheet at an angle with a thumb and a shadow",
         [] { return std::pair{angledSheetPhoto(), quadOutline(kAngledSheet)}; }},
        {"sheet nearly filling a portrait photo",
         [] {
             const Corners corners{QPointF(90, 140), QPointF(1110, 110), QPointF(1130, 1490), QPointF(70, 1460)};
             SceneOptions options;
             options.imageSize = QSize(1200, 1600);
             options.seed = 11;
             return std::pair{makePagePhoto(corners, options), quadOutline(corners)};
         }},
        {"card turned on the desk",
         [] {
             const Corners corners = rotatedRect(800, 620, 600, 380, 9);
             return std::pair{makeCardPhoto(corners), quadOutline(corners)};
         }},
        {"curved page",
         [] {
             const BookScene scene = makeCurvedPageScene(QSize(1600, 1200));
             return std::pair{scene.photo, surfaceOutline(scene.surfaces[0])};
         }},
    };
    for (const GeometryCase& c : cases) {
        const auto [photo, truth] = c.make();
        const PageGeometryResult found = inferPageGeometry(photo, shippedRoot(), false);
        ASSERT_EQ(found.status, PageGeometryApplied) << c.name << ": " << found.message.toStdString();
        ASSERT_EQ(found.boundary.size(), 96) << c.name;
        const double gap = outlineGap(found.boundary, truth);
        RecordProperty(std::string("outline_gap_") + std::to_string(&c - cases), std::to_string(gap));
        EXPECT_LE(gap, 0.03) << c.name;

        const PageGeometryOutput flat = applyPageGeometry(photo, shippedRoot(), false);
        ASSERT_EQ(flat.status, PageGeometryApplied) << c.name << ": " << flat.message.toStdString();
        EXPECT_EQ(flat.image.size(), found.outputSize) << c.name;
        EXPECT_TRUE(flat.mapping.isValid()) << c.name;
        // No desk lines the flat page, where the outline fell a little
        // outside the sheet; the thumb over the first sheet and its shadow
        // are the page's and stay.
        const double desk = deskShareOnBorder(flat.image);
        RecordProperty(std::string("desk_on_border_") + std::to_string(&c - cases), std::to_string(desk));
        EXPECT_LT(desk, &c == cases ? 0.08 : 0.005) << c.name;
    }
}

// With several inference threads a shot's mirrored reads run side by side,
// each on a session of its own; the flat page must be the very one that
// reading them one after another on one thread gives.
TEST(ShippedModels, PageGeometryReadSideBySideIsTheOneReadOnOneThread)
{
    if (!isPageGeometryModelPresent(shippedRoot())) {
        GTEST_SKIP() << "no page geometry model in models/shipped";
    }
    AppConfig& config = AppConfig::instance();
    const auto profile = config.inferenceResourceProfile();
    config.setInferenceResourceProfile(AppConfig::InferenceResourceProfile::Balanced);
    const int threads = config.inferenceThreads();
    const QImage photo = angledSheetPhoto();
    const PageGeometryOutput sideBySide = applyPageGeometry(photo, shippedRoot(), false);
    config.setInferenceResourceProfile(AppConfig::InferenceResourceProfile::LowMemory);
    const PageGeometryOutput alone = applyPageGeometry(photo, shippedRoot(), false);
    config.setInferenceResourceProfile(profile);
    if (threads < 2) {
        GTEST_SKIP() << "one processor: nothing runs side by side";
    }
    ASSERT_EQ(sideBySide.status, PageGeometryApplied) << sideBySide.message.toStdString();
    ASSERT_EQ(alone.status, PageGeometryApplied) << alone.message.toStdString();
    EXPECT_TRUE(sideBySide.image.convertToFormat(QImage::Format_RGBA8888)
                == alone.image.convertToFormat(QImage::Format_RGBA8888))
        << "the flat pages differ";
    EXPECT_TRUE(sideBySide.mapping.gridPoints == alone.mapping.gridPoints) << "the mappings differ";
}

// Pages the classifier never saw in training (another typeface, the OCR
// test pages), turned each of the four ways, come back with the turn that
// makes them upright.
TEST(ShippedModels, OrientationTurnsTheOcrPagesUpright)
{
    const AutoOrient orient(shippedRoot(), nullptr);
    for (const auto& page : quillo::testing::ocrSamplePages()) {
        const QImage upright = page.image.scaledToWidth(1240, Qt::SmoothTransformation);
        for (const int turned : {0, 90, 180, 270}) {
            const AutoOrientResult result = orient.detect(orient.rotateImage(upright, turned), AutoOrient::ModelOnly);
            EXPECT_EQ(result.method, QStringLiteral("model")) << page.name;
            EXPECT_EQ(result.correctionAngle, (360 - turned) % 360) << page.name << " turned " << turned;
            EXPECT_GE(result.confidence, 0.6) << page.name << " turned " << turned;
        }
    }
}

// A typed page of prose made of the words: lines from the top margin down to
// two inches above the foot, the lower part of the sheet left blank.
QImage prosePage(const QString& family, double points, double dpi, const QStringList& words, const QString& space)
{
    QImage page(int(8.27 * dpi), int(11.69 * dpi), QImage::Format_RGB888);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(family);
    font.setPixelSize(int(points * dpi / 72.0 + 0.5));
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(font, &page);
    unsigned state = 11;
    for (double y = dpi; y < page.height() - 2 * dpi; y += 1.35 * font.pixelSize()) {
        QString line;
        while (true) {
            state = state * 1103515245u + 12345u;
            const QString next = (line.isEmpty() ? QString() : line + space) + words.at((state >> 16) % words.size());
            if (metrics.horizontalAdvance(next) > page.width() - 2 * dpi) {
                break;
            }
            line = next;
        }
        painter.drawText(QPointF(dpi, y + metrics.ascent()), line);
    }
    return page;
}

QImage plainProsePage(const QString& family, double points, double dpi)
{
    static const QStringList words = QStringLiteral("the archive received boxes of records this year most came from "
                                                    "court and land were scanned on arrival rooms opened asked")
                                         .split(QLatin1Char(' '));
    return prosePage(family, points, dpi, words, QStringLiteral(" "));
}

QImage chineseProsePage(double points, double dpi)
{
    static const QStringList words = QStringLiteral("档案 馆 今年 收到 一批 法院 和 土地 记录 大多 在 到达 时 扫描 入库 "
                                                    "工作人员 核对 目录 并 归档")
                                         .split(QLatin1Char(' '));
    return prosePage(QStringLiteral("Noto Sans CJK SC"), points, dpi, words, QString());
}

// Regression: automatic orientation turned pages that hold no text at all
// (a solid black scan went a quarter turn on a vote of 0.30, barely above
// the four-way chance of 0.25). Pages without text stay as they are, however
// they come; turned text pages of both scripts are still turned back.
TEST(ShippedModels, OrientationKeepsPagesWithoutTextAndTurnsTextPagesBack)
{
    const AutoOrient orient(installedModels(), nullptr);
    const QSize a4(1240, 1754);
    const auto filled = [&a4](QColor colour) {
        QImage page(a4, QImage::Format_RGB888);
        page.fill(colour);
        return page;
    };
    QImage noise(a4, QImage::Format_RGB888);
    std::mt19937 random(3);
    for (int y = 0; y < noise.height(); ++y) {
        uchar* row = noise.scanLine(y);
        for (int x = 0; x < noise.width() * 3; ++x) {
            row[x] = uchar(random() & 0xff);
        }
    }
    SceneOptions blankSheet;
    blankSheet.textFraction = 0.0;
    struct Page {
        const char* name;
        QImage image;
        bool text;
    };
    const Page pages[] = {
        {"blank", filled(Qt::white), false},
        {"solid black", filled(Qt::black), false},
        {"noise", noise, false},
        {"empty desk photo", makeDesk(QSize(1600, 1200), 3), false},
        {"blank sheet photo", makePagePhoto(rotatedRect(800, 600, 620, 880, 3), blankSheet), false},
        {"latin prose", plainProsePage(QStringLiteral("DejaVu Sans"), 11, 150), true},
        {"chinese prose", chineseProsePage(11, 150), true},
    };
    for (const Page& page : pages) {
        for (const int turned : {0, 90, 180, 270}) {
            const QImage input = orient.rotateImage(page.image, turned);
            AutoOrientResult decision;
            const QImage output = orient.orientImage(input, 0.0, AutoOrient::ModelOnly, &decision);
            std::printf("[orientation table] %-18s turned=%3d method=%s correction=%3d confidence=%.4f\n", page.name,
                        turned, qPrintable(decision.method), decision.correctionAngle, decision.confidence);
            if (page.text) {
                EXPECT_EQ(decision.correctionAngle, (360 - turned) % 360) << page.name << " turned " << turned;
                EXPECT_EQ(output.size(), page.image.size()) << page.name << " turned " << turned;
            } else {
                EXPECT_EQ(output.convertToFormat(input.format()), input) << page.name << " turned " << turned;
            }
        }
    }
}

// With the OCR's models beside it (as the program installs them), the
// editor's orientation asks the page's own lines where its views are unsure:
// plain typed pages, some of which the views alone leave upside down, come
// back upright whichever way they were fed.
TEST(ShippedModels, OrientationOfPlainTypedPagesIsCheckedByTheirLines)
{
    const AutoOrient orient(installedModels(), nullptr);
    struct Case {
        const char* family;
        double points;
        double dpi;
    };
    for (const Case& c : {Case{"DejaVu Sans", 11, 200}, Case{"Liberation Mono", 11, 150},
                          Case{"Liberation Serif", 9, 150}, Case{"Nimbus Sans", 9, 200}}) {
        const QImage upright = plainProsePage(QString::fromLatin1(c.family), c.points, c.dpi);
        for (const int turned : {0, 90, 180, 270}) {
            const AutoOrientResult result = orient.detect(orient.rotateImage(upright, turned), AutoOrient::ModelOnly);
            EXPECT_EQ(result.correctionAngle, (360 - turned) % 360) << c.family << " turned " << turned;
        }
    }
}

// The conversion preprocessor reads the same file and must turn a page the
// same way as the editor's automatic orientation.
TEST(ShippedModels, ConversionPreprocessorAgreesWithAutoOrient)
{
    doc::convert::DocumentPreprocessor preprocessor;
    const doc::convert::ModelLocator locator((shippedRoot() + QStringLiteral("/ONNX")).toStdWString(), 1);
    ASSERT_EQ(preprocessor.initialize(locator, {}).code, 0);
    const AutoOrient orient(shippedRoot(), nullptr);
    const QImage upright = quillo::testing::reportPage().scaledToWidth(1240, Qt::SmoothTransformation);
    for (const int turned : {90, 180, 270}) {
        const QImage photo = orient.rotateImage(upright, turned).convertToFormat(QImage::Format_RGB888);
        const doc::convert::PreprocessResult result =
            preprocessor.process({quillo::testing::pageImageOf(photo)});
        ASSERT_EQ(result.status.code, 0) << result.status.message;
        ASSERT_EQ(result.pages.size(), 1u);
        const doc::convert::PageImage& page = result.pages.front();
        ASSERT_EQ(QSize(page.width, page.height), upright.size()) << "turned " << turned;
        const QImage back(doc::convert::pixelData(page), page.width, page.height, int(doc::convert::rowLength(page)),
                          QImage::Format_RGB888);
        EXPECT_LT(meanDifference(back, upright), 3.0) << "turned " << turned;
    }
}

double boxIou(const doc::convert::Box& a, const QRectF& b)
{
    const QRectF r(a.x, a.y, a.width, a.height);
    const QRectF both = r.intersected(b);
    const double inter = both.isValid() ? both.width() * both.height() : 0.0;
    return inter / (r.width() * r.height() + b.width() * b.height() - inter);
}

// The best overlap any region of the given kind has with a drawn block.
double bestIou(const std::vector<doc::convert::LayoutRegion>& regions, const QRectF& drawn, bool text)
{
    double best = 0.0;
    for (const auto& region : regions) {
        const bool isText = doc::convert::isTextLabel(region.type);
        if (text ? isText : region.type == "table") {
            best = std::max(best, boxIou(region.bbox, drawn));
        }
    }
    return best;
}

doc::convert::ModelLocator shippedLocator()
{
    return doc::convert::ModelLocator((shippedRoot() + QStringLiteral("/ONNX")).toStdWString(), 1);
}

doc::convert::InferenceOptions twoThreads()
{
    doc::convert::InferenceOptions options;
    options.intraOpThreads = 2;
    return options;
}

// The shipped layout detector, through the program's loader, finds the
// title, the paragraphs of both columns and the table of a page in a
// typeface the training never drew.
TEST(ShippedModels, LayoutFindsTheBlocksOfATwoColumnPage)
{
    const doc::convert::ModelLocator locator = shippedLocator();
    if (!locator.locate(doc::convert::ModelKind::layout_detection).available) {
        GTEST_SKIP() << "no layout model in models/shipped";
    }
    doc::convert::CoreOnnxLayoutDetector layout;
    ASSERT_EQ(layout.initialize(locator, twoThreads()).code, 0);
    const quillo::testing::DrawnLayoutPage drawn = quillo::testing::drawnLayoutPage();
    doc::convert::PageImage page = quillo::testing::pageImageOf(drawn.image);
    page.dpiX = page.dpiY = 150.0;
    std::vector<doc::convert::LayoutRegion> regions;
    const doc::convert::Status detected = layout.detect(page, &regions);
    ASSERT_EQ(detected.code, 0) << detected.message;

    EXPECT_GE(bestIou(regions, drawn.title, true), 0.5);
    for (std::size_t i = 0; i < drawn.paragraphs.size(); ++i) {
        EXPECT_GE(bestIou(regions, drawn.paragraphs[i], true), 0.5) << "paragraph " << i;
    }
    EXPECT_GE(bestIou(regions, drawn.table, false), 0.7);
}

// The shipped cell detector alone (no table structure model ships) reads
// the grid of the page's ruled table through the program's recognizer.
TEST(ShippedModels, CellDetectorReadsARuledTable)
{
    const doc::convert::ModelLocator locator = shippedLocator();
    if (!locator.locate(doc::convert::ModelKind::table_cell_detection_wired).available) {
        GTEST_SKIP() << "no table cell model in models/shipped";
    }
    doc::convert::CoreOnnxTableRecognizer tables;
    const doc::convert::Status loaded = tables.initialize(locator, twoThreads());
    ASSERT_EQ(loaded.code, 0) << loaded.message;
    const quillo::testing::DrawnLayoutPage drawn = quillo::testing::drawnLayoutPage();
    doc::convert::PageImage page = quillo::testing::pageImageOf(drawn.image);
    page.dpiX = page.dpiY = 150.0;
    doc::convert::LayoutRegion tableRegion;
    tableRegion.type = "table";
    tableRegion.bbox = {drawn.table.x() - 6, drawn.table.y() - 6, drawn.table.width() + 12, drawn.table.height() + 12};
    tableRegion.confidence = 0.9;
    std::vector<doc::convert::RecognizedTable> found;
    const doc::convert::Status read = tables.recognize(page, {tableRegion}, nullptr, &found);
    ASSERT_EQ(read.code, 0) << read.message;
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].rows, drawn.tableRows);
    EXPECT_EQ(found[0].cols, drawn.tableColumns);
    EXPECT_EQ(found[0].cells.size(), std::size_t(drawn.tableRows * drawn.tableColumns));
}

// Opens `file` in LibreOffice headless and writes it out as `format`; the
// converted file's text, empty when LibreOffice failed.
QString convertedByLibreOffice(const QTemporaryDir& dir, const QString& file, const QString& format,
                               const QString& suffix)
{
    QProcess office;
    office.start(QStringLiteral("soffice"),
                 {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                  QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                  QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), dir.filePath(QStringLiteral("out")),
                  file});
    if (!office.waitForFinished(120000) || office.exitCode() != 0) {
        return {};
    }
    QFile converted(dir.filePath(QStringLiteral("out/") + QFileInfo(file).completeBaseName() + suffix));
    return converted.open(QIODevice::ReadOnly) ? QString::fromUtf8(converted.readAll()) : QString();
}

// A two-column page with a heading and a ruled table, exported through the
// conversion core with orientation, layout and tables on as the program
// exports it, opens in LibreOffice: the document reads in order with the
// table as a table, and the workbook holds the cells in their rows and columns.
TEST(ShippedModels, TwoColumnPageExportsToWordAndExcel)
{
    // The installed set, as the program has it: the OCR's models beside ours.
    const std::filesystem::path models = QUILLO_TEST_MODELS_DIR;
    const doc::convert::ModelLocator locator((models / "ONNX").wstring(), 1);
    if (!locator.locate(doc::convert::ModelKind::layout_detection).available) {
        GTEST_SKIP() << "the layout model is not installed (scripts/bootstrap.sh)";
    }
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    const quillo::testing::DrawnLayoutPage drawn = quillo::testing::drawnLayoutPage();
    doc::convert::PageImage page = quillo::testing::pageImageOf(drawn.image);
    page.dpiX = page.dpiY = 150.0;
    doc::convert::ConversionOptions options;
    options.modelsRoot = models;
    options.inferenceThreads = 2;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString docx = dir.filePath(QStringLiteral("page.docx"));
    const QString xlsx = dir.filePath(QStringLiteral("page.xlsx"));
    const doc::convert::DocumentConverter converter;
    const auto word = converter.convertDocx({page}, docx.toStdString(), options);
    ASSERT_TRUE(word.status.ok()) << word.status.message;
    const auto excel = converter.convertXlsx({page}, xlsx.toStdString(), options);
    ASSERT_TRUE(excel.status.ok()) << excel.status.message;

    const QString html = convertedByLibreOffice(dir, docx, QStringLiteral("html"), QStringLiteral(".html"));
    ASSERT_FALSE(html.isEmpty()) << "LibreOffice did not convert the document";
    EXPECT_EQ(html.count(QStringLiteral("<table"), Qt::CaseInsensitive), 1);
    QString text = html;
    text.remove(QRegularExpression(QStringLiteral("<head>.*</head>"),
                                   QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption));
    text.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral(" "));
    // The words keep their spaces: a coarse page's lines were once read with
    // their words run together ("Theregionalarchivereceived").
    text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    // Title, the left column, the right column, then the table row by row.
    // Two of the lines were once read with their words run together from
    // crops cut tight on the ink ("fromthedistrictcourts").
    const QStringList order = {QStringLiteral("Annual Review"), QStringLiteral("regional archive received"),
                               QStringLiteral("came from the district courts and the land registry"),
                               QStringLiteral("区档案馆"), QStringLiteral("Scanning moved"),
                               QStringLiteral("Pages that the reader could not straighten"),
                               QStringLiteral("Reading rooms"), QStringLiteral("阅览室"),
                               QStringLiteral("budget for next year"), QStringLiteral("Collection"),
                               QStringLiteral("District courts"), QStringLiteral("Land registry"),
                               QStringLiteral("Private donations")};
    const auto expectInOrder = [&order](const QString& read) {
        qsizetype at = 0;
        for (const QString& piece : order) {
            const qsizetype found = read.indexOf(piece, at);
            ASSERT_GE(found, 0) << piece.toStdString() << " missing after " << at << " in: " << read.toStdString();
            at = found + piece.size();
        }
    };
    expectInOrder(text);
    // The text export reads the page in the same order: column by column,
    // not row by row across both columns.
    const auto plain = converter.convertText({page}, options);
    ASSERT_TRUE(plain.status.ok()) << plain.status.message;
    expectInOrder(QString::fromStdString(plain.text).replace(QRegularExpression(QStringLiteral("\\s+")),
                                                             QStringLiteral(" ")));

    const QString csv = convertedByLibreOffice(dir, xlsx, QStringLiteral("csv"), QStringLiteral(".csv"));
    ASSERT_FALSE(csv.isEmpty()) << "LibreOffice did not convert the workbook";
    // Each row's fields, without the word spacing and with a number's
    // thousands separators dropped (LibreOffice may write either form).
    QStringList rows;
    for (const QString& line : csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList fields(1);
        bool quoted = false;
        for (const QChar c : line) {
            if (c == QLatin1Char('"')) {
                quoted = !quoted;
            } else if (c == QLatin1Char(',') && !quoted) {
                fields.append(QString());
            } else if (c != QLatin1Char('\r')) {
                fields.last().append(c);
            }
        }
        for (QString& field : fields) {
            if (field.contains(QRegularExpression(QStringLiteral("^[0-9]{1,3}(,[0-9]{3})+$")))) {
                field.remove(QLatin1Char(','));
            }
        }
        rows.append(fields.join(QLatin1Char('|')).remove(QLatin1Char(' ')));
    }
    const QStringList table = {QStringLiteral("Collection|Boxes|Scanned"), QStringLiteral("Districtcourts|9120|3400"),
                               QStringLiteral("Landregistry|6050|1980"), QStringLiteral("Privatedonations|3230|760")};
    const qsizetype first = rows.indexOf(table[0]);
    ASSERT_GE(first, 0) << csv.toStdString();
    for (qsizetype r = 1; r < table.size(); ++r) {
        EXPECT_EQ(rows.value(first + r).toStdString(), table[r].toStdString()) << csv.toStdString();
    }
}

} // namespace
