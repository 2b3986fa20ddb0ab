/*
 * Prepares text for XML parts and writes a set of named parts as an uncompressed ZIP archive.
 * Escaping walks the input byte by byte and leans on a UTF-8 check that tells it how far to
 * advance. The archive is assembled in memory: local headers with their contents come first, then
 * a central directory built from records kept during that pass, then the end record. Size checks
 * run before values are narrowed to the format's 16-bit and 32-bit fields, and the output file is
 * opened after they have all passed.
 */
#include "doc-convert-core/office/package_writer.h"

#include "doc-convert-core/office/checksums.h"

#include <fstream>
#include <limits>

namespace doc::convert {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0u) == 0x80u;
}

// The length of the well-formed UTF-8 character at text[i], or 0 when there
// is none; `consumed` then holds how many bytes belong to the broken start
// (the lead byte and the continuation bytes that fitted).
std::size_t wellFormedLength(std::string_view text, std::size_t i, std::size_t& consumed)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            low = 0xA0; // overlong
        } else if (lead == 0xED) {
            high = 0x9F; // surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F; // beyond U+10FFFF
        }
    } else {
        // Stray continuation bytes, C0, C1 and F5 to FF can start no character. Consuming one byte
        // keeps the caller moving forward.
        consumed = 1;
        return 0;
    }
    consumed = 1;
    for (std::size_t k = 1; k < length; ++k) {
        // Text cut off inside a character ends here; consumed already covers the bytes that were
        // present.
        if (i + k >= text.size()) {
            return 0;
        }
        const auto byte = static_cast<unsigned char>(text[i + k]);
        const bool fits = k == 1 ? (byte >= low && byte <= high) : isContinuation(byte);
        if (!fits) {
            return 0;
        }
        ++consumed;
    }
    return length;
}

// Writes the low byte first and drops anything above 16 bits, so callers must check the range of
// names and counts beforehand.
void appendLe16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFFu));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFFu));
}

void appendLe32(std::vector<uint8_t>& out, uint32_t value)
{
    appendLe16(out, value & 0xFFFFu);
    appendLe16(out, value >> 16);
}

// What the central directory must repeat about an entry already written. The name points at the
// map's key, which stays valid because the map is not changed during the write.
struct CentralRecord {
    const std::string* name = nullptr;
    uint32_t crc = 0;
    uint32_t size = 0;
    uint32_t localHeaderOffset = 0;
};

// An exclusive bound: the largest value a 32-bit size or offset field can hold is one less.
constexpr uint64_t kZip32Limit = uint64_t(1) << 32;
constexpr uint16_t kVersion = 20;

} // namespace

std::string escapeXml(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 16);
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            switch (byte) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '\t':
            case '\n':
            case '\r':
                out += static_cast<char>(byte);
                break;
            default:
                if (byte >= 0x20) {
                    out += static_cast<char>(byte);
                }
                break;
            }
            ++i;
            continue;
        }
        std::size_t consumed = 1;
        const std::size_t length = wellFormedLength(text, i, consumed);
        // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
        const bool nonCharacter = length == 3 && byte == 0xEF && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
                                  static_cast<unsigned char>(text[i + 2]) >= 0xBE;
        if (length == 0 || nonCharacter) {
            out += kReplacementCharacter;
            // A broken sequence advances by the bytes examined and accepted, a noncharacter by its
            // full three bytes. Either way one replacement character stands for the whole step.
            i += length == 0 ? consumed : length;
            continue;
        }
        out.append(text.data() + i, length);
        i += length;
    }
    return out;
}

std::vector<uint8_t> toBytes(std::string_view text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

Status writeZipPackage(const std::filesystem::path& outputPath, const PackageFiles& files)
{
    if (outputPath.empty()) {
        return {1, "output path is empty"};
    }
    if (files.empty()) {
        return {1, "package has no files"};
    }
    const Status zip64{5, "ZIP64 is not supported in core writer"};

    // Starts with the 22-byte end record. Each entry then adds a 30-byte local header, a 46-byte
    // directory header, its name twice and its content once. One entry with a 5-byte name and 10
    // bytes of content gives 22 + 76 + 10 + 10 = 118.
    uint64_t archiveSize = 22;
    for (const auto& [name, content] : files) {
        archiveSize += 76 + 2 * uint64_t(name.size()) + content.size();
    }
    std::vector<uint8_t> archive;
    std::vector<CentralRecord> records;
    records.reserve(files.size());
    // The estimate only avoids regrowth; the checks further down decide whether the archive is too
    // large.
    if (archiveSize < kZip32Limit) {
        archive.reserve(static_cast<std::size_t>(archiveSize));
    }

    for (const auto& [name, content] : files) {
        if (name.empty()) {
            return {1, "package file name is empty"};
        }
        // Must come before the casts below, which would silently wrap. The archive's current size
        // is tested because it becomes this entry's offset.
        if (name.size() > 0xFFFFu || uint64_t(content.size()) >= kZip32Limit || uint64_t(archive.size()) >= kZip32Limit) {
            return zip64;
        }
        // Taken before the header is appended, so that the archive's size is still the position
        // where this entry's local header starts.
        const CentralRecord record{&name, crc32Iso(content.data(), content.size()),
                                   static_cast<uint32_t>(content.size()), static_cast<uint32_t>(archive.size())};
        records.push_back(record);
        appendLe32(archive, 0x04034B50u);
        appendLe16(archive, kVersion);
        appendLe16(archive, 0); // flags
        appendLe16(archive, 0); // stored
        appendLe16(archive, 0); // time
        appendLe16(archive, 0); // date
        appendLe32(archive, record.crc);
        // Stored entries have equal compressed and uncompressed sizes, hence the same value twice.
        appendLe32(archive, record.size);
        appendLe32(archive, record.size);
        appendLe16(archive, static_cast<uint32_t>(name.size()));
        appendLe16(archive, 0); // extra field
        archive.insert(archive.end(), name.begin(), name.end());
        archive.insert(archive.end(), content.begin(), content.end());
    }

    const uint64_t centralOffset = archive.size();
    for (const CentralRecord& record : records) {
        appendLe32(archive, 0x02014B50u);
        appendLe16(archive, kVersion); // made by
        appendLe16(archive, kVersion); // needed
        // These four zeros are flags, method, time and date, and repeat what the local header
        // says.
        appendLe16(archive, 0);
        appendLe16(archive, 0);
        appendLe16(archive, 0);
        appendLe16(archive, 0);
        appendLe32(archive, record.crc);
        appendLe32(archive, record.size);
        appendLe32(archive, record.size);
        appendLe16(archive, static_cast<uint32_t>(record.name->size()));
        appendLe16(archive, 0); // extra field
        appendLe16(archive, 0); // comment
        appendLe16(archive, 0); // disk
        appendLe16(archive, 0); // internal attributes
        appendLe32(archive, 0); // external attributes
        appendLe32(archive, record.localHeaderOffset);
        archive.insert(archive.end(), record.name->begin(), record.name->end());
    }
    // The end record counts entries in 16 bits, so 65535 is the highest count that passes.
    if (records.size() > 0xFFFFu) {
        return {5, "too many package files"};
    }
    // The end record holds the directory's offset and size in 32 bits; an
    // archive whose directory ends past that cannot be described without ZIP64.
    const uint64_t centralSize = archive.size() - centralOffset;
    if (centralOffset + centralSize >= kZip32Limit) {
        return zip64;
    }
    appendLe32(archive, 0x06054B50u);
    appendLe16(archive, 0);
    appendLe16(archive, 0);
    // The count appears twice, for this disk and for the whole archive; they agree because there
    // is a single disk.
    appendLe16(archive, static_cast<uint32_t>(records.size()));
    appendLe16(archive, static_cast<uint32_t>(records.size()));
    appendLe32(archive, static_cast<uint32_t>(centralSize));
    appendLe32(archive, static_cast<uint32_t>(centralOffset));
    appendLe16(archive, 0);

    // Opening truncates an existing file, so every validation failure above returns while the old
    // file is still intact.
    std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
    if (!out) {
        return {2, "failed to open output package"};
    }
    out.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    // A full disk may only show when the buffered tail reaches the file.
    out.flush();
    if (!out.good()) {
        return {2, "failed to write output package"};
    }
    return {};
}

} // namespace doc::convert
