#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <filesystem>
#include <string>

namespace doc::fileio {

// The file-system path of a file name, in the bytes Qt itself would open.
// A wide string would be converted through the C locale, which fails for
// every character outside ASCII (and Chinese file names are the rule).
inline std::filesystem::path nativePath(const QString& fileName)
{
    const QByteArray bytes = QFile::encodeName(fileName);
    return std::filesystem::path(std::string(bytes.constData(), std::size_t(bytes.size())));
}

} // namespace doc::fileio
