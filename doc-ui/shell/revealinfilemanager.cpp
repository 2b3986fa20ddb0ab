#include "doc-ui/shell/revealinfilemanager.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

// The desktop's own opener shows the folder; the path travels as a single
// argument and never through a shell.
bool openFolder(const QString& folder)
{
    return QProcess::startDetached(QStringLiteral("xdg-open"), {QDir::toNativeSeparators(folder)}, QString());
}

} // namespace

bool revealInFileManager(const QString& path)
{
    if (path.trimmed().isEmpty()) {
        return false;
    }
    const QFileInfo info(path);
    // A file is shown by opening the folder that holds it; Linux file
    // managers have no common "select this file" argument.
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        return false;
    }
    return openFolder(folder);
}
