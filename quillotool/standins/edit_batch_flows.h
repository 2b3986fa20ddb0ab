#pragma once

#include "doc-domain/ids/page_id.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

// The edit page's batch flows until the batch dialogs exist: a batch tool
// over checked pages or folder files, batch export, batch print and the
// export preview of folder files. Each tells the user, through the status
// bar, that it is not there yet; none starts any work.
class EditBatchFlows : public QObject
{
    Q_OBJECT

public:
    explicit EditBatchFlows(QObject* parent = nullptr);

    void startPageBatchTool(const QString& toolId, const QList<doc::domain::PageId>& pageIds);
    void startFileBatchTool(const QString& toolId, const QList<QString>& paths);
    void requestBatchExport();
    void requestBatchPrint();
    void showBrowseBatchExportPreview(const QString& formatId, const QList<QString>& paths);

signals:
    void statusMessage(const QString& message);
};
