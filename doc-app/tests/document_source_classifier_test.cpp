/*
 * Takes the open and insert dialogs' filter strings apart and hands each pattern to the
 * classifiers in doc-fileio, so a pattern they do not know fails the test.
 */
#include "doc-app/classification/document_source_classifier.h"
#include "doc-fileio/document/source_classifier.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Returns the patterns in the first pair of brackets: "Images (*.png *.jpg)" gives *.png and
// *.jpg. Without brackets the capture is empty and so is the list.
QStringList patternsOf(const QString& filterEntry)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("\\(([^)]*)\\)")).match(filterEntry);
    return match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The dialogs offer exactly what the classifier accepts, so nothing can be
// picked that then fails to open, and nothing openable is hidden.
TEST(DocumentSourceDialogFilters, OfferExactlyTheSupportedFiles)
{
    for (const QString& filter : {doc::app::openFileDialogFilter(), doc::app::insertFileDialogFilter()}) {
        const QStringList entries = filter.split(QStringLiteral(";;"));
        ASSERT_EQ(entries.size(), 4);
        const QStringList all = patternsOf(entries[0]);
        const QStringList images = patternsOf(entries[1]);
        EXPECT_EQ(all, (images + QStringList{QStringLiteral("*.pdf"), QStringLiteral("*.ofd")}));
        EXPECT_EQ(images.size(), 8);
        for (const QString& pattern : images) {
            // mid(2) drops "*." to leave the bare suffix; mid(1) further down keeps the dot, so
            // "*.png" is tried as /x/file.png.
            EXPECT_TRUE(doc::fileio::isSupportedImageSuffix(pattern.mid(2))) << pattern.toStdString();
        }
        for (const QString& pattern : all) {
            EXPECT_TRUE(doc::fileio::classifyDocumentSourcePath(QStringLiteral("/x/file") + pattern.mid(1)).supported);
        }
        EXPECT_EQ(patternsOf(entries[2]), QStringList{QStringLiteral("*.pdf")});
        EXPECT_EQ(patternsOf(entries[3]), QStringList{QStringLiteral("*.ofd")});
    }
}

} // namespace
