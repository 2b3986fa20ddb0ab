#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QFileDialog>

#include <memory>

class QWidget;

// Every file and folder dialog of the program: always the platform's native
// dialog, parented to the caller's window, and checked against the name
// filter, so callers only ever receive files of the formats they asked for.
namespace NativeFileDialogHelper {

// One ";;"-separated entry of a Qt name filter.
struct NameFilter {
    QString filter;
    QString label;
    QStringList patterns;
};

QList<NameFilter> parseNameFilters(const QString& filter);
QStringList filterSuffixes(const QString& filter);
QStringList filterSupportedFiles(const QStringList& paths, const QString& filter, QStringList* rejected = nullptr);
QString ensureSuffix(const QString& path, const QString& filter);
void reportUnsupportedFiles(QWidget* parent, const QStringList& rejected, bool someAccepted);

QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& directory,
                             QFileDialog::Options options = QFileDialog::ShowDirsOnly);
QString getOpenFileName(QWidget* parent, const QString& caption, const QString& directory, const QString& filter,
                        QString* selectedFilter = nullptr, QFileDialog::Options options = {});
QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& directory, const QString& filter,
                             QString* selectedFilter = nullptr, QFileDialog::Options options = {});
QString getSaveFileName(QWidget* parent, const QString& caption, const QString& directory, const QString& filter,
                        QString* selectedFilter = nullptr, QFileDialog::Options options = {});

// What actually shows the dialogs. The default one calls QFileDialog's
// static functions; tests install one that answers from a script.
class DialogBackend
{
public:
    virtual ~DialogBackend() = default;
    virtual QString existingDirectory(QWidget* window, const QString& caption, const QString& directory,
                                      QFileDialog::Options options) = 0;
    virtual QString openFileName(QWidget* window, const QString& caption, const QString& directory,
                                 const QString& filter, QString* selectedFilter, QFileDialog::Options options) = 0;
    virtual QStringList openFileNames(QWidget* window, const QString& caption, const QString& directory,
                                      const QString& filter, QString* selectedFilter, QFileDialog::Options options) = 0;
    virtual QString saveFileName(QWidget* window, const QString& caption, const QString& directory,
                                 const QString& filter, QString* selectedFilter, QFileDialog::Options options) = 0;
};

// Replaces the backend; null restores the native one. Returns the previous.
std::unique_ptr<DialogBackend> setDialogBackend(std::unique_ptr<DialogBackend> backend);

} // namespace NativeFileDialogHelper
