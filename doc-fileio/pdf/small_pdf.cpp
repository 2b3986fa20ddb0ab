/*
 * Builds a PDF in memory by appending numbered objects to one buffer and noting the offset each
 * starts at, from which finish() writes the cross-reference table.
 */
#include "doc-fileio/pdf/small_pdf.h"

namespace doc::fileio {

SmallPdf::SmallPdf()
    // The binary comment tells transfer programs the file is not text.
    : m_pdf("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n")
{
}

int SmallPdf::add(const QByteArray& body)
{
    m_offsets.append(m_pdf.size());
    m_pdf += QByteArray::number(m_offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    return int(m_offsets.size());
}

int SmallPdf::addStream(const QByteArray& entries, const QByteArray& data)
{
    return add("<< " + entries + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data
               + "\nendstream");
}

QByteArray SmallPdf::finish(int root) const
{
    QByteArray pdf = m_pdf;
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(m_offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : m_offsets) {
        // Entries must be exactly 20 bytes, as readers seek by that width; the first object,
        // behind the 15-byte header, gives "0000000015 00000 n ".
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + QByteArray::number(m_offsets.size() + 1) + " /Root " + QByteArray::number(root)
        + " 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace doc::fileio
