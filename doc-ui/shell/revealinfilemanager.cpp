/*
 * Shows a path in the desktop's file manager by trying the most precise way first. revealTargetFor
 * decides from the file system whether to select a file, open a folder or do nothing;
 * revealInFileManager then asks over the session bus, falling back from selecting the file to
 * opening its folder, and from there to the desktop's URL opener.
 */
#include "doc-ui/shell/revealinfilemanager.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtGui/QDesktopServices>

namespace {

// The freedesktop file-manager interface that Nautilus, Dolphin, Nemo,
// Thunar and Caja answer; the file manager starts on demand.
bool callFileManager(const QString& method, const QString& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                          QStringLiteral("/org/freedesktop/FileManager1"),
                                                          QStringLiteral("org.freedesktop.FileManager1"), method);
    message << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // Blocks the calling thread for up to 5 seconds. A timeout or an error reply is not a
    // ReplyMessage, so the caller moves on to its next fallback.
    const QDBusMessage reply = bus.call(message, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool openFolder(const QString& folder)
{
    // The URL goes to the desktop's opener as a single argument, no shell.
    return callFileManager(QStringLiteral("ShowFolders"), folder)
           || QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace

RevealTarget revealTargetFor(const QString& path)
{
    // Only the test for blank input uses the trimmed text; the lookup keeps the path as given,
    // since a file name may begin or end with a space.
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty()) {
        return {};
    }
    const QFileInfo info(path);
    if (info.exists() && info.isFile()) {
        return {RevealTarget::Kind::SelectFile, info.absoluteFilePath()};
    }
    // A missing file falls back to its parent: if "/out/a.pdf" is gone but "/out" exists, "/out"
    // is opened. The search goes no higher, so without "/out" the target is None.
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        return {};
    }
    return {RevealTarget::Kind::OpenFolder, QDir::cleanPath(folder)};
}

bool revealInFileManager(const QString& path)
{
    const RevealTarget target = revealTargetFor(path);
    switch (target.kind) {
    case RevealTarget::Kind::SelectFile:
        return callFileManager(QStringLiteral("ShowItems"), target.path)
               || openFolder(QFileInfo(target.path).absolutePath());
    case RevealTarget::Kind::OpenFolder:
        return openFolder(target.path);
    case RevealTarget::Kind::None:
        break;
    }
    return false;
}
