/*
 * Checks how the page instance segmenter loads its model package and turns network output into
 * ordered, cleaned page masks. Tests write a small package into a temporary directory, alter one
 * thing through PackageOptions or on disk, then inspect the model's load state or the result of a
 * run. The manifest table and the model tests stop at loading; the fixture tests go on through the
 * factory and run small purpose-made networks. The remaining tests cover when eager and lazy
 * segmenters load, log and release, and how pages are sorted. Many messages are compared word for
 * word, so new wording in the implementation breaks tests here.
 */
#include "doc-imaging/tests/log_capture.h"
#include "doc-imaging/tests/synthetic_scenes.h"
#include "doc-imaging/tests/test_models.h"
#include "doc-imaging/vision/page_instance_model.h"
#include "doc-imaging/vision/page_instance_segmenter.h"
#include "doc-imaging/vision/page_instance_segmenter_factory.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <algorithm>
#include <thread>

using namespace doc::imaging::testing;
using namespace doc::vision;

namespace {

// The three texts stand for three kinds of refusal: a bad manifest field, a missing package part,
// and a network file that is absent or does not match its hash.
const QString kContract = QStringLiteral("页面实例分割模型 manifest 契约无效");
const QString kPackageParts = QStringLiteral("页面实例分割模型包缺少输出契约、标签或许可证");
const QString kDigest = QStringLiteral("页面实例分割模型文件缺失或 SHA-256 不匹配");

QString packageFile(const QString& root, const QString& name)
{
    return root + QStringLiteral("/ONNX/vision/page_instance_v1/") + name;
}

// QJsonObject::value returns a copy, so the nested object is changed and then inserted again;
// editing the copy alone would leave the manifest as it was.
void setInput(QJsonObject& manifest, const QString& key, const QJsonValue& value)
{
    QJsonObject input = manifest.value(QStringLiteral("input")).toObject();
    input.insert(key, value);
    manifest.insert(QStringLiteral("input"), input);
}

// Two levels deep, so two write-backs: normalization goes into input first, then input into the
// manifest. The other order would store an input that still has the old normalization.
void setNormalization(QJsonObject& manifest, const QString& key, const QJsonValue& value)
{
    QJsonObject input = manifest.value(QStringLiteral("input")).toObject();
    QJsonObject normalization = input.value(QStringLiteral("normalization")).toObject();
    normalization.insert(key, value);
    input.insert(QStringLiteral("normalization"), normalization);
    manifest.insert(QStringLiteral("input"), input);
}

// One row of the manifest table. A null edit leaves the package as it is written. The message
// doubles as the expected outcome: with text, the status is ModelInvalid and loadError equals it
// exactly.
struct ManifestCase {
    const char* name;
    std::function<void(QJsonObject&)> edit;
    QString message; // empty: the model loads
};

class PageInstanceManifest : public ::testing::TestWithParam<ManifestCase> {
};

TEST_P(PageInstanceManifest, ContractDecidesTheLoad)
{
    QTemporaryDir root;
    PackageOptions options;
    options.editManifest = GetParam().edit;
    writePageInstancePackage(root.path(), options);
    // The false selects the quality variant, which reads model_manifest.json; true would look for
    // model_manifest_performance.json instead.
    const PageInstanceModel model(root.path(), false);
    EXPECT_EQ(model.loadError, GetParam().message);
    EXPECT_EQ(model.status, GetParam().message.isEmpty() ? PageInstanceStatus::Ok : PageInstanceStatus::ModelInvalid);
    EXPECT_EQ(model.isUsable(), GetParam().message.isEmpty());
}

// The size rows sit on both sides of the limits: 512, the default, and 640 load, while 511 and 641
// do not. The digest rows separate form from content: 63 characters break the contract, whereas 64
// in upper case pass it and fail only at the comparison, so the hash has to be lower case. Names
// with a folder, a backslash, a parent step or an absolute path are refused as contract errors,
// not as missing files.
const ManifestCase kManifestCases[] = {
    {"valid", nullptr, QString()},
    {"input 640", [](QJsonObject& m) { setInput(m, "shape", QJsonArray{1, 3, 640, 640}); }, QString()},
    {"input 511", [](QJsonObject& m) { setInput(m, "shape", QJsonArray{1, 3, 511, 511}); }, kContract},
    {"input 641", [](QJsonObject& m) { setInput(m, "shape", QJsonArray{1, 3, 641, 641}); }, kContract},
    {"input not square", [](QJsonObject& m) { setInput(m, "shape", QJsonArray{1, 3, 600, 640}); }, kContract},
    {"input fractional", [](QJsonObject& m) { setInput(m, "shape", QJsonArray{1, 3, 512.5, 512.5}); }, kContract},
    {"wrong model id", [](QJsonObject& m) { m.insert("model_id", "page-instance-v2"); }, kContract},
    {"empty version", [](QJsonObject& m) { m.insert("model_version", ""); }, kContract},
    {"short digest", [](QJsonObject& m) { m.insert("sha256", m.value("sha256").toString().left(63)); }, kContract},
    {"RGB order", [](QJsonObject& m) { setInput(m, "color_order", "RGB"); }, kContract},
    {"two means", [](QJsonObject& m) { setNormalization(m, "mean", QJsonArray{0, 0}); }, kContract},
    {"zero std", [](QJsonObject& m) { setNormalization(m, "std", QJsonArray{255, 0, 255}); }, kContract},
    {"negative std", [](QJsonObject& m) { setNormalization(m, "std", QJsonArray{255, -1, 255}); }, kContract},
    {"text std", [](QJsonObject& m) { setNormalization(m, "std", QJsonArray{255, "wide", 255}); }, kContract},
    {"thresholds in a folder", [](QJsonObject& m) { m.insert("thresholds", "sub/calibration.json"); }, kContract},
    {"thresholds with backslash", [](QJsonObject& m) { m.insert("thresholds", "sub\\calibration.json"); }, kContract},
    {"thresholds absent", [](QJsonObject& m) { m.remove("thresholds"); }, QString()},
    {"network outside the package", [](QJsonObject& m) { m.insert("model_file", "../page_instance.onnx"); }, kContract},
    {"network by absolute path", [](QJsonObject& m) { m.insert("model_file", "/etc/passwd"); }, kContract},
    {"outputs without labels",
     [](QJsonObject& m) { m.insert("outputs", QJsonArray{QJsonObject{{"name", "dets"}}, QJsonObject{{"name", "masks"}}}); },
     kPackageParts},
    {"upper-case digest", [](QJsonObject& m) { m.insert("sha256", m.value("sha256").toString().toUpper()); }, kDigest},
};

INSTANTIATE_TEST_SUITE_P(Cases, PageInstanceManifest, ::testing::ValuesIn(kManifestCases),
                         [](const ::testing::TestParamInfo<ManifestCase>& info) {
                             // GoogleTest allows only letters, digits and underscores here, so
                             // "input 640" becomes "input_640". Row names must still differ after
                             // the replacement, as duplicate names are refused. The cast is needed
                             // because isalnum is undefined for negative char values.
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

TEST(PageInstanceModel, MissingManifestNamesTheVariant)
{
    QTemporaryDir root;
    PackageOptions options;
    options.onlyManifest = QStringLiteral("model_manifest.json");
    writePageInstancePackage(root.path(), options);
    // The directory holds only the quality manifest, so asking for the performance variant has to
    // fail rather than fall back to the one that exists.
    const PageInstanceModel performance(root.path(), true);
    EXPECT_EQ(performance.status, PageInstanceStatus::ModelMissing);
    EXPECT_EQ(performance.loadError, QStringLiteral("性能优先页面实例分割模型包不存在: %1")
                                         .arg(packageFile(root.path(), "model_manifest_performance.json")));
    QTemporaryDir empty;
    EXPECT_TRUE(PageInstanceModel(empty.path(), false).loadError.startsWith(QStringLiteral("质量优先页面实例分割模型包不存在: ")));
}

TEST(PageInstanceModel, FilesOfThePackage)
{
    QTemporaryDir root;
    writePageInstancePackage(root.path());
    const PageInstanceModel good(root.path(), false);
    // The untouched package is the baseline: if it did not load, the breakages below would prove
    // nothing.
    ASSERT_TRUE(good.isUsable()) << good.loadError.toStdString();
    EXPECT_EQ(good.inputSize, 512);
    EXPECT_EQ(good.inputName, QStringLiteral("image"));
    EXPECT_EQ(good.std[1], 255.0f);
    EXPECT_EQ(good.duplicateMaskIou, 0.85f);

    // Broken files, one at a time, each on a fresh copy of the package.
    struct Breakage {
        const char* name;
        std::function<void(const QString&)> breakIt;
        // Empty stands for a JSON parse error, checked by its prefix only; a %1 is replaced by the
        // path of calibration.json; other texts have to match whole.
        QString message;
    };
    // LICENSES is replaced by a plain file of the same name, so the loader must ask for a
    // directory and not just for existence. The removed calibration.json is an error although the
    // manifest table accepts an absent thresholds key: a file that is named has to be readable.
    const Breakage breakages[] = {
        {"manifest not JSON",
         [](const QString& r) {
             QFile f(packageFile(r, "model_manifest.json"));
             f.open(QIODevice::WriteOnly | QIODevice::Truncate);
             f.write("{ not json");
         },
         QString()},
        {"labels missing", [](const QString& r) { QFile::remove(packageFile(r, "labels.json")); }, kPackageParts},
        {"licences a file",
         [](const QString& r) {
             QDir(packageFile(r, "LICENSES")).removeRecursively();
             QFile f(packageFile(r, "LICENSES"));
             f.open(QIODevice::WriteOnly);
         },
         kPackageParts},
        {"network missing", [](const QString& r) { QFile::remove(packageFile(r, "page_instance.onnx")); }, kDigest},
        {"thresholds unreadable", [](const QString& r) { QFile::remove(packageFile(r, "calibration.json")); },
         QStringLiteral("无法读取 %1")},
    };
    for (const Breakage& b : breakages) {
        QTemporaryDir copy;
        writePageInstancePackage(copy.path());
        b.breakIt(copy.path());
        const PageInstanceModel model(copy.path(), false);
        EXPECT_EQ(model.status, PageInstanceStatus::ModelInvalid) << b.name;
        if (b.message.isEmpty()) {
            EXPECT_TRUE(model.loadError.startsWith(QStringLiteral("JSON 无效: "))) << b.name;
        } else if (b.message.contains(QStringLiteral("%1"))) {
            EXPECT_EQ(model.loadError, b.message.arg(packageFile(copy.path(), "calibration.json"))) << b.name;
        } else {
            EXPECT_EQ(model.loadError, b.message) << b.name;
        }
        // Once the manifest was read, its identity stays with the failure.
        EXPECT_EQ(model.modelVersion.isEmpty(), b.message.isEmpty()) << b.name;
    }
}

TEST(PageInstanceModel, ThresholdsDefaultPerKeyAndEngineErrorsAreReported)
{
    QTemporaryDir root;
    PackageOptions options;
    // The text in mask_threshold is no number, so that key takes its default of 0.5, just as the
    // keys left out take theirs; the valid 0.7 beside it is kept.
    options.thresholds = QJsonObject{{QStringLiteral("score_threshold"), 0.7}, {QStringLiteral("mask_threshold"), "high"}};
    writePageInstancePackage(root.path(), options);
    const PageInstanceModel model(root.path(), false);
    EXPECT_FLOAT_EQ(model.scoreThreshold, 0.7f);
    EXPECT_FLOAT_EQ(model.maskThreshold, 0.5f);
    EXPECT_FLOAT_EQ(model.minimumPageAreaRatio, 0.025f);
    EXPECT_FLOAT_EQ(model.maximumHoleAreaRatio, 0.0025f);
    EXPECT_FLOAT_EQ(model.maximumLocalNotchRatio, 0.018f);

    // A network file that is no network, with a matching digest.
    QTemporaryDir broken;
    PackageOptions garbage;
    // The edit overwrites the network and records the hash of the new bytes, so the digest check
    // passes and the failure has to come from the engine. This relies on the edit running after
    // the package writer has put its own network in place.
    garbage.editManifest = [&broken](QJsonObject& m) {
        const QString network = packageFile(broken.path(), "page_instance.onnx");
        QFile f(network);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write("not an onnx model");
        // Closing flushes QFile's buffer; hashing earlier could read an incomplete file.
        f.close();
        m.insert("sha256", sha256Of(network));
    };
    writePageInstancePackage(broken.path(), garbage);
    const PageInstanceModel failed(broken.path(), false);
    EXPECT_EQ(failed.status, PageInstanceStatus::ModelInvalid);
    EXPECT_FALSE(failed.loadError.isEmpty());
    EXPECT_FALSE(failed.engine);
}

// Fraction of pixels where the mask and the filled polygon agree.
double maskAgreement(const QImage& mask, const Corners& sheet)
{
    // Background counts as agreement too, which lifts the score: on a 1600 x 1200 photo a 560 x
    // 800 sheet fills about 23 % of the pixels, so even an all-zero mask would reach about 0.77.
    // The limit of 0.99 used below leaves room for 19200 differing pixels along the edges.
    cv::Mat truth(mask.height(), mask.width(), CV_8UC1, cv::Scalar(0));
    std::vector<cv::Point> polygon;
    for (const QPointF& c : sheet) {
        polygon.emplace_back(int(std::lround(c.x())), int(std::lround(c.y())));
    }
    cv::fillPoly(truth, std::vector<std::vector<cv::Point>>{polygon}, cv::Scalar(255));
    double same = 0;
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            same += (mask.constScanLine(y)[x] != 0) == (truth.at<uchar>(y, x) != 0) ? 1 : 0;
        }
    }
    return same / (double(mask.width()) * mask.height());
}

class SegmenterFixture : public ::testing::Test {
protected:
    // Writes a fresh package around the given network, which replaces any network set in base, and
    // opens its quality variant. Segmenters from separate calls share no files.
    std::shared_ptr<IPageInstanceSegmenter> segmenterFor(const QString& network, const PackageOptions& base = {})
    {
        m_roots.push_back(std::make_unique<QTemporaryDir>());
        PackageOptions options = base;
        options.network = network;
        writePageInstancePackage(m_roots.back()->path(), options);
        return createPageInstanceSegmenter(m_roots.back()->path(), false);
    }

    // QTemporaryDir deletes its directory when destroyed, so the fixture holds each root until the
    // test ends; a local one would be gone before the returned segmenter is used.
    std::vector<std::unique_ptr<QTemporaryDir>> m_roots;
};

TEST_F(SegmenterFixture, TwoSheetsSideBySideComeBackLeftFirst)
{
    const Corners left = rotatedRect(420, 560, 560, 800, -2.0);
    const Corners right = rotatedRect(1180, 600, 560, 800, 3.0);
    const QImage photo = makeSheetsPhoto({left, right});
    const PageInstanceResult result = segmenterFor("threshold_halves.onnx")->segment(photo, nullptr);
    ASSERT_EQ(result.status, PageInstanceStatus::Ok) << result.message.toStdString();
    EXPECT_EQ(result.modelId, QStringLiteral("page-instance-v1"));
    EXPECT_EQ(result.modelVersion, QStringLiteral("2024.06-test"));
    EXPECT_TRUE(result.message.isEmpty());
    ASSERT_EQ(result.pages.size(), 2);
    const PageInstance& first = result.pages[0];
    EXPECT_LT(first.box.center().x(), result.pages[1].box.center().x());
    // The mask has the size of the photo, not of the 512 x 512 network input, so the agreement
    // below also tests the way back through the scaling.
    EXPECT_EQ(first.mask.size(), photo.size());
    EXPECT_EQ(first.mask.format(), QImage::Format_Grayscale8);
    EXPECT_GT(maskAgreement(first.mask, left), 0.99);
    EXPECT_GT(maskAgreement(result.pages[1].mask, right), 0.99);
    EXPECT_FLOAT_EQ(first.score, 0.9f);
    EXPECT_GE(first.contour.size(), 4);
    EXPECT_TRUE(QRectF(photo.rect()).contains(first.box));
    // One input pixel covers 1600 / 512 = 3.125 photo pixels, so the edge may be off by just under
    // two of them.
    EXPECT_LT(std::abs(first.box.left() - QPolygonF(QList<QPointF>(left.begin(), left.end())).boundingRect().left()), 6.0);
}

TEST_F(SegmenterFixture, RefusesNullImagesMissingModelsAndCancelledRuns)
{
    const auto segmenter = segmenterFor("threshold_halves.onnx");
    const PageInstanceResult null = segmenter->segment(QImage(), nullptr);
    EXPECT_EQ(null.status, PageInstanceStatus::Failed);
    EXPECT_EQ(null.message, QStringLiteral("输入图片为空"));

    // The flag is set before the run starts. Cancelling is not an error, hence no message, and no
    // time is counted.
    const std::atomic<bool> cancel{true};
    const PageInstanceResult cancelled = segmenter->segment(makeSheetsPhoto({}), &cancel);
    EXPECT_EQ(cancelled.status, PageInstanceStatus::Cancelled);
    EXPECT_TRUE(cancelled.message.isEmpty());
    EXPECT_EQ(cancelled.elapsedMs, 0);

    QTemporaryDir empty;
    const PageInstanceResult missing = createPageInstanceSegmenter(empty.path(), false)->segment(makeSheetsPhoto({}), nullptr);
    EXPECT_EQ(missing.status, PageInstanceStatus::ModelMissing);
    EXPECT_TRUE(missing.message.startsWith(QStringLiteral("质量优先页面实例分割模型包不存在")));

    // The same segmenter still works after the refused and the cancelled call. A photo without
    // sheets is a normal outcome with its own status, not a failure.
    const PageInstanceResult nothing = segmenter->segment(makeSheetsPhoto({}), nullptr);
    EXPECT_EQ(nothing.status, PageInstanceStatus::NoPage);
    EXPECT_TRUE(nothing.message.isEmpty());
    EXPECT_TRUE(nothing.pages.isEmpty());

    // A very wide strip still gets one row of input.
    QImage strip(20000, 10, QImage::Format_RGB888);
    // Scaled to 512 columns, the 10 rows come to 10 x 512 / 20000 = 0.256, which would round to an
    // image without rows. The fill is needed because a new QImage has undefined pixels.
    strip.fill(Qt::black);
    EXPECT_EQ(segmenter->segment(strip, nullptr).status, PageInstanceStatus::NoPage);
}

// A one-bit strip 100 million pixels wide is a valid image, but Qt cannot
// make the 24-bit copy the scaling starts from.
TEST_F(SegmenterFixture, InputThatCannotBeScaledIsNotCalledEmpty)
{
    // At one bit per pixel the row takes 12.5 MB. At 24 bits it is 2.4 billion bits long, past the
    // largest 32-bit int, so the conversion yields a null image however much memory is free. That
    // null must be told apart from a null input, which has a different message.
    QImage strip(100'000'000, 1, QImage::Format_Mono);
    ASSERT_FALSE(strip.isNull());
    strip.fill(0);
    const PageInstanceResult result = segmenterFor("threshold_halves.onnx")->segment(strip, nullptr);
    EXPECT_EQ(result.status, PageInstanceStatus::Failed);
    EXPECT_EQ(result.message, QStringLiteral("内存不足，无法缩放输入图片"));
    EXPECT_TRUE(result.pages.isEmpty());
    EXPECT_EQ(result.modelId, QStringLiteral("page-instance-v1"));
}

TEST_F(SegmenterFixture, DecodingCleansMasksAndDropsWhatTheRulesRefuse)
{
    // The scene has exactly the network's input size, so nothing is scaled and the coordinates in
    // the checks below are those of the network's masks.
    const QImage square = makeFlatScene(QSize(512, 512), {});
    {
        const PageInstanceResult twice = segmenterFor("duplicate_pages.onnx")->segment(square, nullptr);
        ASSERT_EQ(twice.status, PageInstanceStatus::Ok);
        EXPECT_EQ(twice.pages.size(), 1);
    }
    {
        // Only the larger blob survives, and the pinhole is filled.
        const PageInstanceResult blobs = segmenterFor("two_blobs.onnx")->segment(square, nullptr);
        ASSERT_EQ(blobs.pages.size(), 1);
        const QImage& mask = blobs.pages[0].mask;
        EXPECT_EQ(mask.pixelIndex(20, 20), 0);
        EXPECT_EQ(qGray(mask.pixel(201, 201)), 255);
        EXPECT_EQ(qGray(mask.pixel(250, 250)), 255);
    }
    {
        // Labels 0.5 and -0.5 are no pages; 0.4 is one, with a score exactly
        // at the threshold.
        const PageInstanceResult labels = segmenterFor("label_rounding.onnx")->segment(square, nullptr);
        // The result fits rounding halves away from zero with 0 as the page label: 0.5 becomes 1,
        // -0.5 becomes -1 and 0.4 becomes 0. Rounding halves to even would turn all three into 0.
        // The left edge at 420 tells which candidate survived, and its score of 0.5 shows that the
        // threshold is inclusive.
        ASSERT_EQ(labels.pages.size(), 1);
        EXPECT_NEAR(labels.pages[0].box.left(), 420.0, 1e-9);
        EXPECT_FLOAT_EQ(labels.pages[0].score, 0.5f);
    }
    EXPECT_EQ(segmenterFor("fewer_masks.onnx")->segment(square, nullptr).pages.size(), 1);
}

// Sets a single key and leaves the others as PackageOptions has them, so a test moves one limit at
// a time.
PackageOptions withThreshold(const char* key, double value)
{
    PackageOptions options;
    options.thresholds.insert(QLatin1String(key), value);
    return options;
}

// On a 512 x 512 input the notch ratio sets the closing: 0.01 gives none,
// the default 0.018 a 3 x 3 element that closes a 1-pixel slit, 0.08 the
// largest, 9 x 9, which closes a 7-pixel slit too.
TEST_F(SegmenterFixture, NotchClosingFollowsTheRatio)
{
    const QImage square = makeFlatScene(QSize(512, 512), {});
    struct Case {
        double ratio;
        bool narrowClosed;
        bool wideClosed;
    };
    // An n x n closing fills slits up to n - 1 pixels wide: 3 x 3 takes the 1-pixel slit but
    // leaves the 7-pixel one, and 9 x 9 takes both.
    for (const Case c : {Case{0.01, false, false}, Case{0.018, true, false}, Case{0.08, true, true}}) {
        SCOPED_TRACE(c.ratio);
        const PageInstanceResult result =
            segmenterFor("notches.onnx", withThreshold("maximum_local_notch_ratio", c.ratio))->segment(square, nullptr);
        ASSERT_EQ(result.pages.size(), 1);
        const QImage& mask = result.pages[0].mask;
        // Column 200 lies in the narrow slit and 303 in the wide one. Columns 250 and 50 are
        // controls, page and background, that must not change with the ratio; a mask filled all
        // over would fail at 50.
        EXPECT_EQ(qGray(mask.pixel(200, 150)), c.narrowClosed ? 255 : 0);
        EXPECT_EQ(qGray(mask.pixel(303, 150)), c.wideClosed ? 255 : 0);
        EXPECT_EQ(qGray(mask.pixel(250, 150)), 255);
        EXPECT_EQ(qGray(mask.pixel(50, 150)), 0);
    }
}

TEST_F(SegmenterFixture, PageAreaFloorAndDuplicateLimitAreInclusive)
{
    const QImage square = makeFlatScene(QSize(512, 512), {});
    {
        // 1/16 of 512 x 512 is exactly the 128 x 128 page; 128 x 127 is short.
        const PageInstanceResult floor =
            segmenterFor("area_floor.onnx", withThreshold("minimum_page_area_ratio", 0.0625))->segment(square, nullptr);
        // The floor is 0.0625 x 262144 = 16384 pixels, and the smaller page has 16256. Both 0.0625
        // and the 0.75 used below are exact in binary, so rounding cannot blur the test for
        // equality.
        ASSERT_EQ(floor.pages.size(), 1);
        EXPECT_EQ(floor.pages[0].box.left(), 50.0);
        // The default ratio of 0.025 puts the floor at about 6554 pixels, so both pages pass.
        EXPECT_EQ(segmenterFor("area_floor.onnx")->segment(square, nullptr).pages.size(), 2);
    }
    // Box heights identify the masks: 99, 74 and 73 fit masks of 100, 75 and 74 rows, the height
    // being last row minus first. Sorting keeps the comparison independent of page order.
    const auto heights = [](const PageInstanceResult& result) {
        QList<double> list;
        for (const PageInstance& page : result.pages) {
            list << page.box.height();
        }
        std::sort(list.begin(), list.end());
        return list;
    };
    {
        // The 75 % mask overlaps the page with an IoU of exactly 0.75 and is
        // dropped as its duplicate; the 74 % one stays.
        const PageInstanceResult limit =
            segmenterFor("nested_pages.onnx", withThreshold("duplicate_mask_iou", 0.75))->segment(square, nullptr);
        // Candidates are held against kept masks only. The 75 % mask reaches the limit with 75 /
        // 100 and goes; the 74 % one then meets just the page, at 0.74, and stays although it
        // nearly equals the dropped mask.
        EXPECT_EQ(heights(limit), (QList<double>{73.0, 99.0}));
        // With the default 0.85 both smaller masks differ enough from the
        // page, but the 74 % one repeats the 75 % one.
        EXPECT_EQ(heights(segmenterFor("nested_pages.onnx")->segment(square, nullptr)), (QList<double>{74.0, 99.0}));
    }
}

TEST_F(SegmenterFixture, InvalidOutputsFailTheRun)
{
    struct Case {
        const char* network;
        QString message;
    };
    // Each kind of bad output has its own text, and one is enough to fail the whole run: no
    // partial page list comes back.
    const Case cases[] = {
        {"nan_output.onnx", QStringLiteral("模型输出缺失或包含 NaN/Inf")},
        {"wrong_shape.onnx", QStringLiteral("模型输出 shape 与 manifest 契约不一致")},
        {"empty_batch.onnx", QStringLiteral("模型输出数据长度无效")},
        {"collapsed_box.onnx", QStringLiteral("模型输出包含无效或越界页面框")},
    };
    const QImage small = makeFlatScene(QSize(512, 256), {});
    for (const Case& c : cases) {
        const PageInstanceResult result = segmenterFor(c.network)->segment(small, nullptr);
        EXPECT_EQ(result.status, PageInstanceStatus::Failed) << c.network;
        EXPECT_EQ(result.message, c.message) << c.network;
        EXPECT_TRUE(result.pages.isEmpty());
    }
    // A manifest input size the network does not accept fails in the engine.
    PackageOptions larger;
    // The contract accepts 640, as the manifest table shows, so the model loads and the mismatch
    // appears only when the network runs. The status is therefore Failed, not ModelInvalid, and
    // the engine's text is checked only for being there.
    larger.editManifest = [](QJsonObject& m) { setInput(m, "shape", QJsonArray{1, 3, 640, 640}); };
    const PageInstanceResult engine = segmenterFor("threshold_halves.onnx", larger)->segment(small, nullptr);
    EXPECT_EQ(engine.status, PageInstanceStatus::Failed);
    EXPECT_FALSE(engine.message.isEmpty());
}

TEST_F(SegmenterFixture, TimingLineWhenAsked)
{
    const auto segmenter = segmenterFor("threshold_halves.onnx");
    // Set after the segmenter was created, so the variable has to be read during the run and not
    // at construction.
    qputenv("QUILLO_VISION_PERF_LOG", "1");
    LogCapture log;
    segmenter->segment(makeSheetsPhoto({rotatedRect(420, 560, 560, 800, 0.0)}), nullptr);
    // Unset before the assertions, because a failing ASSERT returns at once and would leave the
    // variable set for later tests.
    qunsetenv("QUILLO_VISION_PERF_LOG");
    const QStringList lines = log.lines().filter(QStringLiteral("[vision][page-instance] model=2024.06-test input=512 source=1600x1200 pre="));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("pages=1")));
}

TEST_F(SegmenterFixture, SegmentsFromSeveralThreadsAtOnce)
{
    const auto segmenter = segmenterFor("threshold_halves.onnx");
    const QImage photo = makeSheetsPhoto({rotatedRect(420, 560, 560, 800, -2.0), rotatedRect(1180, 600, 560, 800, 3.0)});
    // The vector has its final size before the threads start, and each thread writes only its own
    // element, so no lock is needed. A count left at -1 would show a thread that stored nothing.
    std::vector<int> counts(4, -1);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < counts.size(); ++i) {
        // The index is captured by value because the loop changes it while threads are already
        // running.
        threads.emplace_back([&, i] { counts[i] = int(segmenter->segment(photo, nullptr).pages.size()); });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(counts, std::vector<int>(4, 2));
}

TEST(PageInstanceFactories, EagerLogsAnUnusableModelOnce)
{
    QTemporaryDir empty;
    LogCapture log;
    // The capture has to exist before this call, since the eager factory loads and logs while
    // creating. It returns a segmenter even without a model; the error then comes back with each
    // run.
    const auto segmenter = createPageInstanceSegmenter(empty.path(), true);
    ASSERT_TRUE(segmenter);
    const QString expected = QStringLiteral("[vision][page-instance] 性能优先模型不可用，不执行自动回退: 性能优先页面实例分割模型包不存在: %1")
                                 .arg(packageFile(empty.path(), "model_manifest_performance.json"));
    EXPECT_EQ(log.count(expected), 1);
    EXPECT_EQ(segmenter->segment(makeSheetsPhoto({}), nullptr).status, PageInstanceStatus::ModelMissing);
    EXPECT_FALSE(segmenter->isLoaded());
    segmenter->releaseResources();
    EXPECT_EQ(log.count(QStringLiteral("模型不可用")), 1);

    // The setting's default prefers the performance variant.
    QTemporaryDir root;
    PackageOptions performanceOnly;
    performanceOnly.onlyManifest = QStringLiteral("model_manifest_performance.json");
    writePageInstancePackage(root.path(), performanceOnly);
    // Only the performance manifest exists, so NoPage proves that this variant was loaded; the
    // quality one would give ModelMissing.
    EXPECT_EQ(createPageInstanceSegmenter(root.path())->segment(makeSheetsPhoto({}), nullptr).status, PageInstanceStatus::NoPage);
}

TEST(PageInstanceFactories, LazySegmenterLoadsOnUseAndReleases)
{
    QTemporaryDir root;
    LogCapture log;
    const auto lazy = createLazyPageInstanceSegmenter(root.path(), false);
    EXPECT_FALSE(lazy->isLoaded());
    EXPECT_EQ(lazy->segment(makeSheetsPhoto({}), nullptr).status, PageInstanceStatus::ModelMissing);
    // Loaded means that a load was attempted, not that it succeeded: the directory is still empty
    // here.
    EXPECT_TRUE(lazy->isLoaded());
    EXPECT_FALSE(log.contains(QStringLiteral("模型不可用")));

    // A package repaired on disk is picked up after a release.
    writePageInstancePackage(root.path());
    // The failed load is remembered, so the new files are ignored until releaseResources drops it.
    // Releasing twice in a row is allowed.
    EXPECT_EQ(lazy->segment(makeSheetsPhoto({}), nullptr).status, PageInstanceStatus::ModelMissing);
    lazy->releaseResources();
    lazy->releaseResources();
    EXPECT_FALSE(lazy->isLoaded());
    EXPECT_EQ(lazy->segment(makeSheetsPhoto({}), nullptr).status, PageInstanceStatus::NoPage);
    EXPECT_TRUE(lazy->isLoaded());
}

TEST(PageInstanceOrder, SortsByBoxCentre)
{
    QList<PageInstance> pages;
    // The centres are 550, 70 and 350. With equal widths, sorting by left edge would give the same
    // order.
    for (const double x : {500.0, 20.0, 300.0}) {
        PageInstance page;
        page.box = QRectF(x, 0, 100, 100);
        pages << page;
    }
    orderPageInstancesLeftToRight(pages);
    EXPECT_EQ(pages[0].box.x(), 20.0);
    EXPECT_EQ(pages[1].box.x(), 300.0);
    EXPECT_EQ(pages[2].box.x(), 500.0);
}

} // namespace
