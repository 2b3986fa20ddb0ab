#pragma once

#include "doc-fileio/export/export_raster_writer_backend.h"

#include <QByteArray>

#include <cstddef>

namespace doc::fileio {

// Classic little-endian TIFF, one IFD per page, written page by page and
// strip by strip through a save file: the target changes only on success.
bool writeMultipageTiffPages(int pageCount, const ExportRasterWriter::PageProvider& provider, const QString& path,
                             QString* error, const ExportRasterWriter::TiffWriteOptions& options);

bool writeMultipageTiff(const QList<QImage>& images, const QList<int>& dpis, const QString& path, QString* error,
                        const ExportRasterWriter::TiffWriteOptions& options);

// TIFF 6.0 LZW of one strip: MSB-first codes from 9 to 12 bits, a Clear
// first, a Clear once code 4095 has been assigned, EndOfInformation last, at
// the width a decoder reaches after the last code.
QByteArray encodeTiffLzw(const unsigned char* data, std::size_t size);

} // namespace doc::fileio
