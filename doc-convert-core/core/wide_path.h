#pragma once

#include <filesystem>
#include <string>

namespace doc::convert {

// File paths cross the conversion core as wide strings. The standard
// library converts those to the file system's bytes through the global C++
// locale, which is the classic one in a program and rejects every non-ASCII
// character, so a models folder below "/home/张三" could never be opened.
// These convert as UTF-8 whatever the locale.
std::filesystem::path filesystemPath(const std::wstring& path);
std::wstring widePath(const std::filesystem::path& path);

std::string wideToUtf8(const std::wstring& text);
// Malformed UTF-8 reads as U+FFFD.
std::wstring utf8ToWide(const std::string& text);

} // namespace doc::convert
