#include "doc-ui/print/print_audit_bridge.h"

#include "doc-audit/device_audit_manager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QJsonArray>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Spill folders left from earlier runs go once they are this old; their
// events were staged long before.
constexpr qint64 kSpillRetentionSeconds = 24 * 60 * 60;

QString orientationName(int orientation)
{
    switch (static_cast<PrintOrientationChoice>(orientation)) {
    case PrintOrientationChoice::Portrait:
        return QStringLiteral("PORTRAIT");
    case PrintOrientationChoice::Landscape:
        return QStringLiteral("LANDSCAPE");
    default:
        return QStringLiteral("AUTOMATIC");
    }
}

QString scaleModeName(int scaleMode)
{
    switch (static_cast<PrintScaleMode>(scaleMode)) {
    case PrintScaleMode::FitToPaperLongEdge:
        return QStringLiteral("FIT_TO_PAPER_LONG_EDGE");
    case PrintScaleMode::FitToPrintableArea:
        return QStringLiteral("FIT_TO_PRINTABLE_AREA");
    case PrintScaleMode::ActualSize:
        return QStringLiteral("ACTUAL_SIZE");
    default:
        return QStringLiteral("FIT_TO_PAPER");
    }
}

QString duplexName(int duplexMode)
{
    switch (duplexMode) {
    case QPrinter::DuplexAuto:
        return QStringLiteral("AUTO");
    case QPrinter::DuplexLongSide:
        return QStringLiteral("LONG_SIDE");
    case QPrinter::DuplexShortSide:
        return QStringLiteral("SHORT_SIDE");
    default:
        return QStringLiteral("SIMPLEX");
    }
}

// Written under a temporary name and published by rename, so the audit
// manager never reads half a page. The printed pages are the user's
// documents: the file is the owner's alone from its creation, and a name
// someone else put there is never written through.
bool spillPage(const QImage& image, const QString& path, QString* error)
{
    const QString staging = path + QStringLiteral(".part");
    QFile::remove(staging);
    const int fd = ::open(QFile::encodeName(staging).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        *error = QStringLiteral("cannot create %1: %2").arg(staging, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    QFile file;
    file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    QImageWriter writer(&file, image.format() == QImage::Format_Grayscale8 ? "pgm" : "ppm");
    const bool written = writer.write(image) && file.flush();
    file.close();
    if (!written) {
        *error = writer.errorString();
        QFile::remove(staging);
        return false;
    }
    QFile::remove(path);
    if (!QFile::rename(staging, path)) {
        *error = QStringLiteral("rename failed: %1").arg(path);
        QFile::remove(staging);
        return false;
    }
    return true;
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path) == 0 || errno == ENOENT ? 0 : -1;
}

// Removes a folder and what it holds without following any link: a link
// inside goes as the link, never its target.
void removeTreeNoFollow(const QString& path)
{
    ::nftw(QFile::encodeName(path).constData(), &removeEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

// Entries older than the retention go; a link goes whatever its age (the
// spill never makes one), removed itself and never followed.
void sweepOldSpillFolders(const QString& root)
{
    const time_t cutoff = QDateTime::currentDateTimeUtc().addSecs(-kSpillRetentionSeconds).toSecsSinceEpoch();
    const QStringList names = QDir(root).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                                   QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = QDir(root).filePath(name);
        struct stat entry {};
        if (::lstat(QFile::encodeName(path).constData(), &entry) != 0) {
            continue;
        }
        if (S_ISLNK(entry.st_mode)) {
            ::unlink(QFile::encodeName(path).constData());
        } else if (entry.st_mtime < cutoff) {
            removeTreeNoFollow(path);
        }
    }
}

// The folder exists as a real directory (no link), is the user's own and
// open to nobody else; a missing one is made so.
bool ensurePrivateFolder(const QString& path, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST) {
        *error = QStringLiteral("cannot create %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat folder {};
    if (::lstat(name.constData(), &folder) != 0 || !S_ISDIR(folder.st_mode) || folder.st_uid != ::geteuid()) {
        *error = QStringLiteral("%1 is not a private folder of this user").arg(path);
        return false;
    }
    if ((folder.st_mode & 07777) != S_IRWXU && ::chmod(name.constData(), S_IRWXU) != 0) {
        *error = QStringLiteral("cannot restrict %1").arg(path);
        return false;
    }
    return true;
}

} // namespace

QString printAuditSpillRoot()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("print-audit"));
}

QString createPrintAuditSpillFolder(QString* error)
{
    QString message;
    const QString root = printAuditSpillRoot();
    if (!QDir().mkpath(QFileInfo(root).absolutePath()) || !ensurePrivateFolder(root, &message)) {
        qWarning().noquote() << "[EnterpriseAudit] print audit spill folder refused:" << message;
        if (error) {
            *error = message;
        }
        return {};
    }
    sweepOldSpillFolders(root);
    const QString folder = QDir(root).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!ensurePrivateFolder(folder, &message)) {
        qWarning().noquote() << "[EnterpriseAudit] print audit spill folder refused:" << message;
        if (error) {
            *error = message;
        }
        return {};
    }
    return folder;
}

PrintAuditSubmission buildPrintAuditSubmission(const QList<PrintJobPage>& pages, const PlatformPrintOutcome& outcome,
                                               const QDateTime& startedAtUtc, const QDateTime& finishedAtUtc,
                                               const QString& error, qint64 memoryBudget,
                                               const QString& spillFolder)
{
    const PrintWorkspaceSettings& settings = outcome.settings;
    const QList<PrintJobPage> printed = selectPrintPages(pages, settings);
    const bool submitted = outcome.status == static_cast<int>(PlatformPrintStatus::Submitted);

    PrintAuditSubmission submission;
    doc::audit::AuditEvent& event = submission.event;
    event.clientEventId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    event.eventType = doc::audit::AuditEventType::PRINT;
    event.result = submitted ? doc::audit::AuditResult::SUCCESS : doc::audit::AuditResult::FAILED;
    event.clientOccurredAt = startedAtUtc;
    event.pageCount = static_cast<int>(printed.size());
    event.physicalPageCount = event.pageCount * std::max(settings.copyCount, 1);
    event.outcomeDetail = submitted ? QStringLiteral("SUBMITTED_TO_PRINT_QUEUE") : QStringLiteral("SUBMIT_FAILED");
    if (!submitted) {
        event.errorCode = QStringLiteral("PRINT_SUBMIT_FAILED");
        event.errorMessage = !error.isEmpty() ? error
                                              : QCoreApplication::translate("Quillo::doc-ui/print/print_audit_bridge",
                                                                            "打印任务未能提交到系统队列");
    }

    const QPrinterInfo printer = QPrinterInfo::printerInfo(settings.printerName);
    event.externalDevice = QJsonObject{
        {QStringLiteral("type"), QStringLiteral("PRINTER")},
        {QStringLiteral("name"), settings.printerName},
        {QStringLiteral("description"), printer.isNull() ? QString() : printer.description()},
        {QStringLiteral("location"), printer.isNull() ? QString() : printer.location()},
        {QStringLiteral("makeAndModel"), printer.isNull() ? QString() : printer.makeAndModel()},
    };
    QJsonArray numbers;
    for (qsizetype i = 0; i < printed.size(); ++i) {
        const int number = printed.at(i).documentPageNumber;
        numbers.append(number > 0 ? number : static_cast<int>(i) + 1);
    }
    event.parameters = QJsonObject{
        {QStringLiteral("copyCount"), settings.copyCount},
        {QStringLiteral("usePageRange"), settings.usePageRange},
        {QStringLiteral("fromPage"), settings.fromPage},
        {QStringLiteral("toPage"), settings.toPage},
        {QStringLiteral("documentPageNumbers"), numbers},
        {QStringLiteral("paperName"), settings.pageSize.name()},
        {QStringLiteral("orientation"), orientationName(settings.orientation)},
        {QStringLiteral("colorMode"), settings.colorMode == static_cast<int>(PrintColorChoice::Grayscale)
                                          ? QStringLiteral("GRAYSCALE")
                                          : QStringLiteral("COLOR")},
        {QStringLiteral("scaleMode"), scaleModeName(settings.scaleMode)},
        {QStringLiteral("duplexMode"), duplexName(settings.duplexMode)},
        {QStringLiteral("renderDpi"), outcome.renderDpi},
        {QStringLiteral("startedAt"), startedAtUtc.toString(Qt::ISODateWithMs)},
        {QStringLiteral("finishedAt"), finishedAtUtc.toString(Qt::ISODateWithMs)},
    };
    if (!submitted) {
        return submission;
    }

    submission.pageImages.reserve(printed.size());
    qint64 heldBytes = 0;
    const auto dropPages = [&submission, &spillFolder] {
        submission.pageImages.clear();
        if (!spillFolder.isEmpty()) {
            removeTreeNoFollow(QFileInfo(spillFolder).absoluteFilePath());
        }
    };
    for (qsizetype i = 0; i < printed.size(); ++i) {
        QString message;
        QImage image = renderPrintPageImage(printed.at(i), outcome.renderDpi, &message);
        if (image.isNull()) {
            qWarning() << "[EnterpriseAudit] 生成打印审计成稿失败:" << message;
            dropPages();
            break;
        }
        if (settings.colorMode == static_cast<int>(PrintColorChoice::Grayscale)) {
            image = image.convertToFormat(QImage::Format_Grayscale8);
        }
        const long long dpiFromImage = std::llround(image.dotsPerMeterX() * 0.0254);
        const int dpi = dpiFromImage > 0 ? static_cast<int>(dpiFromImage) : std::max(outcome.renderDpi, 1);
        const qint64 bytes = image.sizeInBytes();
        if (heldBytes + bytes <= memoryBudget) {
            heldBytes += bytes;
            submission.pageImages.append({image, dpi, QString(), QSize()});
            continue;
        }
        // Beyond the budget the page waits on disk until it is staged.
        const QString path =
            QDir(spillFolder).filePath(QStringLiteral("page-%1.%2").arg(i + 1, 4, 10, QLatin1Char('0'))
                                           .arg(image.format() == QImage::Format_Grayscale8 ? "pgm" : "ppm"));
        QString spillError;
        if (spillFolder.isEmpty() || !ensurePrivateFolder(spillFolder, &spillError) ||
            !spillPage(image, path, &spillError)) {
            qWarning() << "[EnterpriseAudit] 生成打印审计成稿失败:" << spillError;
            dropPages();
            break;
        }
        submission.pageImages.append({QImage(), dpi, path, image.size()});
    }
    return submission;
}

void recordPrintAudit(const QList<PrintJobPage>& pages, const PlatformPrintOutcome& outcome,
                      const QDateTime& startedAtUtc, const QDateTime& finishedAtUtc, const QString& error)
{
    doc::audit::DeviceAuditManager& manager = doc::audit::DeviceAuditManager::instance();
    if (!manager.isBound() || outcome.status == static_cast<int>(PlatformPrintStatus::Cancelled)
        || !outcome.settingsAccepted) {
        return;
    }
    // Without a private folder the event keeps only the pages the memory budget holds.
    const QString eventFolder = createPrintAuditSpillFolder(nullptr);
    const PrintAuditSubmission submission = buildPrintAuditSubmission(
        pages, outcome, startedAtUtc, finishedAtUtc, error, kPrintAuditMemoryBudget, eventFolder);
    QString message;
    if (!manager.submitEvent(submission.event, submission.pageImages, &message)) {
        qWarning() << "[EnterpriseAudit] 打印事件入队失败:" << message;
        if (!eventFolder.isEmpty()) {
            removeTreeNoFollow(eventFolder);
        }
    }
}
