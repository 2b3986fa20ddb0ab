#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <functional>

namespace doc::app {

struct BrowseBatchProcessResult {
    int successCount = 0;
    int failCount = 0;
    QString summary;
    QStringList outputPaths;
    bool hasFailure = false;
};

// One batch over files ticked in folder-browse mode: an image tool applied
// to every page of every file, or an export of their pages to one format.
// Every output is written to a stage file and published only when complete,
// so a failed or cancelled file never leaves a partial file behind and a
// source replaced in place keeps all of its pages.
class BrowseBatchProcessor
{
public:
    using Progress = std::function<void(int current, int total, const QString& stage, const QString& detail)>;

    BrowseBatchProcessor(QStringList sourceFiles, QString toolId, QVariantMap toolParameters, QString formatId,
                         QVariantMap options, bool overwriteSources, QString outputDirectory, int dpi,
                         const std::atomic<bool>* cancelFlag);

    // Synchronous, on the caller's thread; `progress` must not be empty.
    BrowseBatchProcessResult run(const Progress& progress);

private:
    QStringList sourceFiles_;
    QString toolId_;
    QVariantMap toolParameters_;
    QString formatId_;
    QVariantMap options_;
    bool overwriteSources_ = false;
    QString outputDirectory_;
    int dpi_ = 300;
    const std::atomic<bool>* cancelFlag_ = nullptr;
};

} // namespace doc::app
