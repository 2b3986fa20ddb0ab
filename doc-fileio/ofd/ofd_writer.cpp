#include "doc-fileio/ofd/ofd_writer.h"

#include <QCoreApplication>

namespace OfdWriter {
namespace {

bool fail(QString* error, const char* text)
{
    if (error)
        *error = QCoreApplication::translate("Quillo::doc-fileio/ofd/ofdwriter", text);
    return false;
}

} // namespace

bool exportImages(const QList<RasterPage>& pages, const QString& filePath, int quality, QString* error,
                  const WriteOptions& options)
{
    return exportImages(int(pages.size()), [&pages](int i) { return i >= 0 && i < pages.size() ? pages.at(i) : RasterPage{}; },
                        filePath, quality, error, options);
}

bool exportImages(int, const std::function<RasterPage(int)>&, const QString&, int, QString* error, const WriteOptions&)
{
    return fail(error, "无页面可导出");
}

bool exportDocument(const Document*, const QString&, int, QString* error, const WriteOptions&)
{
    return fail(error, "无页面可导出");
}

bool exportDualDocument(const doc::convert::PositionedTextDocument&, const QString&, int, QString* error)
{
    return fail(error, "无页面可导出");
}

bool exportDualDocument(std::size_t, const std::function<doc::convert::Status(std::size_t, doc::convert::PositionedTextPage*)>&,
                        const QString&, int, QString* error)
{
    return fail(error, "无页面可导出");
}

} // namespace OfdWriter
