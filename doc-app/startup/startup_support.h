#pragma once

#include <QtCore/QStringList>

// The rules of the program's start-up, kept apart from the order of its
// steps so they can be checked on their own.

// OpenCV's worker threads: a third of the machine, between 1 and 4.
int openCvThreadCountFor(int idealThreadCount);

// Registers the font files with the application font database and returns
// the family names they provide, each once; missing or unreadable files are
// logged and skipped.
QStringList loadApplicationFonts(const QStringList& paths);

// The family list of the application font for a language tag: the
// traditional Chinese UI fonts for "zh-TW", the platform default's families
// for "en", then the bundled sans and serif families and the Noto names.
QStringList applicationFontFamilies(const QString& languageTag, const QStringList& defaultFamilies,
                                    const QStringList& sansFamilies, const QStringList& serifFamilies);
