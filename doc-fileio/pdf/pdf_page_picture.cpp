#include "doc-fileio/pdf/pdf_page_picture.h"

#include "doc-fileio/images/image_page_reader.h"
#include "doc-fileio/pdf/pdfiumwrapper.h"

#include <QBuffer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QTransform>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace doc::fileio {

namespace {

using namespace std::string_view_literals;

// Where each stream's data starts in a file, and whether its dictionary is
// that of a plain image. Read once per file version: the thumbnails of a
// document's pages all look their pictures up in it.
struct StreamIndex {
    QString path;
    qint64 size = 0;
    QDateTime modified;
    struct Stream {
        qint64 dataOffset = 0;
        // Where the first "endstream" after the data start lies; -1 when
        // none follows.
        qint64 endOffset = -1;
        bool plainImage = false;
    };
    std::vector<Stream> streams;
};

constexpr std::size_t kIndexedFiles = 4;
constexpr qint64 kLongestDictionary = 16 * 1024;

bool isWhite(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c)
{
    return isWhite(c) || std::strchr("()<>[]{}/%", c) != nullptr;
}

// The names a dictionary holds, keys and values alike; empty when it holds
// anything this reading cannot be sure of (strings, comments, escapes).
std::optional<std::vector<std::string_view>> dictionaryNames(std::string_view dictionary)
{
    std::vector<std::string_view> names;
    for (std::size_t i = 0; i < dictionary.size(); ++i) {
        const char c = dictionary[i];
        if (c == '(' || c == ')' || c == '%') {
            return std::nullopt;
        }
        if (c != '/') {
            continue;
        }
        std::size_t end = i + 1;
        while (end < dictionary.size() && !isDelimiter(dictionary[end])) {
            ++end;
        }
        const std::string_view name = dictionary.substr(i + 1, end - i - 1);
        if (name.find('#') != std::string_view::npos) {
            return std::nullopt;
        }
        names.push_back(name);
        i = end - 1;
    }
    return names;
}

bool isPlainImageDictionary(std::string_view dictionary)
{
    const std::optional<std::vector<std::string_view>> names = dictionaryNames(dictionary);
    if (!names) {
        return false;
    }
    bool image = false;
    for (std::size_t i = 0; i < names->size(); ++i) {
        const std::string_view name = (*names)[i];
        if (name == "Subtype"sv && i + 1 < names->size() && (*names)[i + 1] == "Image"sv) {
            image = true;
        }
        // Entries that change what the data shows.
        if (name == "Decode"sv || name == "Mask"sv || name == "SMask"sv || name == "ImageMask"sv || name == "OC"sv
            || name == "ColorTransform"sv || name == "SMaskInData"sv) {
            return false;
        }
    }
    return image;
}

// The dictionary that ends just before the keyword at `keyword`: found by
// walking back over balanced << >>. Empty when there is none or it cannot be
// read backwards with certainty.
std::string_view dictionaryBefore(std::string_view file, std::size_t keyword)
{
    std::size_t end = keyword;
    while (end > 0 && isWhite(file[end - 1])) {
        --end;
    }
    if (end < 4 || file[end - 1] != '>' || file[end - 2] != '>') {
        return {};
    }
    const std::size_t limit = end > std::size_t(kLongestDictionary) ? end - std::size_t(kLongestDictionary) : 0;
    int depth = 0;
    std::size_t i = end;
    while (i >= limit + 2) {
        const char c = file[i - 1];
        const char before = file[i - 2];
        if (c == '>' && before == '>') {
            ++depth;
            i -= 2;
        } else if (c == '<' && before == '<') {
            --depth;
            i -= 2;
            if (depth == 0) {
                return file.substr(i, end - i);
            }
        } else if (c == '<' || c == '>' || c == '(' || c == ')') {
            return {};
        } else {
            --i;
        }
    }
    return {};
}

// Read through in chunks rather than mapped: a mapped file's pages would
// count as the program's own memory while it is read.
std::shared_ptr<const StreamIndex> buildIndex(const QString& path, const QFileInfo& info)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    auto index = std::make_shared<StreamIndex>();
    index->path = path;
    index->size = info.size();
    index->modified = info.lastModified();
    // Bytes kept from one chunk for the next: a whole dictionary before a
    // keyword near the start of a chunk.
    constexpr qsizetype kCarried = kLongestDictionary + 16;
    constexpr qint64 kChunk = 4 << 20;
    QByteArray window;
    qint64 windowStart = 0;
    std::size_t searchFrom = 0;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(kChunk);
        if (chunk.isEmpty()) {
            return nullptr;
        }
        window += chunk;
        const bool last = file.atEnd();
        const std::string_view bytes(window.constData(), std::size_t(window.size()));
        std::size_t at = searchFrom;
        while (at < bytes.size()) {
            const void* hit = memmem(bytes.data() + at, bytes.size() - at, "stream", 6);
            if (!hit) {
                // A keyword cut by the chunk's end is found in the next one.
                at = std::max(at, bytes.size() >= 5 ? bytes.size() - 5 : 0);
                break;
            }
            const std::size_t keyword = std::size_t(static_cast<const char*>(hit) - bytes.data());
            if (!last && keyword + 8 > bytes.size()) {
                at = keyword;
                break;
            }
            at = keyword + 6;
            if (keyword >= 3 && bytes.substr(keyword - 3, 3) == "end"sv) {
                if (!index->streams.empty() && index->streams.back().endOffset < 0) {
                    index->streams.back().endOffset = windowStart + qint64(keyword) - 3;
                }
                continue;
            }
            std::size_t data = keyword + 6;
            if (data < bytes.size() && bytes[data] == '\r') {
                ++data;
            }
            if (data < bytes.size() && bytes[data] == '\n') {
                ++data;
            }
            if (data == keyword + 6) {
                continue;
            }
            const std::string_view dictionary = dictionaryBefore(bytes, keyword);
            index->streams.push_back(
                {windowStart + qint64(data), -1, !dictionary.empty() && isPlainImageDictionary(dictionary)});
        }
        const qsizetype dropped = std::max<qsizetype>(0, window.size() - kCarried);
        window.remove(0, dropped);
        windowStart += dropped;
        searchFrom = std::max<std::size_t>(at, std::size_t(dropped)) - std::size_t(dropped);
    }
    return index;
}

std::shared_ptr<const StreamIndex> streamIndexFor(const QString& path)
{
    static QMutex mutex;
    static std::deque<std::shared_ptr<const StreamIndex>> indexes;
    const QFileInfo info(path);
    const auto matches = [&](const std::shared_ptr<const StreamIndex>& index) {
        return index->path == path && index->size == info.size() && index->modified == info.lastModified();
    };
    {
        QMutexLocker lock(&mutex);
        for (const auto& index : indexes) {
            if (matches(index)) {
                return index;
            }
        }
    }
    std::shared_ptr<const StreamIndex> index = buildIndex(path, info);
    if (!index) {
        return nullptr;
    }
    QMutexLocker lock(&mutex);
    std::erase_if(indexes, matches);
    indexes.push_front(index);
    if (indexes.size() > kIndexedFiles) {
        indexes.pop_back();
    }
    return index;
}

// The JPEG's own header agrees with the image dictionary, and the stream
// asks for nothing a plain decode leaves out.
bool isPlainPicture(const PdfPagePicture& picture, const QString& path)
{
    const JpegFrame frame = readJpegFrame(picture.jpeg);
    return frame.size == picture.pixels && frame.components == picture.components
        && isPlainImageStream(path, picture.jpeg);
}

} // namespace

bool isPlainImageStream(const QString& path, const QByteArray& data)
{
    if (data.isEmpty()) {
        return false;
    }
    const std::shared_ptr<const StreamIndex> index = streamIndexFor(path);
    if (!index) {
        return false;
    }
    // Only a stream whose data has the length asked for is compared: the
    // others' bytes are not read at all.
    const qint64 size = data.size();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != index->size) {
        return false;
    }
    bool found = false;
    for (const StreamIndex::Stream& stream : index->streams) {
        const qint64 white = stream.endOffset - (stream.dataOffset + size);
        if (white < 0 || white > 2 || !file.seek(stream.dataOffset)) {
            continue;
        }
        const QByteArray stored = file.read(size + white);
        if (stored.size() != size + white || !stored.startsWith(data)
            || !std::all_of(stored.cbegin() + size, stored.cend(), isWhite)) {
            continue;
        }
        // The same data twice must be plain both times.
        if (!stream.plainImage) {
            return false;
        }
        found = true;
    }
    return found;
}

QImage readPagePictureThumbnail(const QString& path, int pageIndex, const QSize& box)
{
    if (!box.isValid() || box.isEmpty()) {
        return {};
    }
    std::optional<PdfPagePicture> picture;
    {
        PdfiumWrapper pdf;
        if (!pdf.open(path)) {
            return {};
        }
        picture = pdf.pagePicture(pageIndex);
    }
    if (!picture) {
        return {};
    }
    QElapsedTimer timer;
    timer.start();
    if (!isPlainPicture(*picture, path)) {
        qInfo().noquote() << QStringLiteral("[PERF][pdfOpen] pagePicture.thumbnail page=%1 ok=0 reason=stream")
                                 .arg(pageIndex);
        return {};
    }
    const qint64 checkMs = timer.restart();
    const QSize fitted = picture->pageSize.scaled(QSizeF(box), Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    const QSize upright = picture->quarterTurns % 2 == 1 ? fitted.transposed() : fitted;
    QBuffer buffer(&picture->jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(false);
    if (reader.size() != picture->pixels) {
        return {};
    }
    // The codec decodes at the smallest reduced size that still holds the
    // one asked for, then scales smoothly to it.
    reader.setScaledSize(upright);
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    if (image.size() != upright) {
        image = image.scaled(upright, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (picture->quarterTurns != 0) {
        image = image.transformed(QTransform().rotate(90.0 * picture->quarterTurns));
    }
    image.convertTo(QImage::Format_RGB888);
    qInfo().noquote() << QStringLiteral("[PERF][pdfOpen] pagePicture.thumbnail page=%1 ok=1 checkMs=%2 decodeMs=%3 image=%4x%5")
                             .arg(pageIndex)
                             .arg(checkMs)
                             .arg(timer.elapsed())
                             .arg(image.width())
                             .arg(image.height());
    return image;
}

std::optional<PdfPageScan> readPageScan(PdfiumWrapper& pdf, const QString& path, int pageIndex)
{
    const std::optional<PdfPagePicture> picture = pdf.pagePicture(pageIndex);
    // A turned page would need its picture turned too, which is no longer
    // the picture as it is.
    if (!picture || picture->quarterTurns != 0 || !isPlainPicture(*picture, path)) {
        return std::nullopt;
    }
    QBuffer buffer;
    buffer.setData(picture->jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.size() != picture->pixels) {
        return std::nullopt;
    }
    return PdfPageScan{picture->jpeg, std::move(image), picture->pageSize};
}

} // namespace doc::fileio
