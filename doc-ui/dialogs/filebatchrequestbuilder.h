#pragma once

#include "doc-app/batch/file_batch_coordinator.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

class QWidget;

// Where a file batch writes: over its sources (mode 0) or one result per
// file into a folder (mode 1). Not confirmed when the user backed out.
struct FileBatchOutputTarget {
    int outputMode = 1;
    QString outputFolder;
    bool confirmed = false;
};

// Turns a batch tool over the files ticked in the folder browser into a
// runnable request: the batch tool dialog for the parameters, then the
// overwrite confirmation or the output folder. Every cancel gives nothing.
namespace FileBatchRequestBuilder {

std::optional<FileBatchRequest> build(QWidget* parent, const QList<QString>& files, const QString& toolId,
                                      const QString& progressHeading);
FileBatchOutputTarget chooseOutputTarget(QWidget* parent, bool toFolder, int fileCount);

} // namespace FileBatchRequestBuilder
