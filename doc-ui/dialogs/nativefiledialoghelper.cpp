/*
 * Sends file and folder questions through one replaceable backend and checks the answers against
 * the name filter. The get functions turn the caller's widget into its window, drop the flag that
 * would ask for a non-native dialog, and call the backend held in backendSlot(). Opened files are
 * then split by filterSupportedFiles() and the refused ones reported, while a save path goes
 * through ensureSuffix() and may send the user back to the dialog. Both checks read the filter
 * through filterSuffixes(), which builds on parseNameFilters().
 */
#include "doc-ui/dialogs/nativefiledialoghelper.h"

#include "doc-ui/widgets/overlaydialog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>

namespace NativeFileDialogHelper {

namespace {

// Forwards to QFileDialog's static functions, which block until the dialog closes and return an
// empty result on cancel. The get functions rely on that, so a replacement backend has to report a
// cancel the same way.
class NativeBackend final : public DialogBackend
{
public:
    QString existingDirectory(QWidget* window, const QString& caption, const QString& directory,
                              QFileDialog::Options options) override
    {
        return QFileDialog::getExistingDirectory(window, caption, directory, options);
    }
    QString openFileName(QWidget* window, const QString& caption, const QString& directory, const QString& filter,
                         QString* selectedFilter, QFileDialog::Options options) override
    {
        return QFileDialog::getOpenFileName(window, caption, directory, filter, selectedFilter, options);
    }
    QStringList openFileNames(QWidget* window, const QString& caption, const QString& directory, const QString& filter,
                              QString* selectedFilter, QFileDialog::Options options) override
    {
        return QFileDialog::getOpenFileNames(window, caption, directory, filter, selectedFilter, options);
    }
    QString saveFileName(QWidget* window, const QString& caption, const QString& directory, const QString& filter,
                         QString* selectedFilter, QFileDialog::Options options) override
    {
        return QFileDialog::getSaveFileName(window, caption, directory, filter, selectedFilter, options);
    }
};

// Created on first use and handed out by reference, so that setDialogBackend() can exchange the
// object inside the slot.
std::unique_ptr<DialogBackend>& backendSlot()
{
    static std::unique_ptr<DialogBackend> backend = std::make_unique<NativeBackend>();
    return backend;
}

// Attaches dialogs to the top-level window rather than to the small widget that asked. A null
// parent stays null and gives a dialog without an owner.
QWidget* dialogWindow(QWidget* parent)
{
    return parent ? parent->window() : nullptr;
}

// Clears one flag and passes the others on, so a caller that sets DontUseNativeDialog still gets
// the native dialog.
QFileDialog::Options nativeOnly(QFileDialog::Options options)
{
    return options & ~QFileDialog::Options(QFileDialog::DontUseNativeDialog);
}

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// The suffix list lost the case the user typed, so the name they confirmed
// may not be the file that gets written: ask before replacing that one.
bool confirmReplacingAdjustedPath(QWidget* parent, const QString& adjusted)
{
    auto* dialog = new OverlayDialog(dialogWindow(parent));
    dialog->setTitle(QCoreApplication::translate("Quillo::doc-ui/dialogs/nativefiledialoghelper", "文件已存在"));
    dialog->setMessage(QCoreApplication::translate("Quillo::doc-ui/dialogs/nativefiledialoghelper",
                                                   "按所选格式补上扩展名后，文件名变为“%1”，该文件已存在。"
                                                   "要替换它吗？")
                           .arg(fileNameOf(adjusted)));
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/dialogs/nativefiledialoghelper", "取消"),
                      QStringLiteral("cancel"), true);
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/dialogs/nativefiledialoghelper", "替换"),
                      QStringLiteral("replace"), false);
    // Only the replace button counts as consent; any other result keeps the existing file.
    return dialog->exec() == QLatin1String("replace");
}

} // namespace

// The old backend is moved out before the slot is refilled, since the assignment would otherwise
// destroy it. The slot is never left null, which lets the get functions use it unchecked. Passing
// the returned pointer back in later restores the earlier backend.
std::unique_ptr<DialogBackend> setDialogBackend(std::unique_ptr<DialogBackend> backend)
{
    std::unique_ptr<DialogBackend> previous = std::move(backendSlot());
    backendSlot() = backend ? std::move(backend) : std::make_unique<NativeBackend>();
    return previous;
}

// "Images (*.png *.jpg);;All (*)" gives two entries: label "Images" with patterns "*.png" and
// "*.jpg", then label "All" with "*". Blank parts between separators are dropped.
QList<NameFilter> parseNameFilters(const QString& filter)
{
    // The pattern list is the last pair of parentheses, because nothing but blanks may follow it.
    // "Scan (A4) (*.pdf)" therefore keeps "Scan (A4)" as its label.
    static const QRegularExpression entryPattern(QStringLiteral(R"(^\s*(.*?)\s*\(([^()]*)\)\s*$)"));
    static const QRegularExpression blanks(QStringLiteral(R"(\s+)"));
    QList<NameFilter> entries;
    for (const QString& part : filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        const QString trimmed = part.trimmed();
        if (trimmed.isEmpty()) {
            continue;
        }
        NameFilter entry;
        entry.filter = trimmed;
        const QRegularExpressionMatch match = entryPattern.match(trimmed);
        if (match.hasMatch()) {
            entry.label = match.captured(1).trimmed();
            entry.patterns = match.captured(2).split(blanks, Qt::SkipEmptyParts);
        } else {
            // Text without a closing pattern list serves as the label, and the entry adds no
            // patterns to filterSuffixes().
            entry.label = trimmed;
        }
        entries.append(entry);
    }
    return entries;
}

// Returns whole patterns such as "*.png", not bare suffixes, merged over all entries. "*.PNG"
// after "*.png" is dropped as a duplicate. The filter's order is kept because ensureSuffix() takes
// its default from the front.
QStringList filterSuffixes(const QString& filter)
{
    QStringList patterns;
    for (const NameFilter& entry : parseNameFilters(filter)) {
        for (const QString& pattern : entry.patterns) {
            if (!patterns.contains(pattern, Qt::CaseInsensitive)) {
                patterns.append(pattern);
            }
        }
    }
    return patterns;
}

// Puts each path into exactly one of two lists, keeping the order. With "*.png *.jpg", "a.PNG" is
// accepted and "b.gif" refused. A filter that yields no patterns, or one holding a bare "*",
// accepts everything.
QStringList filterSupportedFiles(const QStringList& paths, const QString& filter, QStringList* rejected)
{
    const QStringList patterns = filterSuffixes(filter);
    QList<QRegularExpression> expressions;
    bool acceptsAll = patterns.isEmpty();
    for (const QString& pattern : patterns) {
        if (pattern == QLatin1String("*")) {
            acceptsAll = true;
        }
        // The converted wildcard is anchored at both ends, so "*.png" does not match "a.png.bak".
        expressions.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                              QRegularExpression::CaseInsensitiveOption));
    }
    QStringList accepted;
    QStringList refused;
    for (const QString& path : paths) {
        const QString name = fileNameOf(path);
        const bool matches =
            acceptsAll
            || std::any_of(expressions.cbegin(), expressions.cend(),
                           [&name](const QRegularExpression& expression) { return expression.match(name).hasMatch(); });
        (matches ? accepted : refused).append(path);
    }
    if (rejected) {
        *rejected = refused;
    }
    return accepted;
}

// Gives the path a suffix the filter allows and changes nothing on disk. An empty path, which is
// how a cancelled dialog arrives, stays empty.
QString ensureSuffix(const QString& path, const QString& filter)
{
    if (path.isEmpty()) {
        return path;
    }
    QStringList suffixes;
    for (const QString& pattern : filterSuffixes(filter)) {
        if (!pattern.startsWith(QLatin1String("*."))) {
            continue;
        }
        const QString suffix = pattern.mid(2).trimmed().toLower();
        // Only literal suffixes can be appended, so "*.*" is skipped here just as a bare "*" is
        // above.
        if (!suffix.isEmpty() && !suffix.contains(QLatin1Char('*')) && !suffix.contains(QLatin1Char('?'))
            && !suffixes.contains(suffix)) {
            suffixes.append(suffix);
        }
    }
    if (suffixes.isEmpty()) {
        return path;
    }
    const QString name = fileNameOf(path);
    const QString own = QFileInfo(path).suffix();
    // Case is ignored for the comparison and the user's spelling kept: "Scan.PDF" passes "*.pdf"
    // unchanged.
    if (suffixes.contains(own.toLower())) {
        return path;
    }
    const QString& wanted = suffixes.first();
    // With "*.pdf", "scan.txt" loses its last three characters and becomes "scan.pdf". The size
    // test wants text before the dot: ".txt" has 4 characters, not more than 3 + 1, so it is
    // treated as a name and becomes ".txt.pdf". A plain "scan" also takes the appending path.
    if (!own.isEmpty() && name.size() > own.size() + 1) {
        return path.left(path.size() - own.size()) + wanted;
    }
    return path + QLatin1Char('.') + wanted;
}

void reportUnsupportedFiles(QWidget* parent, const QStringList& rejected, bool someAccepted)
{
    if (rejected.isEmpty()) {
        return;
    }
    QStringList lines;
    // Lists at most five names to keep the message short; seven refused files show as five names
    // and a line counting the other 2.
    for (qsizetype i = 0; i < std::min<qsizetype>(rejected.size(), 5); ++i) {
        lines.append(fileNameOf(rejected.at(i)));
    }
    if (rejected.size() > 5) {
        lines.append(QCoreApplication::translate("Quillo::doc-ui/dialogs/nativefiledialoghelper", "另外 %1 个文件")
                         .arg(rejected.size() - 5));
    }
    // The wording depends on whether anything is left to work with: either the refused files were
    // skipped, or the user has to choose again.
    const QString lead = someAccepted ? QCoreApplication::translate("Quillo::doc-ui/dialogs/nativefiledialoghelper",
                                                                    "以下文件格式不受支持，已忽略：")
                                      : QCoreApplication::translate("Quillo::doc-ui/dialogs/nativefiledialoghelper",
                                                                    "所选文件格式不受支持，请重新选择：");
    auto* dialog = new OverlayDialog(dialogWindow(parent));
    dialog->setTitle(QCoreApplication::translate("Quillo::doc-ui/dialogs/nativefiledialoghelper", "不支持的文件格式"));
    dialog->setMessage(lead + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')));
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/dialogs/nativefiledialoghelper", "确定"),
                      QStringLiteral("ok"), true);
    dialog->exec();
}

// Folders have no name filter to check, so the backend's answer is returned as it is, empty on
// cancel.
QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& directory,
                             QFileDialog::Options options)
{
    return backendSlot()->existingDirectory(dialogWindow(parent), caption, directory, nativeOnly(options));
}

// The file is checked against the whole filter, not just the entry selected in the dialog. A
// refused file is reported and then returned as an empty string, which callers cannot tell from a
// cancel.
QString getOpenFileName(QWidget* parent, const QString& caption, const QString& directory, const QString& filter,
                        QString* selectedFilter, QFileDialog::Options options)
{
    const QString chosen = backendSlot()->openFileName(dialogWindow(parent), caption, directory, filter, selectedFilter,
                                                       nativeOnly(options));
    if (chosen.isEmpty()) {
        return {};
    }
    QStringList rejected;
    const QStringList accepted = filterSupportedFiles({chosen}, filter, &rejected);
    reportUnsupportedFiles(parent, rejected, !accepted.isEmpty());
    return accepted.isEmpty() ? QString() : accepted.first();
}

// A mixed selection is not thrown away: supported files come back in the order chosen, and the
// others are named in one message.
QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& directory, const QString& filter,
                             QString* selectedFilter, QFileDialog::Options options)
{
    const QStringList chosen = backendSlot()->openFileNames(dialogWindow(parent), caption, directory, filter,
                                                            selectedFilter, nativeOnly(options));
    if (chosen.isEmpty()) {
        return {};
    }
    QStringList rejected;
    const QStringList accepted = filterSupportedFiles(chosen, filter, &rejected);
    reportUnsupportedFiles(parent, rejected, !accepted.isEmpty());
    return accepted;
}

// Repeats the dialog until the user cancels, the path needs no further question, or replacing the
// adjusted file is agreed to.
QString getSaveFileName(QWidget* parent, const QString& caption, const QString& directory, const QString& filter,
                        QString* selectedFilter, QFileDialog::Options options)
{
    const QPointer<QWidget> guard(parent);
    QString start = directory;
    for (;;) {
        // A local copy receives the selected entry even when the caller passed no selectedFilter,
        // because the suffix below depends on it.
        QString chosenFilter = selectedFilter ? *selectedFilter : QString();
        const QString chosen = backendSlot()->saveFileName(dialogWindow(parent), caption, start, filter, &chosenFilter,
                                                           nativeOnly(options));
        // If the backend names no entry, the whole filter stands in and its first literal suffix
        // becomes the default.
        if (chosenFilter.isEmpty()) {
            chosenFilter = filter;
        }
        if (selectedFilter) {
            *selectedFilter = chosenFilter;
        }
        // "scan" saved under a "*.pdf" entry becomes "scan.pdf". After a cancel both strings are
        // empty and therefore equal, so the test below returns the empty path.
        const QString adjusted = ensureSuffix(chosen, chosenFilter);
        // The dialog confirmed overwriting `chosen`, not the file the new
        // suffix points at; that one is asked about here, and a "no" goes
        // back to the dialog as the platform does.
        if (adjusted == chosen || !QFileInfo::exists(adjusted) || options.testFlag(QFileDialog::DontConfirmOverwrite)) {
            return adjusted;
        }
        if (confirmReplacingAdjustedPath(parent, adjusted)) {
            return adjusted;
        }
        // The parent may have been destroyed while the question was open; another pass would call
        // window() on it.
        if (parent && !guard) {
            return {};
        }
        // The dialog reopens on the adjusted name, so accepting it unchanged needs no second
        // suffix change.
        start = adjusted;
    }
}

} // namespace NativeFileDialogHelper
