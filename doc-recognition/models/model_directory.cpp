/*
 * Finds the model folder: QUILLO_MODEL_DIR wins if its path exists, then the first matching folder
 * relative to the application's directory, and an empty string with a warning if there is none.
 */
#include "doc-recognition/models/model_directory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

QString resolveModelDirectory()
{
    return resolveModelDirectory(QCoreApplication::applicationDirPath());
}

QString resolveModelDirectory(const QString& applicationDirPath)
{
    const QString fromEnvironment = qEnvironmentVariable("QUILLO_MODEL_DIR").trimmed();
    // A path that does not exist is passed over without a message, and the search goes on below.
    if (!fromEnvironment.isEmpty() && QFileInfo::exists(fromEnvironment)) {
        return fromEnvironment;
    }

    const QDir applicationDir(applicationDirPath);
    // Both spellings are listed because file systems may be case-sensitive.
    static const char* const kCandidates[] = {
        "../resources/models",
        "../Resources/models",
        "resources/models",
        "Resources/models",
    };
    for (const char* relative : kCandidates) {
        const QString candidate = applicationDir.filePath(QString::fromLatin1(relative));
        if (QFileInfo(candidate).isDir()) {
            return candidate;
        }
    }

    qWarning().noquote() << QStringLiteral(
        "[models] 未找到模型目录，请设置 QUILLO_MODEL_DIR 或确保 app resources/models 存在");
    return {};
}

QString cachedModelDirectory()
{
    // Resolved once, at the first call; later changes to the environment or folders have no
    // effect, and an empty result is kept too.
    static const QString directory = resolveModelDirectory();
    return directory;
}
