/*
 * Recognises OFD files and unpacked packages, and unpacks an archive to disk with libzip.
 * extractPackage takes each named entry through the same steps: the raw name becomes UTF-8, is
 * normalised to a relative path, gets one spelling for its directories, and only then is joined to
 * the destination and written in chunks. An entry that breaks a rule or a limit ends the whole
 * extraction with ZipError, and what was written before it stays on disk.
 */
#include "ofd/pkg/package.h"

#include "ofd/core/utf8.h"

#include <zip.h>

#include <iconv.h>

#include <array>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace ofd::pkg {
namespace {

// zip_discard closes without writing anything back, which suits an archive opened read-only, and
// it has no failure to report.
struct ZipArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipArchiveCloser>;
using ZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

// Only A to Z change. The bytes of a multi-byte UTF-8 character are all 0x80 or above, so they
// pass through whatever the locale.
std::string lowerAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

// Packages made on Chinese Windows often store entry names in GB18030
// without the UTF-8 flag; the XML parts name them in UTF-8.
std::optional<std::string> gb18030ToUtf8(std::string_view raw)
{
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // A GB18030 character takes at least one byte and its UTF-8 form at most four, so this leaves
    // room for the whole result.
    std::string out(raw.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(raw.data());
    std::size_t inLeft = raw.size();
    char* dst = out.data();
    std::size_t outLeft = out.size();
    const std::size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    // An error or unread input rejects the whole conversion, so no half-converted name gets out.
    if (rc == std::size_t(-1) || inLeft != 0)
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

// UTF-8 has to be tried first: many UTF-8 names would also decode as GB18030, but into the wrong
// characters. libzip's guess comes after both, and the raw bytes are the last resort.
std::string entryNameUtf8(zip_t* archive, zip_uint64_t index, const char* raw)
{
    const std::string_view rawName(raw);
    if (isValidUtf8(rawName))
        return std::string(rawName);
    if (auto converted = gb18030ToUtf8(rawName))
        return *converted;
    const char* guessed = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    return guessed ? std::string(guessed) : std::string(rawName);
}

// Windows archivers store one directory under every letter case the
// producer happened to use ("Doc_0/Res/a.png", "DOC_0/Pages/..."); there it
// is one directory, and here it is kept one: the first spelling seen wins.
// File names keep their own case.
class DirectorySpellings {
public:
    // key is the lower-cased path walked so far, result its chosen spelling. Once "Doc_0/a.png"
    // has stored "doc_0" as "Doc_0", "DOC_0/B.png" comes out as "Doc_0/B.png".
    std::string apply(const std::string& relative, bool isDirectory)
    {
        std::string result;
        std::string key;
        std::size_t start = 0;
        while (start <= relative.size()) {
            std::size_t end = relative.find('/', start);
            if (end == std::string::npos)
                end = relative.size();
            const std::string segment = relative.substr(start, end - start);
            const bool last = end == relative.size();
            if (!result.empty()) {
                result += '/';
                key += '/';
            }
            key += lowerAscii(segment);
            // emplace leaves an existing entry alone, which is what makes the first spelling win.
            // The last segment is stored only for a directory entry; a file name is just appended.
            if (!last || isDirectory)
                result = spellings_.emplace(key, result + segment).first->second;
            else
                result += segment;
            start = end + 1;
        }
        return result;
    }

private:
    // Keyed by the whole lower-cased path, not by one segment, so "A/Res" and "B/res" each keep
    // their own spelling.
    std::map<std::string, std::string> spellings_;
};

[[noreturn]] void failEntry(const std::string& name)
{
    throw ZipError("failed to extract entry: " + name);
}

} // namespace

// u8string gives UTF-8 on every platform, where string() would give the native narrow encoding.
// The copy is needed because a char8_t string does not convert to std::string.
std::string pathToUtf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool isValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t length = core::utf8SequenceLength(b);
        if (length == 0)
            return false;
        std::uint32_t cp = core::utf8LeadBits(b, length);
        // Tested before the continuation bytes are read, so text cut off in mid-character is
        // refused without reading past its end.
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // A value must need the length it is written in: 0xC0 0xAF decodes to 0x2F, below 0x80, so
        // this longer spelling of "/" is refused. UTF-16 surrogates are no characters either.
        const bool overlong = (length == 2 && cp < 0x80) || (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
        if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::optional<std::string> normaliseEntryName(std::string_view name)
{
    std::string text(name);
    // Backslashes are replaced first, so that "\a" and "a\..\b" meet the same checks below as
    // their "/" forms.
    for (char& c : text) {
        if (c == '\\')
            c = '/';
    }
    if (text.empty() || text.front() == '/')
        return std::nullopt;
    // "C:" and the like: a drive letter, a Windows root of its own.
    if (text.size() >= 2 && text[1] == ':' && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')))
        return std::nullopt;
    std::string result;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view segment(text.data() + start, end - start);
        // Refused even where the path would stay inside, as in "a/../b".
        if (segment == "..")
            return std::nullopt;
        if (!segment.empty() && segment != ".") {
            if (!result.empty())
                result += '/';
            result.append(segment);
        }
        start = end + 1;
    }
    // Can be an empty string, as for "./"; extractPackage accepts that only for a directory entry.
    return result;
}

// Goes by the extension alone, in any ASCII letter case; the contents are first looked at in
// extractPackage.
bool isOfdFile(const fs::path& path)
{
    if (!fs::exists(path) || fs::is_directory(path))
        return false;
    return lowerAscii(pathToUtf8(path.extension())) == ".ofd";
}

bool isOfdDirectory(const fs::path& path)
{
    if (!fs::is_directory(path))
        return false;
    const fs::path entry = path / "OFD.xml";
    return fs::exists(entry) && !fs::is_directory(entry);
}

fs::path makeExtractionDirectory()
{
    const fs::path base = fs::temp_directory_path();
    fs::create_directories(base);
    for (int attempt = 0;; ++attempt) {
        const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
        // Two readers on two threads can read the same clock value; a later
        // attempt moves on instead of sharing a directory.
        const fs::path candidate = base / ("ofd_" + std::to_string(ticks + attempt));
        std::error_code ec;
        // True only when this very call made the directory, so creating it also claims the name; a
        // separate test beforehand would leave a gap for another process.
        if (fs::create_directory(candidate, ec)) {
            fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, ec);
            return candidate;
        }
        // An error while the name still does not exist is a real failure, such as a base that
        // cannot be written. A name already taken leads to the next attempt.
        if (ec && !fs::exists(candidate))
            throw fs::filesystem_error("create_directories", candidate, ec);
        if (attempt > 1000)
            throw fs::filesystem_error("create_directories", candidate, std::make_error_code(std::errc::file_exists));
    }
}

std::vector<std::uint8_t> readFileBytes(const fs::path& path)
{
    // Opened at the end, so that tellg gives the size and the buffer is allocated once. A file
    // that shrinks before the read ends in ZipError, not in a short result.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        throw ZipError("cannot open file: " + pathToUtf8(path));
    const std::streamoff size = in.tellg();
    if (size < 0)
        throw ZipError("failed to read file: " + pathToUtf8(path));
    in.seekg(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        throw ZipError("failed to read file: " + pathToUtf8(path));
    return bytes;
}

void extractPackage(const fs::path& ofdFile, const fs::path& destination, const ExtractionLimits& limits)
{
    {
        // Settles the unopenable and the empty file before libzip is asked; the block closes the
        // stream again before the archive is opened.
        std::ifstream probe(ofdFile, std::ios::binary | std::ios::ate);
        if (!probe)
            throw ZipError("cannot open file: " + pathToUtf8(ofdFile));
        if (probe.tellg() <= 0)
            throw ZipError("not a valid ZIP/OFD archive: " + pathToUtf8(ofdFile));
    }

    // Read from the file rather than a copy in memory: only one chunk of
    // one entry is ever held.
    int openError = 0;
    ZipArchive archive(zip_open(pathToUtf8(ofdFile).c_str(), ZIP_RDONLY, &openError));
    if (!archive) {
        if (openError == ZIP_ER_OPEN || openError == ZIP_ER_NOENT)
            throw ZipError("cannot open file: " + pathToUtf8(ofdFile));
        if (openError == ZIP_ER_READ || openError == ZIP_ER_SEEK)
            throw ZipError("failed to read file: " + pathToUtf8(ofdFile));
        throw ZipError("not a valid ZIP/OFD archive: " + pathToUtf8(ofdFile));
    }

    fs::create_directories(destination);

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    std::uint64_t total = 0;
    DirectorySpellings spellings;
    std::array<char, 64 * 1024> buffer{};
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        zip_stat_init(&st);
        // Asks for the stored name bytes unconverted, so that entryNameUtf8 can judge the encoding
        // itself. Entries without a name are passed over.
        if (zip_stat_index(archive.get(), index, ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !st.name)
            continue;
        const std::string name = entryNameUtf8(archive.get(), index, st.name);
        // i counts the entries before this one, so with a limit of 100000 the entry at index
        // 100000 is the first to fail.
        if (static_cast<std::uint64_t>(i) >= limits.maxEntries)
            failEntry(name);

        const std::optional<std::string> relative = normaliseEntryName(name);
        // Judged from the name before normalising, which drops a trailing separator.
        const bool isDirectory = !name.empty() && (name.back() == '/' || name.back() == '\\');
        if (!relative || (relative->empty() && !isDirectory))
            failEntry(name);
        const std::string spelt = spellings.apply(*relative, isDirectory);
        const fs::path target = destination / fs::path(std::u8string(spelt.begin(), spelt.end()));
        if (isDirectory) {
            fs::create_directories(target);
            continue;
        }
        // An archive need not list its directories, so the parent is made for each file.
        fs::create_directories(target.parent_path());

        // Refuses by the declared size before anything is inflated. Subtracting from the limit
        // avoids a sum that could wrap, and the min keeps the difference from going below zero:
        // with a total limit of 100 and 70 used, 30 passes and 31 fails.
        if ((st.valid & ZIP_STAT_SIZE)
            && (st.size > limits.maxEntryBytes || st.size > limits.maxTotalBytes - std::min(total, limits.maxTotalBytes)))
            failEntry(name);

        // Destroyed at the end of each round, so an entry is closed before the next one opens and
        // before the archive goes.
        ZipFile entry(zip_fopen_index(archive.get(), index, 0));
        if (!entry)
            failEntry(name);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (!out)
            throw ZipError("failed to write file: " + pathToUtf8(target));
        std::uint64_t written = 0;
        for (;;) {
            // A negative count means damaged data, a checksum mismatch included; zero is the
            // normal end.
            const zip_int64_t n = zip_fread(entry.get(), buffer.data(), buffer.size());
            if (n < 0)
                failEntry(name);
            if (n == 0)
                break;
            // Both counters grow before the chunk is written, so a chunk that crosses a limit
            // never reaches the disk.
            written += static_cast<std::uint64_t>(n);
            total += static_cast<std::uint64_t>(n);
            // The sizes in the directory may lie; the bytes actually inflated count.
            if (written > limits.maxEntryBytes || total > limits.maxTotalBytes)
                failEntry(name);
            out.write(buffer.data(), static_cast<std::streamsize>(n));
            if (!out)
                throw ZipError("failed to write file: " + pathToUtf8(target));
        }
        // Closing flushes what the stream still buffers, so a full disk may show up only here; the
        // destructor would swallow that error.
        out.close();
        if (!out)
            throw ZipError("failed to write file: " + pathToUtf8(target));
    }
}

} // namespace ofd::pkg
