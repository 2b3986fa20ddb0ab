#pragma once

#include <string>
#include <vector>

namespace installprep {

inline constexpr int kExitOk = 0;
inline constexpr int kExitInvalid = 13;
inline constexpr int kExitBlocked = 32;

// The components in the order they are stopped; index 1 is the service.
inline const char* const kComponentNames[] = {"QuilloTool", "QuilloService", "QuilloScannerProbe"};

bool isAbsoluteInstallRoot(const std::string& root);
// "." and name/".." elements gone, separator runs collapsed; a trailing
// separator stays. The file system is not consulted.
std::string normaliseRoot(const std::string& root);
std::string joinPath(const std::string& base, const std::string& relative);

bool isValidUtf8(const std::string& text);
// A relative path below the root, in normal form.
bool isValidManifestLine(const std::string& line);
bool isCompletenessMarker(const std::string& line);

// 0 when the file is absent or can be opened for writing with nobody else
// holding a lock on it; else the error number. Waits up to `waitMs` for a
// lock to go.
int checkWritable(const std::string& path, int waitMs = 3000);

// The whole run: stop the components, then check the manifest's files.
int runInstallPrep(const std::vector<std::string>& arguments);

} // namespace installprep
