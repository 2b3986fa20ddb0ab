#pragma once

#include <QByteArray>
#include <QList>

namespace doc::fileio {

// A small PDF file written object by object, with its cross-reference
// table: the one-page PDFs black-and-white pages are imported from.
// Objects are numbered from 1 in the order they are added.
class SmallPdf
{
public:
    SmallPdf();

    // The number the next object gets.
    int nextNumber() const { return int(m_offsets.size()) + 1; }
    // Appends an object with the body; returns its number.
    int add(const QByteArray& body);
    // Appends a stream: `entries` are its dictionary's entries besides
    // /Length.
    int addStream(const QByteArray& entries, const QByteArray& data);
    // The complete file, object `root` its catalog.
    QByteArray finish(int root) const;

private:
    QByteArray m_pdf;
    QList<qsizetype> m_offsets;
};

} // namespace doc::fileio
