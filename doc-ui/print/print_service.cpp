#include "doc-ui/print/print_service.h"

#include "doc-fileio/document/page_materializer.h"
#include "doc-fileio/document/source_classifier.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

namespace {


PrintRunOutcome runPlatformPrint(const QList<PrintPage>& pages, const QString& documentName, QWidget* host,
                                 int initialPageIndex, QString* error)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName);
    printer.setFromTo(1, static_cast<int>(pages.size()));
    QPrintDialog dialog(&printer, host);
    dialog.setWindowTitle(documentName);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    (void)initialPageIndex;
    if (dialog.exec() != QDialog::Accepted) {
        return PrintRunOutcome::Cancelled;
    }
    int first = 1;
    int last = static_cast<int>(pages.size());
    if (printer.printRange() == QPrinter::PageRange) {
        first = std::max(1, printer.fromPage());
        last = std::min(last, printer.toPage());
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = QCoreApplication::translate("Quillo::doc-ui/print/print_service", "打印机无法开始打印");
        return PrintRunOutcome::Failed;
    }
    const int dpi = std::clamp(printer.resolution(), 72, 600);
    for (int index = first; index <= last; ++index) {
        QString renderError;
        const QImage image = pages.at(index - 1).render(dpi, &renderError);
        if (image.isNull()) {
            painter.end();
            *error = renderError.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/print/print_service", "第 %1 页无法渲染").arg(index)
                                           : renderError;
            return PrintRunOutcome::Failed;
        }
        if (index > first && !printer.newPage()) {
            painter.end();
            *error = QCoreApplication::translate("Quillo::doc-ui/print/print_service", "打印机无法开始新的一页");
            return PrintRunOutcome::Failed;
        }
        const QRect target = painter.viewport();
        const QSize fitted = image.size().scaled(target.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(QPoint(target.x() + (target.width() - fitted.width()) / 2,
                                       target.y() + (target.height() - fitted.height()) / 2),
                                fitted),
                          image);
    }
    painter.end();
    return PrintRunOutcome::Submitted;
}

} // namespace

PrintService::PrintService(QObject* parent)
    : QObject(parent)
    , m_runner(runPlatformPrint)
{
}

PrintService::~PrintService() = default;

void PrintService::setRunner(Runner runner)
{
    m_runner = runner ? std::move(runner) : Runner(runPlatformPrint);
}

QWidget* PrintService::host() const
{
    return qobject_cast<QWidget*>(parent());
}

void PrintService::printFiles(const QStringList& paths, const QString& documentName)
{
    // Pages are rendered one at a time when the printer reaches them, so a
    // long document is never held in memory whole.
    QList<PrintPage> pages;
    QStringList reasons;
    for (const QString& path : paths) {
        const doc::fileio::SourcePathClassification byName = doc::fileio::classifyDocumentSourcePath(path);
        if (!byName.supported) {
            reasons.append(QCoreApplication::translate("Quillo::doc-ui/print/print_service", "不支持打印的文件：%1").arg(path));
            continue;
        }
        const doc::fileio::DocumentSourceInfo source =
            doc::fileio::classifyDocumentSource(doc::fileio::pageSourceKindFor(byName.kind), path);
        if (source.pageCount <= 0 || source.kind == doc::fileio::PageSourceKind::Unknown) {
            reasons.append(source.message.isEmpty() ? path : source.message);
            continue;
        }
        for (int index = 0; index < source.pageCount; ++index) {
            pages.append({[source, index](int dpi, QString* error) {
                              const doc::fileio::MaterializedPage page =
                                  doc::fileio::materializeDocumentPage(source, index, dpi);
                              if (error && !page.error.isEmpty()) {
                                  *error = page.error;
                              }
                              return page.error.isEmpty() ? page.image : QImage();
                          },
                          QSizeF(-1.0, -1.0)});
        }
    }
    if (pages.isEmpty()) {
        const QString reason = reasons.join(QLatin1Char('\n'));
        emit printError(reason.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/print/print_service", "没有可读取的源文件") : reason);
        return;
    }
    run(pages, documentName, -1);
}

void PrintService::printSnapshot(const doc::app::WorkspacePrintSnapshot& snapshot, const QString& documentName,
                                 int currentPageIndex)
{
    QList<PrintPage> pages;
    if (snapshot.isValid()) {
        for (qsizetype i = 0; i < snapshot.pageCount(); ++i) {
            pages.append({[snapshot, i](int dpi, QString* error) { return snapshot.renderPage(i, dpi, error); },
                          snapshot.pageSize(i)});
        }
    }
    if (pages.isEmpty()) {
        emit printError(QCoreApplication::translate("Quillo::doc-ui/print/print_service", "无可打印的内容"));
        return;
    }
    run(pages, documentName, currentPageIndex);
}

void PrintService::run(const QList<PrintPage>& pages, const QString& documentName, int initialPageIndex)
{
    QString error;
    switch (m_runner(pages, documentName, host(), initialPageIndex, &error)) {
    case PrintRunOutcome::Cancelled:
        return;
    case PrintRunOutcome::Failed:
        emit printError(error.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/print/print_service", "打印失败，请检查打印机状态。")
                                        : error);
        return;
    case PrintRunOutcome::Submitted:
        emit printFinished();
        return;
    }
}
