#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace capture_test {

// Rewrites a session manifest as a finished capture leaves it: frozen unless
// told otherwise, the first `published` pages with an output file in
// `folder`. Every page's file is written with `pixels(index)`; the files come
// back in page order.
inline QStringList publishManifest(const QString& manifestPath, const QString& folder, int published, bool frozen,
                                   const std::function<QImage(int)>& pixels)
{
    QFile file(manifestPath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QDir().mkpath(folder);
    QJsonObject pagePaths;
    QStringList files;
    for (const QJsonValue& page : object.value(QStringLiteral("pages")).toArray()) {
        const QString id =
            page.toObject().value(QStringLiteral("summary")).toObject().value(QStringLiteral("pageId")).toString();
        files.append(QDir(folder).filePath(QStringLiteral("page-%1.png").arg(files.size() + 1)));
        EXPECT_TRUE(pixels(static_cast<int>(files.size() - 1)).save(files.last()));
        if (pagePaths.size() < published) {
            pagePaths.insert(id, files.last());
        }
    }
    object.insert(QStringLiteral("frozen"), frozen);
    object.insert(QStringLiteral("outputFiles"), QJsonObject{{QStringLiteral("documentPath"), QString()},
                                                             {QStringLiteral("pagePaths"), pagePaths}});
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    return files;
}

} // namespace capture_test
