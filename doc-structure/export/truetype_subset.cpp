/*
 * Cuts a TrueType font down to the glyphs that a set of characters needs and writes a complete new
 * font file. The table directory is read and checked first, then characters are mapped to glyphs
 * through the font's cmap, and the list of glyphs is extended with the parts of composite glyphs.
 * That list fixes the new glyph numbers, which the rebuilt glyf, loca, hmtx and cmap tables must
 * all agree on. Output is gathered in strings per table and joined at the end, because directory
 * offsets and checksums need the finished tables. Failed checks on the font give an empty result.
 */
#include "doc-structure/export/truetype_subset.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace DocEngine {

namespace {

// Bounds-checked big-endian reads over the font file; every read of outside
// data goes through them.
class Reader
{
public:
    // Keeps a pointer into the array without copying it, so the array must outlive the reader and
    // stay unmodified.
    explicit Reader(const QByteArray& data)
        : data_(reinterpret_cast<const uint8_t*>(data.constData()))
        , size_(std::size_t(data.size()))
    {
    }

    // Written as a subtraction so that a huge offset plus length can't wrap around and pass. With
    // size 10, offset 8 and length 3, the test is 3 <= 2 and fails.
    bool has(std::size_t offset, std::size_t length) const { return offset <= size_ && length <= size_ - offset; }

    std::optional<uint16_t> u16(std::size_t offset) const
    {
        if (!has(offset, 2)) {
            return std::nullopt;
        }
        return uint16_t(data_[offset] << 8 | data_[offset + 1]);
    }

    std::optional<uint32_t> u32(std::size_t offset) const
    {
        if (!has(offset, 4)) {
            return std::nullopt;
        }
        return uint32_t(data_[offset]) << 24 | uint32_t(data_[offset + 1]) << 16 | uint32_t(data_[offset + 2]) << 8 |
               uint32_t(data_[offset + 3]);
    }

    // Makes no bounds check itself; the range must have been established before, by has() or by a
    // successful read further along in the same record.
    const uint8_t* at(std::size_t offset) const { return data_ + offset; }

private:
    const uint8_t* data_;
    std::size_t size_;
};

// A byte range measured from the start of the font file. glyphSpan uses it for a single glyph too.
struct Table {
    std::size_t offset = 0;
    std::size_t length = 0;
};

// Appends the low 16 bits, high byte first; higher bits are dropped silently, so callers check the
// range where it matters.
void put16(std::string& out, uint32_t value)
{
    out += char(value >> 8 & 0xFF);
    out += char(value & 0xFF);
}

void put32(std::string& out, uint32_t value)
{
    put16(out, value >> 16);
    put16(out, value & 0xFFFF);
}

// Overwrites bytes already in the string and does not extend it, so offset + 2 must lie within its
// size.
void set16(std::string& out, std::size_t offset, uint32_t value)
{
    out[offset] = char(value >> 8 & 0xFF);
    out[offset + 1] = char(value & 0xFF);
}

void set32(std::string& out, std::size_t offset, uint32_t value)
{
    set16(out, offset, value >> 16);
    set16(out, offset + 2, value & 0xFFFF);
}

// The binary-search fields that follow a count of `count` entries of `unit`
// bytes (the table directory, cmap format 4): searchRange, entrySelector,
// rangeShift.
void putSearchFields(std::string& out, uint32_t count, uint32_t unit)
{
    // Finds the largest power of two not above count. For 11 entries of 16 bytes: power 8,
    // selector 3, so the fields are 128, 3 and 176 - 128 = 48. The count must be at least 1, which
    // both callers ensure.
    uint32_t power = 1;
    uint32_t selector = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++selector;
    }
    put16(out, power * unit);
    put16(out, selector);
    put16(out, count * unit - power * unit);
}

// Adds the data as big-endian 32-bit words, wrapping at 2^32. A short last word is filled with
// zeros, so the bytes 01 02 count as 0x01020000 and unpadded data gives the same sum as its padded
// copy in the file.
uint32_t checksum(const std::string& data)
{
    uint32_t sum = 0;
    for (std::size_t i = 0; i < data.size(); i += 4) {
        uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            word = word << 8 | (i + k < data.size() ? uint8_t(data[i + k]) : 0u);
        }
        sum += word;
    }
    return sum;
}

// The glyph of a character through a format 4 or 12 cmap subtable; 0 for none.
uint16_t lookupGlyph(const Reader& r, std::size_t subtable, uint16_t format, char32_t c)
{
    if (format == 12) {
        const uint32_t groups = r.u32(subtable + 12).value_or(0);
        // The group count comes from the font and may be far too large; the first group outside
        // the file ends the search with 0.
        for (uint32_t g = 0; g < groups; ++g) {
            const std::size_t at = subtable + 16 + std::size_t(g) * 12;
            const auto start = r.u32(at), end = r.u32(at + 4), glyph = r.u32(at + 8);
            if (!start || !end || !glyph) {
                return 0;
            }
            if (c >= *start && c <= *end) {
                const uint64_t id = uint64_t(*glyph) + (c - *start);
                // Format 12 holds 32-bit glyph numbers, while the rest of this code uses 16 bits,
                // so a larger number counts as no glyph rather than being cut down to a wrong one.
                return id <= 0xFFFF ? uint16_t(id) : 0;
            }
        }
        return 0;
    }
    if (c > 0xFFFF) {
        return 0;
    }
    // The header stores twice the number of segments. Four parallel arrays follow, and the extra 2
    // in the next offset skips the padding word between end codes and start codes.
    const std::size_t segments = r.u16(subtable + 6).value_or(0) / 2;
    const std::size_t ends = subtable + 14;
    const std::size_t starts = ends + segments * 2 + 2;
    const std::size_t deltas = starts + segments * 2;
    const std::size_t ranges = deltas + segments * 2;
    for (std::size_t s = 0; s < segments; ++s) {
        const auto end = r.u16(ends + s * 2), start = r.u16(starts + s * 2);
        const auto delta = r.u16(deltas + s * 2), range = r.u16(ranges + s * 2);
        if (!end || !start || !delta || !range) {
            return 0;
        }
        // Segments are sorted by end code, so the first one whose end reaches c decides. If c lies
        // below its start, c falls in a gap and has no glyph.
        if (c > *end) {
            continue;
        }
        if (c < *start) {
            return 0;
        }
        // With no range offset the glyph is c plus delta modulo 65536: c = 0x41 and delta = 0xFFC3
        // give 0x10004, which is glyph 4.
        if (*range == 0) {
            return uint16_t((c + *delta) & 0xFFFF);
        }
        // The range offset counts from the position of its own word, not from the start of the
        // table. A stored 0 means no glyph and must not have delta added.
        const auto glyph = r.u16(ranges + s * 2 + *range + 2 * (c - *start));
        return glyph && *glyph != 0 ? uint16_t((*glyph + *delta) & 0xFFFF) : 0;
    }
    return 0;
}

// The best Unicode subtable: full repertoire (format 12) before BMP (format 4).
std::optional<std::pair<std::size_t, uint16_t>> unicodeSubtable(const Reader& r, const Table& cmap)
{
    const uint16_t count = r.u16(cmap.offset + 2).value_or(0);
    std::optional<std::pair<std::size_t, uint16_t>> best;
    for (uint16_t i = 0; i < count; ++i) {
        // Subtable offsets are relative to the start of the cmap table. A record that can't be
        // read or points outside it is skipped, so the other records can still serve.
        const std::size_t record = cmap.offset + 4 + std::size_t(i) * 8;
        const auto platform = r.u16(record), encoding = r.u16(record + 2);
        const auto offset = r.u32(record + 4);
        if (!platform || !encoding || !offset || *offset >= cmap.length) {
            continue;
        }
        const bool unicode = *platform == 0 || (*platform == 3 && (*encoding == 1 || *encoding == 10));
        const std::size_t at = cmap.offset + *offset;
        const auto format = r.u16(at);
        if (!unicode || !format || (*format != 4 && *format != 12)) {
            continue;
        }
        // The first usable subtable is taken, and only a format 12 can then replace a format 4.
        // Among subtables of equal format the earlier one wins.
        if (!best || (*format == 12 && best->second == 4)) {
            best = std::make_pair(at, *format);
        }
    }
    return best;
}

// Composite glyph component flags.
constexpr uint16_t kArgsAreWords = 0x0001;
constexpr uint16_t kHaveScale = 0x0008;
constexpr uint16_t kMoreComponents = 0x0020;
constexpr uint16_t kHaveXYScale = 0x0040;
constexpr uint16_t kHaveTwoByTwo = 0x0080;

// The offsets (within the glyph) of a composite glyph's component indexes;
// empty for a simple glyph, nullopt when the glyph is malformed.
std::optional<std::vector<std::size_t>> componentOffsets(const Reader& r, std::size_t glyph, std::size_t length)
{
    std::vector<std::size_t> offsets;
    // A glyph without an outline, such as a space, has length 0 and is treated as having no
    // components.
    if (length < 10) {
        return offsets;
    }
    const int16_t contours = int16_t(r.u16(glyph).value_or(0));
    if (contours >= 0) {
        return offsets;
    }
    // Skips the 10-byte glyph header: the contour count, whose negative value marks a composite,
    // and four bounding-box values.
    std::size_t at = 10;
    for (;;) {
        const auto flags = r.u16(glyph + at);
        if (!flags || at + 4 > length) {
            return std::nullopt;
        }
        offsets.push_back(at + 2);
        // Each component has flags and a glyph index (4 bytes), two arguments of one or two bytes
        // each, and an optional transform. With flags 0x0021 at offset 10, the index is at 12 and
        // the next component at 10 + 4 + 4 = 18.
        at += 4 + ((*flags & kArgsAreWords) ? 4 : 2);
        at += (*flags & kHaveScale) ? 2 : (*flags & kHaveXYScale) ? 4 : (*flags & kHaveTwoByTwo) ? 8 : 0;
        if (!(*flags & kMoreComponents)) {
            return offsets;
        }
        if (at > length) {
            return std::nullopt;
        }
    }
}

// Six capitals from the glyph set, so the same subset gets the same tag.
std::string subsetTag(const std::vector<uint16_t>& glyphs)
{
    // An FNV-1a style hash over the original glyph numbers in list order. Its base-26 digits are
    // written lowest first, so a hash of 27 would give "BBAAAA".
    uint32_t hash = 2166136261u;
    for (const uint16_t glyph : glyphs) {
        hash = (hash ^ glyph) * 16777619u;
    }
    std::string tag;
    for (int i = 0; i < 6; ++i) {
        tag += char('A' + hash % 26);
        hash /= 26;
    }
    return tag;
}

// The name table with every PostScript name (ID 6) tagged as a subset.
std::optional<std::string> taggedNames(const Reader& r, const Table& name, const std::string& tag)
{
    const auto count = r.u16(name.offset + 2);
    const auto storage = r.u16(name.offset + 4);
    if (!count || !storage || !r.has(name.offset + 6, std::size_t(*count) * 12)) {
        return std::nullopt;
    }
    // Records and strings are rebuilt side by side: a longer PostScript name shifts all strings
    // after it, so each length and offset is written anew.
    std::string records;
    std::string strings;
    for (uint16_t i = 0; i < *count; ++i) {
        const std::size_t record = name.offset + 6 + std::size_t(i) * 12;
        // These reads can be dereferenced without a test because has() above covered all records.
        const uint16_t platform = *r.u16(record);
        const uint16_t id = *r.u16(record + 6);
        const uint16_t length = *r.u16(record + 8);
        const uint16_t offset = *r.u16(record + 10);
        const std::size_t text = name.offset + *storage + offset;
        if (!r.has(text, length) || text + length > name.offset + name.length) {
            return std::nullopt;
        }
        std::string value(reinterpret_cast<const char*>(r.at(text)), length);
        if (id == 6) {
            std::string prefix = tag + "+";
            // These platforms store two bytes per character, so a prefix such as "ABCDEF+" grows
            // from 7 to 14 bytes. Adding it in single bytes would garble the name.
            if (platform == 0 || platform == 3) { // UTF-16BE
                std::string wide;
                for (const char c : prefix) {
                    wide += '\0';
                    wide += c;
                }
                prefix = wide;
            }
            value = prefix + value;
        }
        // String offsets in a record are 16 bits wide; a larger storage area could not be
        // addressed.
        if (strings.size() + value.size() > 0xFFFF) {
            return std::nullopt;
        }
        // The first 8 bytes (platform, encoding, language, name ID) carry over unchanged.
        records.append(reinterpret_cast<const char*>(r.at(record)), 8);
        put16(records, uint32_t(value.size()));
        put16(records, uint32_t(strings.size()));
        strings += value;
    }
    std::string out;
    put16(out, 0);
    put16(out, *count);
    put16(out, 6 + uint32_t(records.size()));
    return out + records + strings;
}

// A cmap of format 4 (the BMP, when it fits) and format 12 (everything),
// consecutive characters of consecutive glyphs in one segment.
std::string buildCmap(const std::vector<std::pair<char32_t, uint16_t>>& mapping)
{
    struct Run {
        char32_t first;
        char32_t last;
        uint16_t glyph;
    };
    std::vector<Run> runs;
    for (const auto& [c, glyph] : mapping) {
        // A run grows only while character and glyph advance together. A, B, C on glyphs 1, 2, 3
        // form one run; if D also uses glyph 3, it starts a new run.
        if (!runs.empty() && runs.back().last + 1 == c && runs.back().glyph + (c - runs.back().first) == glyph) {
            runs.back().last = c;
        } else {
            runs.push_back({c, c, glyph});
        }
    }
    std::vector<Run> bmp;
    for (const Run& run : runs) {
        // U+FFFF is left to the closing segment, so a run that reaches it is cut at 0xFFFE here.
        // Characters beyond are carried by format 12 alone.
        if (run.first < 0xFFFF) {
            bmp.push_back({run.first, std::min<char32_t>(run.last, 0xFFFE), run.glyph});
        }
    }
    bmp.push_back({0xFFFF, 0xFFFF, 0}); // the closing segment; its glyph is .notdef
    // The subtable length is a 16-bit field: 16 fixed bytes plus 8 per segment. 8189 segments take
    // 65528 bytes and fit; 8190 would need 65536, and format 4 is then left out.
    const bool withFormat4 = 16 + bmp.size() * 8 <= 0xFFFF;

    std::string format4;
    if (withFormat4) {
        const auto segments = uint32_t(bmp.size());
        put16(format4, 4);
        put16(format4, 16 + segments * 8);
        put16(format4, 0);
        put16(format4, segments * 2);
        putSearchFields(format4, segments, 2);
        for (const Run& run : bmp) {
            put16(format4, run.last);
        }
        put16(format4, 0);
        for (const Run& run : bmp) {
            put16(format4, run.first);
        }
        for (const Run& run : bmp) {
            // The delta is what must be added to the character to reach its glyph, modulo 65536.
            // Character 0x41 on glyph 1 stores 0xFFC0, and 0x41 + 0xFFC0 wraps to 1. The closing
            // segment stores 1, so 0xFFFF wraps to glyph 0.
            put16(format4, run.first == 0xFFFF ? 1 : (uint32_t(run.glyph) - run.first) & 0xFFFF);
        }
        // Zero range offsets tell readers to use the delta alone, so no glyph array follows.
        for (std::size_t i = 0; i < bmp.size(); ++i) {
            put16(format4, 0);
        }
    }
    std::string format12;
    put16(format12, 12);
    put16(format12, 0);
    put32(format12, 16 + uint32_t(runs.size()) * 12);
    put32(format12, 0);
    put32(format12, uint32_t(runs.size()));
    for (const Run& run : runs) {
        put32(format12, run.first);
        put32(format12, run.last);
        put32(format12, run.glyph);
    }

    std::string out;
    const uint32_t tables = withFormat4 ? 2 : 1;
    put16(out, 0);
    put16(out, tables);
    // Offsets count from the start of the cmap. With both subtables, format 4 begins at 4 + 2 * 8
    // = 20 and format 12 directly after it.
    const uint32_t first = 4 + tables * 8;
    if (withFormat4) {
        put16(out, 3);
        put16(out, 1);
        put32(out, first);
    }
    put16(out, 3);
    put16(out, 10);
    put32(out, first + uint32_t(format4.size()));
    return out + format4 + format12;
}

} // namespace

// Returns an empty array when a check on the font fails. Characters without a glyph are skipped
// and are no failure; an empty set still yields a font that holds .notdef and its components.
QByteArray subsetTrueTypeFont(const QByteArray& font, const std::set<char32_t>& characters)
{
    const Reader r(font);
    const auto version = r.u32(0);
    const auto tableCount = r.u16(4);
    // Only fonts with TrueType outlines pass; collections and fonts with CFF outlines start with
    // other tags.
    if (!version || !tableCount || (*version != 0x00010000u && *version != 0x74727565u /* 'true' */)) {
        return {};
    }
    std::map<std::string, Table> tables;
    for (uint16_t i = 0; i < *tableCount; ++i) {
        const std::size_t record = 12 + std::size_t(i) * 16;
        const auto offset = r.u32(record + 8), length = r.u32(record + 12);
        // Each table is checked against the file size here, so later code can read anywhere within
        // a table's length.
        if (!offset || !length || !r.has(*offset, *length)) {
            return {};
        }
        tables[std::string(reinterpret_cast<const char*>(r.at(record)), 4)] = {*offset, *length};
    }
    for (const char* needed : {"head", "hhea", "hmtx", "maxp", "loca", "glyf", "cmap"}) {
        if (!tables.count(needed)) {
            return {};
        }
    }
    const Table head = tables["head"], hhea = tables["hhea"], hmtx = tables["hmtx"], maxp = tables["maxp"];
    const Table loca = tables["loca"], glyf = tables["glyf"], cmap = tables["cmap"];
    // These minimum lengths cover the fixed-position fields read just below and patched later,
    // which is why the reads are dereferenced directly.
    if (head.length < 54 || hhea.length < 36 || maxp.length < 6) {
        return {};
    }
    const bool longOffsets = *r.u16(head.offset + 50) != 0;
    const uint16_t glyphCount = *r.u16(maxp.offset + 4);
    const uint16_t metricCount = *r.u16(hhea.offset + 34);
    // loca holds one entry more than there are glyphs, so that the last glyph has an end. hmtx
    // holds full 4-byte entries for the first metricCount glyphs and 2-byte bearings for the rest:
    // 3 metrics for 100 glyphs need 12 + 194 = 206 bytes.
    if (glyphCount == 0 || metricCount == 0 || metricCount > glyphCount ||
        loca.length < (std::size_t(glyphCount) + 1) * (longOffsets ? 4 : 2) ||
        hmtx.length < std::size_t(metricCount) * 4 + std::size_t(glyphCount - metricCount) * 2) {
        return {};
    }
    const auto glyphSpan = [&](uint16_t glyph) -> std::optional<Table> {
        const std::size_t at = loca.offset + std::size_t(glyph) * (longOffsets ? 4 : 2);
        // Short loca entries store half the byte offset, so a stored 50 means byte 100.
        const uint32_t start = longOffsets ? *r.u32(at) : uint32_t(*r.u16(at)) * 2;
        const uint32_t end = longOffsets ? *r.u32(at + 4) : uint32_t(*r.u16(at + 2)) * 2;
        if (end < start || end > glyf.length) {
            return std::nullopt;
        }
        return Table{glyf.offset + start, end - start};
    };
    const auto subtable = unicodeSubtable(r, cmap);
    if (!subtable) {
        return {};
    }

    // New glyph numbers: .notdef, then the characters' glyphs in character
    // order (so runs of characters become runs of glyphs), then components.
    std::vector<uint16_t> order = {0};
    std::map<uint16_t, uint16_t> renumbered = {{0, 0}};
    std::vector<std::pair<char32_t, uint16_t>> mapping;
    const auto take = [&](uint16_t glyph) {
        // The new number is the glyph's position in order. emplace changes nothing for a glyph
        // already taken, so characters that share a glyph also share its new number.
        const auto [it, added] = renumbered.emplace(glyph, uint16_t(order.size()));
        if (added) {
            order.push_back(glyph);
        }
        return it->second;
    };
    for (const char32_t c : characters) {
        const uint16_t glyph = lookupGlyph(r, subtable->first, subtable->second, c);
        if (glyph != 0 && glyph < glyphCount) {
            mapping.emplace_back(c, take(glyph));
        }
    }
    // order doubles as a work list: take() appends to it during the loop, so components of
    // components are reached as well. Indexing is required because an append may reallocate the
    // vector. Each glyph enters once, so the loop ends even if composites refer to each other in a
    // circle.
    for (std::size_t k = 0; k < order.size(); ++k) {
        const auto span = glyphSpan(order[k]);
        if (!span) {
            return {};
        }
        const auto components = componentOffsets(r, span->offset, span->length);
        if (!components) {
            return {};
        }
        for (const std::size_t offset : *components) {
            const uint16_t part = *r.u16(span->offset + offset);
            if (part >= glyphCount) {
                return {};
            }
            take(part);
        }
    }

    std::string newGlyf;
    std::string newLoca;
    std::string newHmtx;
    for (const uint16_t glyph : order) {
        put32(newLoca, uint32_t(newGlyf.size()));
        // Each glyph in order had its span and components checked in the loop above, so neither
        // fails now.
        const Table span = *glyphSpan(glyph);
        std::string data(reinterpret_cast<const char*>(r.at(span.offset)), span.length);
        const std::vector<std::size_t> components = componentOffsets(r, span.offset, span.length).value_or(
            std::vector<std::size_t>{});
        for (const std::size_t offset : components) {
            // Component indexes still hold the old numbers and are patched in the copy. The old
            // value is read from the source font, and at() finds it because every component was
            // taken above.
            set16(data, offset, renumbered.at(*r.u16(span.offset + offset)));
        }
        newGlyf += data;
        // Padding keeps each glyph on a 4-byte boundary. A glyph without data adds nothing, so its
        // loca entry equals the next one.
        newGlyf.resize((newGlyf.size() + 3) / 4 * 4, '\0');
        // Glyphs past the full entries use the last advance width but have their own bearing. With
        // metricCount 3, glyph 5 takes the width of entry 2 and the bearing at 3 * 4 + 2 * 2 = 16.
        const std::size_t metric = std::min<std::size_t>(glyph, metricCount - 1);
        put16(newHmtx, *r.u16(hmtx.offset + metric * 4));
        put16(newHmtx, glyph < metricCount ? *r.u16(hmtx.offset + metric * 4 + 2)
                                           : *r.u16(hmtx.offset + std::size_t(metricCount) * 4 +
                                                    std::size_t(glyph - metricCount) * 2));
    }
    // The closing entry, which gives the last glyph its end.
    put32(newLoca, uint32_t(newGlyf.size()));
    const auto newCount = uint32_t(order.size());

    const auto copy = [&r](const Table& table) {
        return std::string(reinterpret_cast<const char*>(r.at(table.offset)), table.length);
    };
    std::map<std::string, std::string> out;
    out["head"] = copy(head);
    set32(out["head"], 8, 0);  // checkSumAdjustment, set below
    set16(out["head"], 50, 1); // long loca offsets
    out["hhea"] = copy(hhea);
    // newHmtx has a full entry for every glyph, so the metric count equals the glyph count set in
    // maxp.
    set16(out["hhea"], 34, newCount);
    out["maxp"] = copy(maxp);
    set16(out["maxp"], 4, newCount);
    out["hmtx"] = newHmtx;
    out["loca"] = newLoca;
    out["glyf"] = newGlyf;
    out["cmap"] = buildCmap(mapping);
    // Glyph names are not needed to show text; version 3 has none.
    std::string post(32, '\0');
    if (tables.count("post") && tables["post"].length >= 32) {
        // Only the 32-byte header is kept, with its italic angle and underline values; without a
        // usable post table the header is all zeros apart from the version.
        post = copy(tables["post"]).substr(0, 32);
    }
    set32(post, 0, 0x00030000u);
    out["post"] = post;
    if (tables.count("name")) {
        const auto names = taggedNames(r, tables["name"], subsetTag(order));
        if (!names) {
            return {};
        }
        out["name"] = *names;
    }
    // Hinting and the OS/2 metrics do not depend on glyph numbers.
    for (const char* kept : {"OS/2", "cvt ", "fpgm", "prep", "gasp"}) {
        if (tables.count(kept)) {
            out[kept] = copy(tables[kept]);
        }
    }

    const auto count = uint32_t(out.size());
    std::string file;
    put32(file, 0x00010000u);
    put16(file, count);
    putSearchFields(file, count, 16);
    // The first table follows the 12-byte header and 16 bytes per directory entry; with 10 tables
    // that is offset 172.
    std::size_t offset = 12 + std::size_t(count) * 16;
    std::size_t headOffset = 0;
    for (const auto& [tag, data] : out) { // std::map keeps the tags sorted, as the directory must be
        file += tag;
        put32(file, checksum(data));
        put32(file, uint32_t(offset));
        put32(file, uint32_t(data.size()));
        if (tag == "head") {
            headOffset = offset;
        }
        // Must round up exactly as the padding in the next loop does, or the directory would point
        // beside the tables. The entry itself records the unpadded length.
        offset += (data.size() + 3) / 4 * 4;
    }
    for (const auto& [tag, data] : out) {
        file += data;
        file.resize((file.size() + 3) / 4 * 4, '\0');
    }
    // Done last, since it depends on every byte of the file. The field was zero until now, for
    // this sum and for the head table's own checksum. The subtraction wraps at 2^32, so that the
    // finished file sums to 0xB1B0AFBA.
    set32(file, headOffset + 8, 0xB1B0AFBAu - checksum(file));
    return QByteArray(file.data(), qsizetype(file.size()));
}

} // namespace DocEngine
