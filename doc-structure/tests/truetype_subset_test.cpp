/*
 * Checks that a font cut down to a set of characters still behaves like the whole one, and that
 * damaged or foreign input yields an empty result. Both tests start from the same installed font.
 * The first cuts it, loads both versions as QRawFont and compares them character by character; the
 * second alters or truncates the bytes before passing them on.
 */
#include "doc-structure/export/truetype_subset.h"

#include <QFile>
#include <QPainterPath>
#include <QRawFont>

#include <gtest/gtest.h>

using DocEngine::subsetTrueTypeFont;

namespace {

// A file that can't be opened gives an empty array, so each test asserts on that before using the
// data.
QByteArray installedCjkFont()
{
    QFile file(QStringLiteral(QUILLO_TEST_FONTS_DIR "/NotoSansSC-Regular.ttf"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Goes through UCS-4 because 𠀀 takes two UTF-16 units but must count as one character; the set
// also drops duplicates.
std::set<char32_t> charactersOf(const QString& text)
{
    const QList<uint> codes = text.toUcs4();
    return {codes.begin(), codes.end()};
}

// Returns 0, the index of .notdef, when there is no glyph. Indexes belong to one font, so the
// caller looks a character up in each.
quint32 glyphOf(const QRawFont& font, char32_t c)
{
    const QString text = QString::fromUcs4(&c, 1);
    QList<quint32> glyphs = font.glyphIndexesForString(text);
    return glyphs.isEmpty() ? 0 : glyphs.first();
}

} // namespace

// FreeType (through Qt) reads the cut font as the whole one: the same
// outlines and advances for every character kept, nothing for the others.
TEST(TrueTypeSubset, KeepsTheCharactersGlyphsAndMetricsAndNothingElse)
{
    const QByteArray whole = installedCjkFont();
    ASSERT_FALSE(whole.isEmpty()) << "the bootstrap installs the CJK font";
    const QString kept = QStringLiteral("增值税电子普通发票（壹贰叁）𠀀 ");
    const QByteArray cut = subsetTrueTypeFont(whole, charactersOf(kept));
    ASSERT_FALSE(cut.isEmpty());
    EXPECT_LT(cut.size(), whole.size() / 100);

    // Both fonts need the same pixel size, or advances and outlines would differ by scale.
    const QRawFont full(whole, 100.0);
    const QRawFont part(cut, 100.0);
    ASSERT_TRUE(full.isValid());
    ASSERT_TRUE(part.isValid());
    EXPECT_TRUE(part.familyName() == full.familyName()) << part.familyName().toStdString();
    int compared = 0;
    for (const char32_t c : charactersOf(kept)) {
        const quint32 before = glyphOf(full, c);
        if (before == 0) {
            EXPECT_FALSE(part.supportsCharacter(c)) << uint(c);
            continue;
        }
        ASSERT_TRUE(part.supportsCharacter(c)) << uint(c);
        const quint32 after = glyphOf(part, c);
        const QList<QPointF> fullAdvance = full.advancesForGlyphIndexes({before});
        const QList<QPointF> partAdvance = part.advancesForGlyphIndexes({after});
        EXPECT_EQ(fullAdvance, partAdvance) << uint(c);
        EXPECT_EQ(full.pathForGlyph(before), part.pathForGlyph(after)) << uint(c);
        ++compared;
    }
    // Characters the whole font lacks are skipped above; of the 16 distinct ones in the string, at
    // most 6 may be.
    EXPECT_GE(compared, 10);
    for (const char32_t absent : {U'中', U'国', U'A'}) {
        EXPECT_FALSE(part.supportsCharacter(absent)) << uint(absent);
    }
}

// Outside data: what is no single TrueType font, or is cut short, gives
// nothing, never a crash.
TEST(TrueTypeSubset, RefusesWhatIsNoTrueTypeFont)
{
    const QByteArray whole = installedCjkFont();
    ASSERT_FALSE(whole.isEmpty());
    QByteArray collection = whole;
    collection.replace(0, 4, "ttcf");
    QByteArray cff = whole;
    cff.replace(0, 4, "OTTO");
    QByteArray noTables = whole.left(12);
    // Byte 4 is the high byte of the big-endian table count, which becomes at least 0xFF00 (65280)
    // with no table records after the 12-byte header.
    noTables[4] = char(0xFF);
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"empty", {}},
        {"collection", collection},
        {"CFF outlines", cff},
        {"directory only", whole.left(200)},
        {"tables past the end", noTables},
        {"half the file", whole.left(whole.size() / 2)},
        {"text", QByteArray("not a font at all, just some words")},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(subsetTrueTypeFont(c.data, charactersOf(QStringLiteral("发票"))).isEmpty()) << c.name;
    }
    // No character of the font: only .notdef remains, still a font.
    const QByteArray bare = subsetTrueTypeFont(whole, {U'A'});
    ASSERT_FALSE(bare.isEmpty());
    EXPECT_TRUE(QRawFont(bare, 12.0).isValid());
}
