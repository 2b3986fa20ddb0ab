/*
 * Holds one fixed list of opening and closing markup tags, built on the first call and returned by
 * reference afterwards.
 */
#pragma once

#include <QStringList>

namespace doc::ppstructure {

// The formatting tags the text recogniser may write into its text.
inline const QStringList& recogniserFormattingTags()
{
    // Entries are not ordered in pairs: the opening sup is followed by the closing sub. Match by
    // text, not position.
    static const QStringList tags{
        QStringLiteral("<strike>"),    QStringLiteral("</strike>"),    QStringLiteral("<sup>"),
        QStringLiteral("</sub>"),      QStringLiteral("<b>"),          QStringLiteral("</b>"),
        QStringLiteral("<sub>"),       QStringLiteral("</sup>"),       QStringLiteral("<overline>"),
        QStringLiteral("</overline>"), QStringLiteral("<underline>"), QStringLiteral("</underline>"),
        QStringLiteral("<i>"),         QStringLiteral("</i>"),
    };
    return tags;
}

} // namespace doc::ppstructure
