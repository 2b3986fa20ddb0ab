// libFuzzer target: the image headers this module parses itself: the stored
// resolution of PNG, JPEG (JFIF and EXIF), BMP and TIFF pages, a JPEG's
// frame header, the TIFF directory chain and the TIFF frames the TIFF
// writer copies. The pixel decoders are the libraries' and are not fuzzed
// here.

#include "doc-fileio/export/tiff_source_frames.h"
#include "doc-fileio/images/image_page_reader.h"
#include "doc-fileio/images/tiff_structure.h"

#include <unistd.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// A file of this process for the readers that open a path.
struct Scratch {
    QString path = QDir::temp().filePath(QStringLiteral("image-header-fuzz-%1.tif").arg(::getpid()));
    ~Scratch() { QFile::remove(path); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace doc::fileio;
    static Scratch scratch;
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    for (int page = 0; page < 3; ++page) {
        const StoredResolution stored = readStoredResolution(buffer, page);
        if (stored.present && (!(stored.dotsPerMeterX > 0) || !(stored.dotsPerMeterY > 0)
                               || !std::isfinite(stored.dotsPerMeterX) || !std::isfinite(stored.dotsPerMeterY))) {
            std::abort();
        }
    }
    const JpegFrame frame = readJpegFrame(bytes);
    if (!frame.size.isEmpty() && (frame.size.width() <= 0 || frame.size.height() <= 0)) {
        std::abort();
    }
    if (const auto tiff = TiffStructure::open(buffer)) {
        for (const quint64 directory : tiff->directories(8)) {
            for (const quint16 tag : {256, 257, 258, 259, 262, 274, 277, 282, 283, 296}) {
                tiff->number(directory, quint16(tag));
            }
        }
    }
    if (bytes.startsWith("II") || bytes.startsWith("MM")) {
        QFile file(scratch.path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(bytes);
            file.close();
            TiffSourceFrames frames;
            if (frames.open(scratch.path)) {
                for (int i = 0; i < std::min(frames.frameCount(), 4); ++i) {
                    if (const auto copied = frames.frame(i)) {
                        for (std::size_t s = 0; s < copied->dataOffsets.size() && s < copied->dataByteCounts.size(); ++s) {
                            frames.read(copied->dataOffsets[s], copied->dataByteCounts[s]);
                        }
                    }
                }
            }
            TiffSourceFrames::copyableFrames(scratch.path);
        }
    }
    return 0;
}
