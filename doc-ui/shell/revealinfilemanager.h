#pragma once

#include <QtCore/QString>

// Shows a saved or exported file selected in the desktop's file manager, or
// opens a folder there. True when the file manager was reached; callers word
// a false result themselves.
bool revealInFileManager(const QString& path);

// What revealInFileManager would show for `path`: a file to select, a folder
// to open, or nothing.
struct RevealTarget {
    enum class Kind { None, SelectFile, OpenFolder };
    Kind kind = Kind::None;
    QString path;
};
RevealTarget revealTargetFor(const QString& path);
