/*
 * Answers each batch request with a translated statusMessage and returns at once. The tool ids,
 * page ids, paths and format ids are left unnamed because nothing reads them. Callers get no
 * result value, so the signal must be connected for anyone to learn that the request was turned
 * down.
 */
#include "quillotool/standins/edit_batch_flows.h"

#include <QtCore/QCoreApplication>

EditBatchFlows::EditBatchFlows(QObject* parent)
    : QObject(parent)
{
}

void EditBatchFlows::startPageBatchTool(const QString&, const QList<doc::domain::PageId>&)
{
    emit statusMessage(
        QCoreApplication::translate("Quillo::quillotool/standins/edit_batch_flows", "批量处理尚未接入编辑页"));
}

void EditBatchFlows::startFileBatchTool(const QString&, const QList<QString>&)
{
    emit statusMessage(
        QCoreApplication::translate("Quillo::quillotool/standins/edit_batch_flows", "批量处理尚未接入编辑页"));
}

void EditBatchFlows::requestBatchExport()
{
    emit statusMessage(
        QCoreApplication::translate("Quillo::quillotool/standins/edit_batch_flows", "批量导出尚未接入编辑页"));
}

void EditBatchFlows::requestBatchPrint()
{
    emit statusMessage(
        QCoreApplication::translate("Quillo::quillotool/standins/edit_batch_flows", "批量打印尚未接入编辑页"));
}

// Sends the same text as requestBatchExport(), so a listener cannot tell the two apart.
void EditBatchFlows::showBrowseBatchExportPreview(const QString&, const QList<QString>&)
{
    emit statusMessage(
        QCoreApplication::translate("Quillo::quillotool/standins/edit_batch_flows", "批量导出尚未接入编辑页"));
}
