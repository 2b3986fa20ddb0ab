/*
 * Writes a classic little-endian TIFF with one directory per page, either encoding page images in
 * strips or copying stored frames from a source TIFF. For each page the data blocks go out first,
 * then the directory that points to them, and last the previous directory's link is patched to
 * reach it. Two values run through the whole write: position, the current end of the file, and
 * linkField, the place of the next link to patch. Offsets have 32 bits, so sizes are checked
 * against that limit along the way. The target is replaced only by the commit at the end.
 */
#include "doc-fileio/export/multipage_tiff_writer.h"

#include "doc-fileio/export/page_tone.h"
#include "doc-fileio/export/tiff_source_frames.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace doc::fileio {

namespace {

// Offsets and byte counts in a classic TIFF are unsigned 32-bit numbers, which limits the file to
// 4 GB.
constexpr qint64 kUInt32Max = std::numeric_limits<quint32>::max();
// Must equal the number of appendEntry calls made for an encoded page. kIfdSize is derived from
// it, and a mismatch would shift the offsets of the values stored behind the directory.
constexpr int kEntryCount = 15;
// A directory is a 2-byte count, 12 bytes per entry and a 4-byte link to the next one: 2 + 15 * 12
// + 4 = 186 bytes.
constexpr qint64 kIfdSize = 2 + kEntryCount * 12 + 4;
// Upper aim for one strip before compression, which bounds the memory used per step. A single row
// larger than this still becomes a strip of its own.
constexpr qint64 kStripSourceBytes = 4194304;

// MSB-first packing of variable-width codes.
class CodeWriter
{
public:
    explicit CodeWriter(QByteArray& out) : m_out(out) {}

    // The code must fit in width bits, since it is ORed in unmasked. Fewer than 8 bits are left
    // over between calls, so with codes of up to 12 bits the accumulator holds at most 19.
    void put(unsigned code, int width)
    {
        m_accumulator = (m_accumulator << width) | code;
        m_bits += width;
        while (m_bits >= 8) {
            m_bits -= 8;
            m_out.append(char((m_accumulator >> m_bits) & 0xFF));
        }
        // Drops the bits already written, which would otherwise be shifted up by later codes.
        m_accumulator &= (1u << m_bits) - 1;
    }

    // Writes the leftover bits at the top of a last byte, filled with zeros below. Without this
    // call the end of the stream is lost.
    void finish()
    {
        if (m_bits > 0) {
            m_out.append(char((m_accumulator << (8 - m_bits)) & 0xFF));
            m_bits = 0;
            m_accumulator = 0;
        }
    }

private:
    QByteArray& m_out;
    std::uint32_t m_accumulator = 0;
    int m_bits = 0;
};

// String table of the LZW coder: (prefix << 8 | byte) -> code, open
// addressing over 8192 slots; a generation stamp empties it in O(1).
class LzwTable
{
public:
    // The stamps start at 0 and the current generation at 1, so a new table is empty.
    LzwTable() : m_keys(kSlots), m_codes(kSlots), m_generations(kSlots, 0) {}

    void clear() { ++m_generation; }

    // Returns the code, or -1 at the first slot not stamped with the current generation. The
    // search ends because at most 3838 entries (codes 258 to 4095) are inserted before the encoder
    // clears the table, leaving free slots among the 8192.
    int find(std::uint32_t key) const
    {
        for (std::uint32_t slot = hash(key);; slot = (slot + 1) & (kSlots - 1)) {
            if (m_generations[slot] != m_generation) {
                return -1;
            }
            if (m_keys[slot] == key) {
                return m_codes[slot];
            }
        }
    }

    // Does not look for an existing key: the encoder inserts a pair only after find has failed for
    // it.
    void insert(std::uint32_t key, int code)
    {
        std::uint32_t slot = hash(key);
        while (m_generations[slot] == m_generation) {
            slot = (slot + 1) & (kSlots - 1);
        }
        m_generations[slot] = m_generation;
        m_keys[slot] = key;
        m_codes[slot] = std::uint16_t(code);
    }

private:
    static constexpr std::uint32_t kSlots = 8192;
    // Multiplicative hash whose top 13 bits are kept, giving a slot from 0 to 8191. The shift and
    // kSlots must be changed together.
    static std::uint32_t hash(std::uint32_t key) { return (key * 2654435761u) >> 19; }

    std::vector<std::uint32_t> m_keys;
    std::vector<std::uint16_t> m_codes;
    std::vector<std::uint32_t> m_generations;
    std::uint32_t m_generation = 1;
};

void appendU16(QByteArray& out, quint16 value)
{
    const quint16 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), 2);
}

void appendU32(QByteArray& out, quint32 value)
{
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), 4);
}

// The value field is always 4 bytes. In little-endian order a single 16-bit value written as 32
// bits lands in the first two bytes, where TIFF expects it.
void appendEntry(QByteArray& out, quint16 tag, quint16 type, quint32 count, quint32 value)
{
    appendU16(out, tag);
    appendU16(out, type);
    appendU32(out, count);
    appendU32(out, value);
}

enum class Layout { Bilevel, Gray, Rgb };

struct PageLayout {
    Layout layout = Layout::Rgb;
    QImage::Format stripFormat = QImage::Format_RGB888;
    quint16 bitsPerSample = 8;
    quint16 samplesPerPixel = 3;
    quint16 photometric = 2;
    // Bytes per row as stored in the file and with one byte per sample. They differ for bilevel
    // pages alone: a width of 10 takes 2 packed bytes and 10 unpacked ones.
    qint64 packedRowBytes = 0;
    qint64 unpackedRowBytes = 0;
};

// A mode other than "bw" or "gray" gives RGB. Photometric 1 means that zero is black, which is why
// buildStrip sets bits for light pixels; 2 means RGB.
PageLayout layoutFor(const QString& colorMode, int width)
{
    PageLayout page;
    if (colorMode == QLatin1String("bw")) {
        page = {Layout::Bilevel, QImage::Format_Grayscale8, 1, 1, 1, (qint64(width) + 7) / 8, width};
    } else if (colorMode == QLatin1String("gray")) {
        page = {Layout::Gray, QImage::Format_Grayscale8, 8, 1, 1, width, width};
    } else {
        page = {Layout::Rgb, QImage::Format_RGB888, 8, 3, 2, qint64(width) * 3, qint64(width) * 3};
    }
    return page;
}

// The colour mode a page is written in: the one asked for, or under "auto"
// the least one that holds the page's pixels.
QString pageColorMode(const QString& colorMode, const QImage& image)
{
    if (colorMode != QLatin1String("auto")) {
        return colorMode;
    }
    switch (pageToneOf(image)) {
    case PageTone::BlackAndWhite:
        return QStringLiteral("bw");
    case PageTone::Grey:
        return QStringLiteral("gray");
    case PageTone::Colour:
        break;
    }
    return QStringLiteral("color");
}

// Rows [row, row + count) in the page's stored form, packed row after row.
QByteArray buildStrip(const QImage& image, const PageLayout& page, int row, int count)
{
    // Only the strip's rows are copied and converted, so a large page never needs a second
    // full-size image. An empty result stands for failure.
    const QImage rows = image.copy(0, row, image.width(), count);
    if (rows.isNull()) {
        return QByteArray();
    }
    const QImage converted = rows.format() == page.stripFormat ? rows : rows.convertToFormat(page.stripFormat);
    if (converted.isNull()) {
        return QByteArray();
    }
    QByteArray strip;
    try {
        // The zero fill matters for bilevel rows, where only light pixels are ORed in. A failed
        // allocation becomes an empty strip, which the caller reports, instead of an exception
        // leaving the writer.
        strip = QByteArray(qsizetype(page.packedRowBytes * count), '\0');
    } catch (const std::bad_alloc&) {
        return QByteArray();
    }
    if (strip.size() != page.packedRowBytes * count) {
        return QByteArray();
    }
    auto* out = reinterpret_cast<uchar*>(strip.data());
    const int width = converted.width();
    for (int y = 0; y < count; ++y) {
        const uchar* source = converted.constScanLine(y);
        uchar* target = out + qsizetype(y) * page.packedRowBytes;
        if (page.layout == Layout::Bilevel) {
            for (int x = 0; x < width; ++x) {
                if (source[x] >= 128) {
                    // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte
                    // 1.
                    target[x / 8] |= uchar(0x80 >> (x % 8));
                }
            }
        } else {
            // Copied row by row because QImage pads its lines to 4 bytes and TIFF rows are not
            // padded: an RGB row 5 pixels wide has 15 bytes of data in a 16-byte line.
            std::copy_n(source, page.packedRowBytes, target);
        }
    }
    return strip;
}

bool writeAll(QSaveFile& file, const QByteArray& bytes)
{
    return file.write(bytes) == bytes.size();
}

// Pads the file with one zero byte when its position is odd.
bool alignEven(QSaveFile& file, qint64& position)
{
    // Directories must start on an even offset in TIFF. position has to match the real file
    // position, as it is what gets recorded in offsets.
    if (position % 2 == 0) {
        return true;
    }
    if (file.write("\0", 1) != 1) {
        return false;
    }
    ++position;
    return true;
}

void padTo(QByteArray& block, qint64 blockStart, int alignment)
{
    // Alignment counts from the start of the file, not of the block: an empty block starting at
    // 194 gets two zero bytes for an alignment of 4.
    while ((blockStart + block.size()) % alignment != 0) {
        block.append('\0');
    }
}

// Writes a page's directory, then its values longer than four bytes, at
// ifdOffset and links it from the previous directory (linkField), which
// then becomes this one's next-directory field.
bool placeDirectory(QSaveFile& file, const QByteArray& ifd, const QByteArray& extra, qint64 ifdOffset,
                    qint64& position, qint64& linkField, QString* message)
{
    // The file must already stand at ifdOffset, because the directory is written without a seek.
    if (!writeAll(file, ifd) || !writeAll(file, extra)) {
        *message = QCoreApplication::translate("Quillo::doc-fileio/export/multipage_tiff_writer", "TIFF 元数据写入失败");
        return false;
    }
    position = ifdOffset + ifd.size() + extra.size();
    QByteArray link;
    appendU32(link, quint32(ifdOffset));
    // The link is patched after the directory is written, then the file returns to its end so the
    // next page appends there.
    if (!file.seek(linkField) || !writeAll(file, link) || !file.seek(position)) {
        *message = QCoreApplication::translate("Quillo::doc-fileio/export/multipage_tiff_writer", "TIFF 目录写入失败");
        return false;
    }
    // The link is the last 4 bytes of the directory: one at 1000 with 186 bytes has it at 1182. It
    // stays 0 on the last page, which ends the chain.
    linkField = ifdOffset + ifd.size() - 4;
    return true;
}

QByteArray longs(const std::vector<quint32>& values)
{
    QByteArray bytes;
    for (const quint32 value : values) {
        appendU32(bytes, value);
    }
    return bytes;
}

// Copies frame `frameIndex` of the source to `position`: its strips or
// tiles as they are stored, then its directory with their new places and
// its new page number, the values longer than four bytes after it.
bool writeCopiedFrame(QSaveFile& file, TiffSourceFrames& source, int frameIndex, int pageIndex, int pageCount,
                      qint64& position, qint64& linkField, QString* message)
{
    const auto failed = [message](const QString& text) {
        *message = text;
        return false;
    };
    std::optional<TiffSourceFrames::Frame> frame = source.frame(frameIndex);
    if (!frame) {
        return failed(QCoreApplication::translate("Quillo::doc-fileio/export/multipage_tiff_writer",
                                                  "无法复制源 TIFF 的第 %1 帧")
                          .arg(frameIndex + 1));
    }
    std::vector<quint32> offsets;
    for (size_t i = 0; i < frame->dataOffsets.size(); ++i) {
        const QByteArray data = source.read(frame->dataOffsets[i], frame->dataByteCounts[i]);
        // A short read counts as a failure, so a damaged source cannot yield a frame with missing
        // data.
        if (data.size() != qsizetype(frame->dataByteCounts[i])) {
            return failed(QCoreApplication::translate("Quillo::doc-fileio/export/multipage_tiff_writer",
                                                      "无法复制源 TIFF 的第 %1 帧")
                              .arg(frameIndex + 1));
        }
        // The order matters: alignEven may move position, and both the size test and the recorded
        // offset need the moved value.
        if (!alignEven(file, position) || position + data.size() > kUInt32Max || !writeAll(file, data)) {
            return failed(QCoreApplication::translate("Quillo::doc-fileio/export/multipage_tiff_writer",
                                                      "TIFF 超过 4GB 限制或写入失败"));
        }
        offsets.push_back(quint32(position));
        position += data.size();
    }
    constexpr quint16 kShort = 3;
    constexpr quint16 kLong = 4;
    std::vector<TiffSourceFrames::Entry> entries = std::move(frame->entries);
    const quint32 blocks = quint32(offsets.size());
    // Tags 324 and 325 locate tiles, 273 and 279 strips. They and the page number (297) are added
    // without looking for duplicates, so the entries from the source must not already hold them.
    entries.push_back({quint16(frame->tiled ? 324 : 273), kLong, blocks, longs(offsets)});
    entries.push_back({quint16(frame->tiled ? 325 : 279), kLong, blocks, longs(frame->dataByteCounts)});
    QByteArray pageNumber;
    appendU16(pageNumber, quint16(pageIndex));
    appendU16(pageNumber, quint16(pageCount));
    entries.push_back({297, kShort, 2, pageNumber});
    // TIFF requires directory entries in ascending tag order, and the new ones were added at the
    // end.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.tag < b.tag; });

    if (!alignEven(file, position)) {
        return failed(QCoreApplication::translate("Quillo::doc-fileio/export/multipage_tiff_writer", "TIFF 写入失败"));
    }
    const qint64 ifdOffset = position;
    // The number of entries varies between copied frames, so the size is worked out here instead
    // of using kIfdSize.
    const qint64 extraStart = ifdOffset + 2 + qint64(entries.size()) * 12 + 4;
    QByteArray ifd;
    QByteArray extra;
    appendU16(ifd, quint16(entries.size()));
    for (const TiffSourceFrames::Entry& entry : entries) {
        appendU16(ifd, entry.tag);
        appendU16(ifd, entry.type);
        appendU32(ifd, entry.count);
        // Values of up to 4 bytes sit in the entry itself, padded with zeros; longer ones go
        // behind the directory and the entry holds their offset. The bytes are copied unchanged,
        // so they must already be little-endian.
        if (entry.value.size() <= 4) {
            ifd.append(entry.value);
            ifd.append(4 - entry.value.size(), '\0');
        } else {
            padTo(extra, extraStart, 4);
            appendU32(ifd, quint32(extraStart + extra.size()));
            extra.append(entry.value);
        }
    }
    appendU32(ifd, 0);
    // Checked before anything of the directory is written, so an offset cut down to 32 bits above
    // cannot reach the file.
    if (extraStart + extra.size() > kUInt32Max) {
        return failed(QCoreApplication::translate("Quillo::doc-fileio/export/multipage_tiff_writer",
                                                  "TIFF 超过 4GB 限制或元数据写入失败"));
    }
    return placeDirectory(file, ifd, extra, ifdOffset, position, linkField, message);
}

} // namespace

// Keeps the longest string already in the table as prefix and emits its code when the next byte no
// longer extends it. Four bytes "AAAA" become the codes 256, 65, 258, 65, 257: clear, "A", "AA",
// "A", end. Each call starts with a clear code and a new table, so its output can be decoded on
// its own, as TIFF requires of a strip.
QByteArray encodeTiffLzw(const unsigned char* data, std::size_t size)
{
    constexpr unsigned kClear = 256;
    constexpr unsigned kEndOfInformation = 257;
    constexpr int kFirstFree = 258;

    QByteArray out;
    out.reserve(qsizetype(std::min<std::size_t>(size / 2 + 16, std::size_t(1) << 30)));
    CodeWriter writer(out);
    LzwTable table;
    int width = 9;
    int nextCode = kFirstFree;

    writer.put(kClear, width);
    // Empty input still gives a valid stream of clear and end codes, the bytes 80 40 40 in
    // hexadecimal.
    if (size == 0) {
        writer.put(kEndOfInformation, width);
        writer.finish();
        return out;
    }
    unsigned prefix = data[0];
    for (std::size_t i = 1; i < size; ++i) {
        const unsigned byte = data[i];
        const std::uint32_t key = (std::uint32_t(prefix) << 8) | byte;
        const int code = table.find(key);
        if (code >= 0) {
            prefix = unsigned(code);
            continue;
        }
        writer.put(prefix, width);
        // The table is full once code 4095 is used. The clear code goes out at the current 12
        // bits, and only then does the width return to 9. The pair at hand is not inserted,
        // because the decoder also starts over with the next code.
        if (nextCode == 4096) {
            writer.put(kClear, width);
            table.clear();
            nextCode = kFirstFree;
            width = 9;
        } else {
            table.insert(key, nextCode);
            ++nextCode;
            // The width grows as soon as entry 511, 1023 or 2047 has been added: nextCode is then
            // 512, which equals 1 << 9, and codes take 10 bits. The limit of 12 stops a 13-bit
            // code when nextCode reaches 4096.
            if (nextCode == (1 << width) && width < 12) {
                ++width;
            }
        }
        prefix = byte;
    }
    writer.put(prefix, width);
    // A decoder adds a table entry for the last code too, and widens its
    // codes when that entry reaches 511, 1023 or 2047; EndOfInformation must
    // follow at the width it then expects, as libtiff's encoder writes it.
    if (nextCode + 1 == (1 << width) && width < 12) {
        // For example, with nextCode at 511 and 9-bit codes, the end code is written with 10 bits.
        ++width;
    }
    writer.put(kEndOfInformation, width);
    writer.finish();
    return out;
}

bool writeMultipageTiffPages(int pageCount, const ExportRasterWriter::PageProvider& provider, const QString& path,
                             QString* error, const ExportRasterWriter::TiffWriteOptions& options)
{
    if (error) {
        error->clear();
    }
    const auto fail = [error](const QString& message) {
        if (error) {
            *error = message;
        }
        return false;
    };
    // The page number entry stores index and count in 16 bits each, hence the limit of 65535. A
    // provider is required even if the pages are all copied from a source.
    if (pageCount < 1 || pageCount > 65535 || !provider) {
        return fail(QCoreApplication::translate("Quillo::doc-fileio/export/multipage_tiff_writer",
                                                "没有可写出的页面，或页面数超过经典 TIFF 限制"));
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return fail(file.errorString());
    }
    // Every failure below leaves through here: the save file is discarded
    // and the target keeps its old content.
    const auto abandon = [&file, &fail](const QString& message) {
        file.cancelWriting();
        return fail(message);
    };
    const auto cancelled = [&options] { return options.isCancelled && options.isCancelled(); };

    QByteArray header("II");
    appendU16(header, 42);
    // The first directory's offset is unknown yet. This zero at byte 4 is the first link field,
    // which placeDirectory fills in for page 0.
    appendU32(header, 0);
    if (!writeAll(file, header)) {
        return abandon(
            QCoreApplication::translate("Quillo::doc-fileio/export/multipage_tiff_writer", "无法写入 TIFF 文件头"));
    }
    qint64 position = header.size();
    qint64 linkField = 4;
    const bool compressed = options.compression != QLatin1String("none");
    // The frame list may be shorter than the page count. Pages beyond its end, or with a negative
    // entry, are taken from the provider.
    const auto copied = [&options](int pageIndex) {
        return pageIndex < options.sourceFrames.size() && options.sourceFrames.at(pageIndex) >= 0;
    };
    TiffSourceFrames source;
    const bool copies = std::any_of(options.sourceFrames.cbegin(), options.sourceFrames.cend(),
                                    [](int frame) { return frame >= 0; });
    // The source is opened only if some page needs it, so sourceTiff may stay empty for a plain
    // export.
    if (copies && !source.open(options.sourceTiff)) {
        return abandon(QCoreApplication::translate("Quillo::doc-fileio/export/multipage_tiff_writer",
                                                   "无法读取要复制帧的源 TIFF：%1")
                           .arg(options.sourceTiff));
    }

    for (int pageIndex = 0; pageIndex < pageCount; ++pageIndex) {
        if (copied(pageIndex)) {
            QString message;
            if (cancelled()) {
                return abandon(QCoreApplication::translate("Quillo::doc-fileio/export/multipage_tiff_writer",
                                                           "TIFF 导出已取消或页面为空"));
            }
            if (!writeCopiedFrame(file, source, options.sourceFrames.at(pageIndex), pageIndex, pageCount, position,
                                  linkField, &message)) {
                return abandon(message);
            }
            continue;
        }
        int dpi = 300;
        QImage image;
        // Asked before and after fetching: the first test avoids preparing a page for a cancelled
        // export, the second catches a cancel made meanwhile.
        if (!cancelled()) {
            image = provider(pageIndex, &dpi);
        }
        if (cancelled() || image.isNull()) {
            return abandon(QCoreApplication::translate("Quillo::doc-fileio/export/multipage_tiff_writer",
                                                       "TIFF 导出已取消或页面为空"));
        }
        if (image.width() < 1 || image.height() < 1) {
            return abandon(QCoreApplication::translate("Quillo::doc-fileio/export/multipage_tiff_writer",
                                                       "无法准备 TIFF 页面数据"));
        }
        if (dpi < 1) {
            dpi = 300;
        }

        const int width = image.width();
        const int height = image.height();
        const PageLayout page = layoutFor(pageColorMode(options.colorMode, image), width);
        // The widest form a row takes in memory or in the file decides the strip height. A 32-bit
        // image 2480 pixels wide has 9920 bytes per line, so 4194304 / 9920 gives 422 rows per
        // strip.
        const qint64 rowBytes =
            std::max<qint64>({page.packedRowBytes, page.unpackedRowBytes, qint64(image.bytesPerLine()), 1});
        const qint64 rowsPerStrip =
            std::min<qint64>(std::max<qint64>(rowBytes > kStripSourceBytes ? 1 : kStripSourceBytes / rowBytes, 1), height);
        // Rounds up without overshooting: 3508 rows at 422 per strip give 3507 / 422 + 1 = 9
        // strips, the last one with 132 rows.
        const qint64 stripCount = (height - 1) / rowsPerStrip + 1;

        std::vector<quint32> stripOffsets;
        std::vector<quint32> stripByteCounts;
        stripOffsets.reserve(size_t(stripCount));
        stripByteCounts.reserve(size_t(stripCount));
        for (qint64 row = 0; row < height; row += rowsPerStrip) {
            if (cancelled()) {
                return abandon(QCoreApplication::translate("Quillo::doc-fileio/export/multipage_tiff_writer",
                                                           "TIFF 导出已取消或页面为空"));
            }
            const int rows = int(std::min<qint64>(rowsPerStrip, height - row));
            QByteArray strip = buildStrip(image, page, int(row), rows);
            if (strip.isEmpty()) {
                return abandon(QCoreApplication::translate("Quillo::doc-fileio/export/multipage_tiff_writer",
                                                           "TIFF 条带转换失败或内存不足"));
            }
            if (compressed) {
                strip = encodeTiffLzw(reinterpret_cast<const unsigned char*>(strip.constData()), size_t(strip.size()));
            }
            if (!alignEven(file, position)) {
                return abandon(
                    QCoreApplication::translate("Quillo::doc-fileio/export/multipage_tiff_writer", "TIFF 写入失败"));
            }
            if (position > kUInt32Max || strip.size() > kUInt32Max || !writeAll(file, strip)) {
                return abandon(QCoreApplication::translate("Quillo::doc-fileio/export/multipage_tiff_writer",
                                                           "TIFF 超过 4GB 限制或写入失败"));
            }
            stripOffsets.push_back(quint32(position));
            stripByteCounts.push_back(quint32(strip.size()));
            position += strip.size();
        }

        if (!alignEven(file, position)) {
            return abandon(
                QCoreApplication::translate("Quillo::doc-fileio/export/multipage_tiff_writer", "TIFF 写入失败"));
        }
        const qint64 ifdOffset = position;
        // Since the directory follows the page's data, this test also ensures that the strip
        // offsets recorded above fit in 32 bits.
        if (ifdOffset + kIfdSize > kUInt32Max) {
            return abandon(
                QCoreApplication::translate("Quillo::doc-fileio/export/multipage_tiff_writer", "TIFF 超过 4GB 限制"));
        }

        const qint64 extraStart = ifdOffset + kIfdSize;
        QByteArray extra;
        quint32 bitsValue = page.bitsPerSample;
        // Three 16-bit sample sizes take 6 bytes and do not fit in the entry, so they are stored
        // behind the directory. With one sample the value itself goes into the entry.
        if (page.layout == Layout::Rgb) {
            padTo(extra, extraStart, 2);
            bitsValue = quint32(extraStart + extra.size());
            for (int i = 0; i < 3; ++i) {
                appendU16(extra, 8);
            }
        }
        // A single strip has its offset and size directly in the entries. With several, the
        // entries point to arrays instead, because more than 4 bytes cannot be held inline.
        quint32 offsetsValue = stripOffsets.front();
        quint32 countsValue = stripByteCounts.front();
        if (stripCount > 1) {
            padTo(extra, extraStart, 4);
            offsetsValue = quint32(extraStart + extra.size());
            for (quint32 offset : stripOffsets) {
                appendU32(extra, offset);
            }
            padTo(extra, extraStart, 4);
            countsValue = quint32(extraStart + extra.size());
            for (quint32 count : stripByteCounts) {
                appendU32(extra, count);
            }
        }
        // Resolutions are fractions of two 32-bit numbers, here dpi / 1. For an RGB page of one
        // strip with its directory at 1000, the sample sizes lie at 1186, the horizontal
        // resolution at 1192 and the vertical one at 1200.
        padTo(extra, extraStart, 4);
        const quint32 xResolution = quint32(extraStart + extra.size());
        appendU32(extra, quint32(dpi));
        appendU32(extra, 1);
        padTo(extra, extraStart, 4);
        const quint32 yResolution = quint32(extraStart + extra.size());
        appendU32(extra, quint32(dpi));
        appendU32(extra, 1);
        if (extraStart + extra.size() > kUInt32Max) {
            return abandon(QCoreApplication::translate("Quillo::doc-fileio/export/multipage_tiff_writer",
                                                       "TIFF 超过 4GB 限制或元数据写入失败"));
        }

        constexpr quint16 kShort = 3;
        constexpr quint16 kLong = 4;
        constexpr quint16 kRational = 5;
        QByteArray ifd;
        // The entries below must stay in ascending tag order and match kEntryCount in number.
        appendU16(ifd, kEntryCount);
        appendEntry(ifd, 256, kLong, 1, quint32(width));
        appendEntry(ifd, 257, kLong, 1, quint32(height));
        appendEntry(ifd, 258, kShort, page.layout == Layout::Rgb ? 3 : 1, bitsValue);
        // Compression 5 is LZW and 1 is none; it must agree with how the strips above were
        // written.
        appendEntry(ifd, 259, kShort, 1, compressed ? 5 : 1);
        appendEntry(ifd, 262, kShort, 1, page.photometric);
        appendEntry(ifd, 273, kLong, quint32(stripCount), offsetsValue);
        appendEntry(ifd, 274, kShort, 1, 1);
        appendEntry(ifd, 277, kShort, 1, page.samplesPerPixel);
        appendEntry(ifd, 278, kLong, 1, quint32(rowsPerStrip));
        appendEntry(ifd, 279, kLong, quint32(stripCount), countsValue);
        appendEntry(ifd, 282, kRational, 1, xResolution);
        appendEntry(ifd, 283, kRational, 1, yResolution);
        appendEntry(ifd, 284, kShort, 1, 1);
        // Unit 2 is the inch, which makes the two resolutions dots per inch.
        appendEntry(ifd, 296, kShort, 1, 2);
        // Two 16-bit values in one field, the index in the low half: the second of three pages
        // gives 1 | 3 << 16 = 196609.
        appendEntry(ifd, 297, kShort, 2, quint32(pageIndex) | (quint32(pageCount) << 16));
        appendU32(ifd, 0);
        QString message;
        if (!placeDirectory(file, ifd, extra, ifdOffset, position, linkField, &message)) {
            return abandon(message);
        }
    }

    // The last point where the target can still be left alone. beforeCommit may veto by returning
    // false and is not called for an export already cancelled.
    if (cancelled() || (options.beforeCommit && !options.beforeCommit())) {
        return abandon(QCoreApplication::translate("Quillo::doc-fileio/export/multipage_tiff_writer",
                                                   "TIFF 输出已取消，未修改目标文件"));
    }
    const bool committed = file.commit();
    // Runs whether or not the commit succeeded, so it can undo what beforeCommit set up. It is not
    // called when the export is abandoned earlier.
    if (options.afterCommit) {
        options.afterCommit();
    }
    if (!committed) {
        return fail(file.errorString());
    }
    return true;
}

// Serves the lists through a provider, so both entry points share one writer. An empty image list
// fails there as zero pages, and a missing or non-positive dpi becomes 300. The references
// captured are valid because the writer calls the provider before it returns.
bool writeMultipageTiff(const QList<QImage>& images, const QList<int>& dpis, const QString& path, QString* error,
                        const ExportRasterWriter::TiffWriteOptions& options)
{
    const auto provider = [&images, &dpis](int pageIndex, int* dpi) {
        if (pageIndex < 0 || pageIndex >= images.size()) {
            return QImage();
        }
        *dpi = (pageIndex < dpis.size() && dpis.at(pageIndex) > 0) ? dpis.at(pageIndex) : 300;
        return images.at(pageIndex);
    };
    return writeMultipageTiffPages(int(images.size()), provider, path, error, options);
}

} // namespace doc::fileio
