/*
 * Supplies the chooser entries and the concrete output formats, with their texts in the current
 * language. Each lookup goes through tables(), which builds both lists afresh, compares them with
 * the sets kept so far and returns the kept set that matches, adding a new one if none does.
 * Callers therefore receive references and pointers into storage that is shared by the process and
 * guarded by one mutex while it is searched or extended. An id from the chooser becomes a format
 * row through resolve(), which handles the image group and leaves the rest to find().
 */
#include "doc-structure/export/registry/export_format_registry.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <deque>

namespace doc::structure {

namespace {

// Must stay identical to the context literal in the QT_TRANSLATE_NOOP calls below. Qt looks a text
// up by context and source text together, so a mismatch would leave the source text untranslated.
constexpr const char* kContext = "Quillo::doc-structure/export/registry/export_format_registry";

// Texts are marked for the catalogue where they stand and translated each
// time the tables are asked for, so they follow the translator installed at
// start-up (or later) rather than whatever was installed at first use.
QString translated(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

// The list order is the order callers of choices() see. Each id except "image" is also the id of a
// row in makeFormats(); "image" stands for four rows and has none of its own, so it has to pass
// through resolve().
QList<ExportFormatChoice> makeChoices()
{
    const QString document = QStringLiteral("document");
    // The two texts are treated differently: shortLabel arrives ready for display, translated by
    // the caller where needed, while description arrives as source text and is translated here.
    const auto choice = [](const char* id, const QString& shortLabel, const char* description,
                           const QString& icon) {
        return ExportFormatChoice{QString::fromLatin1(id), shortLabel, translated(description), icon};
    };
    return {
        choice("docx", translated(QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry",
                                                     "DOCX(版式)")),
               QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry",
                                 "导出版式还原 Word 文档"),
               document),
        choice("xlsx", QStringLiteral("XLSX(OCR)"),
               QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry",
                                 "导出已识别的表格为 Excel 文档"),
               document),
        choice("ofd", QStringLiteral("OFD"),
               QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry", "国标 OFD 版式文档"),
               document),
        choice("dual_ofd",
               translated(QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry",
                                            "双层OFD(OCR)")),
               QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry",
                                 "OFD 含 OCR 文本层，可搜索可复制"),
               document),
        choice("pdf", QStringLiteral("PDF"),
               QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry", "通用 PDF 文档"),
               document),
        choice("dual_pdf",
               translated(QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry",
                                            "双层PDF(OCR)")),
               QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry",
                                 "PDF 含 OCR 文本层，可搜索可复制"),
               document),
        choice("txt", QStringLiteral("TXT(OCR)"),
               QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry", "导出已识别的纯文本"),
               document),
        ExportFormatChoice{QStringLiteral("image"),
                           translated(QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry",
                                                        "图片")),
                           QStringLiteral("JPG / PNG / BMP / TIFF"), QStringLiteral("image")},
    };
}

// Takes label and filter as source texts and translates both. The braces fill ExportOutputFormat
// by position, so the order must follow the struct's fields; the last two are both int, and
// swapping them would still compile.
ExportOutputFormat row(const char* id, const char* choice, const char* label, const char* filter,
                       const char* extension, int recognitionLevel, int multiPage)
{
    return {QString::fromLatin1(id), QString::fromLatin1(choice), translated(label), translated(filter),
            QString::fromLatin1(extension), recognitionLevel, multiPage};
}

// Several rows may share an extension ("pdf" and "dual_pdf" both use ".pdf"), so a row can't be
// found from a file name alone. Among the image rows only "tiff" has multiPage 1, which lets
// buildExportRequest keep the caller's outputMode for it.
QList<ExportOutputFormat> makeFormats()
{
    // Each text carries its context literally: the catalogue scanner does not expand macros.
    return {
        row("pdf", "pdf", QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry", "PDF 文件"),
            QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry", "PDF 文件 (*.pdf)"), ".pdf", 0, 1),
        row("dual_pdf", "dual_pdf", QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry", "双层 PDF (含 OCR 文本层)"),
            QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry", "双层 PDF (含 OCR 文本层) (*.pdf)"), ".pdf", 1, 1),
        row("ofd", "ofd", QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry", "OFD 文件"),
            QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry", "OFD 文件 (*.ofd)"), ".ofd", 0, 1),
        row("dual_ofd", "dual_ofd", QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry", "双层 OFD (含 OCR 文本层)"),
            QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry", "双层 OFD (含 OCR 文本层) (*.ofd)"), ".ofd", 1, 1),
        row("docx", "docx", QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry", "Word 文档（版式）"),
            QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry", "Word 文档（版式） (*.docx)"), ".docx", 2, 1),
        row("xlsx", "xlsx", QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry", "Excel 文档 (OCR)"),
            QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry", "Excel 文档 (OCR) (*.xlsx)"), ".xlsx", 2, 1),
        row("txt", "txt", QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry", "纯文本 (OCR)"),
            QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry", "纯文本 (OCR) (*.txt)"), ".txt", 1, 1),
        row("jpg", "image", QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry", "JPG 图片"),
            QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry", "JPG 图片 (*.jpg *.jpeg)"), ".jpg", 0, 0),
        row("png", "image", QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry", "PNG 图片"),
            QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry", "PNG 图片 (*.png)"), ".png", 0, 0),
        row("bmp", "image", QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry", "BMP 图片"),
            QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry", "BMP 图片 (*.bmp)"), ".bmp", 0, 0),
        row("tiff", "image", QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry", "TIFF 图片"),
            QT_TRANSLATE_NOOP("Quillo::doc-structure/export/registry/export_format_registry", "TIFF 图片 (*.tif *.tiff)"), ".tif", 0, 1),
    };
}

// Both lists of one language, kept together so that they are stored and matched as a unit.
struct Tables {
    QList<ExportFormatChoice> choices;
    QList<ExportOutputFormat> formats;
};

// Compares every field. A field added to the struct has to be added here as well, or two languages
// that differ only in that field would share one kept set.
bool sameChoice(const ExportFormatChoice& a, const ExportFormatChoice& b)
{
    return a.id == b.id && a.shortLabel == b.shortLabel && a.description == b.description && a.iconName == b.iconName;
}

bool sameFormat(const ExportOutputFormat& a, const ExportOutputFormat& b)
{
    return a.id == b.id && a.choiceId == b.choiceId && a.label == b.label && a.dialogFilter == b.dialogFilter
        && a.extension == b.extension && a.recognitionLevel == b.recognitionLevel && a.multiPage == b.multiPage;
}

// The four-iterator form of std::equal also compares the lengths, so lists of different size are
// unequal and neither is read past its end.
bool sameTables(const Tables& a, const Tables& b)
{
    return std::equal(a.choices.begin(), a.choices.end(), b.choices.begin(), b.choices.end(), sameChoice)
        && std::equal(a.formats.begin(), a.formats.end(), b.formats.begin(), b.formats.end(), sameFormat);
}

// The tables in the current language. Every language met keeps its tables
// for the life of the process, so a row handed out stays valid.
const Tables& tables()
{
    static QMutex mutex;
    // A deque because push_back leaves references to its existing elements valid. A vector could
    // move its elements when it grows, and rows handed out earlier would dangle.
    static std::deque<Tables> languages;
    // Built before the lock is taken, so translation lookups don't run under the mutex. The price
    // is a complete build of both lists on each call, even when a matching set is already kept.
    Tables current{makeChoices(), makeFormats()};
    QMutexLocker lock(&mutex);
    for (const Tables& known : languages) {
        // A language is recognised by its resulting texts, not by a name. Switching from A to B
        // and back to A finds the first set again, so the deque grows with the number of distinct
        // results and not with the number of switches.
        if (sameTables(known, current)) {
            return known;
        }
    }
    // The lock is still held while the new entry's address is taken. The caller reads the entry
    // after the lock is gone, which works because entries are never changed or removed once added.
    languages.push_back(std::move(current));
    return languages.back();
}

} // namespace

const QList<ExportFormatChoice>& ExportFormatRegistry::choices()
{
    return tables().choices;
}

// The pointer leads into the kept set of the language current at the call. After a language change
// the same id yields another address, so rows should be compared by id and not by pointer.
const ExportOutputFormat* ExportFormatRegistry::find(const QString& id)
{
    for (const ExportOutputFormat& format : tables().formats) {
        if (format.id == id) {
            return &format;
        }
    }
    return nullptr;
}

// Ids other than "image" ignore the options and may give null when unknown. For "image", a missing
// or unrecognised "imageFormat" falls back to jpg: {"imageFormat": "png"} gives the png row, while
// "PNG" or "jpeg" gives the jpg row, since the comparison is case-sensitive.
const ExportOutputFormat* ExportFormatRegistry::resolve(const QString& id, const QVariantMap& options)
{
    if (id != QLatin1String("image")) {
        return find(id);
    }
    const QString image = options.value(QStringLiteral("imageFormat"), QStringLiteral("jpg")).toString();
    if (image == QLatin1String("png") || image == QLatin1String("bmp") || image == QLatin1String("tiff")) {
        return find(image);
    }
    return find(QStringLiteral("jpg"));
}

// Tests row ids, not chooser ids, so "image" itself gives false. Resolve a chooser id first.
bool isImageExportFormat(const QString& id)
{
    return id == QLatin1String("jpg") || id == QLatin1String("png") || id == QLatin1String("bmp")
        || id == QLatin1String("tiff");
}

// Anything that isn't jpg, bmp or tiff gives "PNG", including ids that are no image at all. Check
// with isImageExportFormat when the id could be of another kind.
QString imageExportFormatName(const QString& id)
{
    if (id == QLatin1String("jpg")) {
        return QStringLiteral("JPEG");
    }
    if (id == QLatin1String("bmp")) {
        return QStringLiteral("BMP");
    }
    if (id == QLatin1String("tiff")) {
        return QStringLiteral("TIFF");
    }
    return QStringLiteral("PNG");
}

} // namespace doc::structure
