#pragma once

#include <QString>

// The models root: QUILLO_MODEL_DIR when it names an existing entry, else the
// first existing folder of "../resources/models", "../Resources/models",
// "resources/models", "Resources/models" under the application directory;
// empty (with one warning) when none exists.
QString resolveModelDirectory();

// The same search with the application directory given, for callers and
// tests that are not the installed program.
QString resolveModelDirectory(const QString& applicationDir);

// resolveModelDirectory() computed once per process; every model user goes
// through this so the search and its warning happen at most once.
QString cachedModelDirectory();
