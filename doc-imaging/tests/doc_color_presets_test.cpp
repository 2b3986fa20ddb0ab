/*
 * Checks how colour presets are loaded from the embedded JSON resource and read through typed
 * accessors. docColorPresets hands out the loaded object, presetValue walks a dotted key through
 * it, and the accessors turn the value found into a colour, a range or a number, with a built-in
 * default where it is absent or of the wrong kind. The tests cover the shipped values, the stored
 * form of the resource, a first use from several threads at once, and damaged input built with
 * parse.
 */
#include "doc-imaging/tools/doc_color_presets.h"

#include "doc-imaging/tests/fresh_process.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QResource>

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <thread>
#include <vector>

using namespace doc::imaging;

namespace {

QJsonObject parse(const char* json)
{
    // object() gives an empty object for invalid JSON and for a top-level array, so such input
    // reaches the accessors as presets without members.
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

void expectRgb(const QColor& color, int r, int g, int b)
{
    // A failed ASSERT leaves only this helper, not the calling test, but it spares the channel
    // checks on an invalid colour.
    ASSERT_TRUE(color.isValid());
    EXPECT_EQ(color.red(), r);
    EXPECT_EQ(color.green(), g);
    EXPECT_EQ(color.blue(), b);
}

void expectRange(const ColorAdjustRange& range, int min, int max, int defaultValue)
{
    EXPECT_EQ(range.min, min);
    EXPECT_EQ(range.max, max);
    EXPECT_EQ(range.defaultValue, defaultValue);
}

TEST(DocColorPresets, ShippedResourceValues)
{
    const QJsonObject& presets = docColorPresets();
    ASSERT_FALSE(presets.isEmpty());
    // The shipped red and green differ from the built-in defaults (200, 22, 29) and (17, 122, 61),
    // so these two lines prove that the resource was read. The seal red and the ranges equal their
    // defaults and could not show it.
    expectRgb(redHeadTargetColor(presets), 204, 51, 51);
    expectRgb(greenHeadTargetColor(presets), 51, 153, 51);
    expectRgb(sealRedTargetColor(presets), 183, 24, 30);
    expectRange(contrastPreset(presets), -100, 100, 0);
    expectRange(sharpnessPreset(presets), -100, 100, 0);
    expectRange(textWeightPreset(presets), -100, 100, 0);
    EXPECT_DOUBLE_EQ(colorReplaceDeltaEDefault(presets), 12.0);
    // Red hues lie on both sides of 0 on the hue circle, which a single range from low to high
    // cannot cover.
    EXPECT_EQ(presetValue(presets, QStringLiteral("redHead.hsvRanges")).toArray().size(), 2);
    EXPECT_EQ(presetValue(presets, QStringLiteral("autoOrient.strategies")).toArray().first().toString(),
              QStringLiteral("model"));
}

TEST(DocColorPresets, ResourceIsStoredUncompressedWithItsObjectsInOrder)
{
    // The result is dropped: the call is made for its effect, ahead of the first look at the
    // resource.
    docColorPresets();
    const QResource resource(QStringLiteral(":/presets/doc_color.json"));
    ASSERT_TRUE(resource.isValid());
    EXPECT_EQ(resource.compressionAlgorithm(), QResource::NoCompression);

    QFile file(QStringLiteral(":/presets/doc_color.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The order is checked on the raw text because QJsonObject sorts its keys and would hide how
    // the file lists them.
    const QByteArray text = file.readAll();
    // Starting at -1 lets a key at offset 0 pass, while a missing key, for which indexOf gives -1,
    // fails.
    qsizetype previous = -1;
    for (const char* key : {"\"_comment\"", "\"redHead\"", "\"greenHead\"", "\"sealRed\"", "\"colorAdjust\"",
                            "\"rotateCustom\"", "\"autoOrient\"", "\"sizeLimits\"", "\"selection\"", "\"colorReplace\""}) {
        const qsizetype at = text.indexOf(key);
        EXPECT_GT(at, previous) << key;
        previous = at;
    }
}

TEST(DocColorPresets, EveryThreadOfTheFirstUseSeesTheLoadedPresets)
{
    // A first use happens once per process, and other tests here may already have loaded the
    // presets, so the race is run in a process of its own.
    doc::imaging::testing::expectTrueInFreshProcess([] {
        constexpr int kThreads = 8;
        std::latch start(kThreads);
        // Sized before the threads start: each one writes its own element, so no lock is needed
        // and nothing is reallocated under them.
        std::vector<QJsonObject> seen(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                // Holds every thread until all eight have arrived, so that their first calls
                // overlap as far as possible.
                start.arrive_and_wait();
                seen[size_t(i)] = docColorPresets();
            });
        }
        for (std::thread& t : threads) {
            // All writes to seen are finished once the joins return; only then may it be read.
            t.join();
        }
        QFile file(QStringLiteral(":/presets/doc_color.json"));
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        const QJsonObject shipped = QJsonDocument::fromJson(file.readAll()).object();
        // Without the test for emptiness, a failed load and an unreadable resource would both give
        // empty objects and compare equal.
        return !shipped.isEmpty()
            && std::all_of(seen.begin(), seen.end(), [&](const QJsonObject& s) { return s == shipped; });
    });
}

TEST(DocColorPresets, DottedKeys)
{
    const QJsonObject presets = parse(R"({"a": {"b": {"c": 5}}, "s": "text"})");
    EXPECT_EQ(presetValue(presets, QStringLiteral("a.b.c")).toInt(), 5);
    // Empty steps are skipped, so stray dots at the start, middle or end leave a, b, c.
    EXPECT_EQ(presetValue(presets, QStringLiteral("..a..b.c.")).toInt(), 5);
    EXPECT_TRUE(presetValue(presets, QStringLiteral("a.missing")).isUndefined());
    // A step below a string is not a member lookup: null, not undefined.
    EXPECT_TRUE(presetValue(presets, QStringLiteral("s.deeper")).isNull());
    // A key without any steps names the root object itself.
    EXPECT_EQ(presetValue(presets, QStringLiteral("")).toObject(), presets);
    EXPECT_EQ(presetValue(presets, QStringLiteral("...")).toObject(), presets);
}

TEST(DocColorPresets, EveryAccessorFallsBackToItsDefault)
{
    struct Case {
        const char* json;
        const char* why;
    };
    const Case broken[] = {
        {"", "empty document"},
        {"[1, 2]", "top-level array"},
        {"{not json", "invalid JSON"},
        {R"({"redHead": "red", "greenHead": 3, "colorAdjust": [], "colorReplace": {"deltaEDefault": "12"}})",
         "members of the wrong type"},
    };
    for (const Case& c : broken) {
        SCOPED_TRACE(c.why);
        const QJsonObject presets = parse(c.json);
        // Each broken document must give the same defaults as an absent one; a member of the wrong
        // type is not converted, so the string "12" is no number.
        expectRgb(redHeadTargetColor(presets), 200, 22, 29);
        expectRgb(greenHeadTargetColor(presets), 17, 122, 61);
        expectRgb(sealRedTargetColor(presets), 183, 24, 30);
        expectRange(contrastPreset(presets), -100, 100, 0);
        expectRange(textWeightPreset(presets), -100, 100, 0);
        EXPECT_DOUBLE_EQ(colorReplaceDeltaEDefault(presets), 12.0);
    }
}

TEST(DocColorPresets, ValuesOfTheWrongKind)
{
    const QJsonObject presets = parse(R"({
        "redHead": {"targetHex": 255},
        "greenHead": {"targetHex": "not a colour"},
        "sealRed": {"targetHex": {"deeper": "#000000"}},
        "colorAdjust": {"contrast": {"min": 1.5, "default": 7},
                        "sharpness": {"min": "10", "max": -5, "default": 300}},
        "colorReplace": {"deltaEDefault": 20.5}
    })");
    expectRgb(redHeadTargetColor(presets), 200, 22, 29);
    // A string that names no colour is handed on as an invalid colour.
    EXPECT_FALSE(greenHeadTargetColor(presets).isValid());
    expectRgb(sealRedTargetColor(presets), 183, 24, 30);
    // 1.5 is not a whole number, so min falls back to -100; max is absent and becomes 100; the 7
    // is kept. Each field falls back on its own.
    expectRange(contrastPreset(presets), -100, 100, 7);
    // Taken as they are: no check that min < max or that the default fits.
    expectRange(sharpnessPreset(presets), -100, -5, 300);
    EXPECT_DOUBLE_EQ(colorReplaceDeltaEDefault(presets), 20.5);
    // An unknown adjustment name gives the full default range, not an error.
    expectRange(colorAdjustRangePreset(presets, QStringLiteral("nothing")), -100, 100, 0);
}

} // namespace
