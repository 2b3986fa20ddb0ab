#include "install-prep/install_prep.h"

#include "install-prep/process_closer.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace installprep {

namespace {

constexpr int kComponentWindowMs = 90'000;
constexpr int kLockRetryMs = 150;

using Clock = std::chrono::steady_clock;

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

std::vector<std::string> elementsOf(const std::string& path)
{
    std::vector<std::string> elements;
    std::string current;
    for (const char c : path) {
        if (isSeparator(c)) {
            if (!current.empty()) {
                elements.push_back(current);
            }
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) {
        elements.push_back(current);
    }
    return elements;
}

// Neither a lock held through flock nor one through fcntl may be on the file.
bool lockedByOthers(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return errno == EWOULDBLOCK;
    }
    ::flock(fd, LOCK_UN);
    struct flock query {};
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    return ::fcntl(fd, F_GETLK, &query) == 0 && query.l_type != F_UNLCK;
}

std::u16string overwriteMessage(const std::string& target, int error)
{
    return u"无法覆盖以下文件，请关闭占用程序或检查权限。\r\n" + fromUtf8(target) + u"\r\n系统错误 "
           + fromUtf8(std::to_string(error));
}

} // namespace

bool isAbsoluteInstallRoot(const std::string& root)
{
    return !root.empty() && root.front() == '/';
}

std::string normaliseRoot(const std::string& root)
{
    std::vector<std::string> kept;
    for (const std::string& element : elementsOf(root)) {
        if (element == ".") {
            continue;
        }
        if (element == ".." && !kept.empty() && kept.back() != "..") {
            kept.pop_back();
            continue;
        }
        kept.push_back(element);
    }
    std::string out = isSeparator(root.empty() ? ' ' : root.front()) ? "/" : "";
    for (size_t i = 0; i < kept.size(); ++i) {
        out += (i ? "/" : "") + kept[i];
    }
    if (root.size() > 1 && isSeparator(root.back()) && out.back() != '/') {
        out += '/';
    }
    return out;
}

std::string joinPath(const std::string& base, const std::string& relative)
{
    if (base.empty() || base.back() == '/') {
        return base + relative;
    }
    return base + "/" + relative;
}

bool isValidUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size()) {
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are invalid.
        if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF))
            || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

bool isValidManifestLine(const std::string& line)
{
    if (line.empty() || isSeparator(line.front())) {
        return false;
    }
    // A drive or other root name is no path below the root either.
    if (line.size() >= 2 && line[1] == ':') {
        return false;
    }
    const std::vector<std::string> elements = elementsOf(line);
    if (elements.size() == 1 && elements.front() == ".") {
        return true;
    }
    for (const std::string& element : elements) {
        if (element == "." || element == "..") {
            return false;
        }
    }
    return !elements.empty();
}

bool isCompletenessMarker(const std::string& line)
{
    const std::vector<std::string> marker = {"bin", kComponentNames[0]};
    return !line.empty() && !isSeparator(line.back()) && elementsOf(line) == marker;
}

int checkWritable(const std::string& path, int waitMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        int error = 0;
        if (fd < 0) {
            error = errno;
            if (error == ENOENT || error == ENOTDIR) {
                return 0;
            }
        } else {
            const bool locked = lockedByOthers(fd);
            ::close(fd);
            if (!locked) {
                return 0;
            }
            error = EWOULDBLOCK;
        }
        const bool transient = error == EWOULDBLOCK || error == ETXTBSY;
        if (!transient || Clock::now() >= deadline) {
            return error;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kLockRetryMs));
    }
}

int runInstallPrep(const std::vector<std::string>& arguments)
{
    if (arguments.size() != 2 || !isAbsoluteInstallRoot(arguments[0])) {
        return kExitInvalid;
    }
    const std::string& manifest = arguments[1];
    const bool haveManifest = !(manifest.empty() || manifest == "-");
    const std::string root = normaliseRoot(arguments[0]);
    const std::string componentDir = joinPath(root, "bin");

    const auto deadline = Clock::now() + std::chrono::milliseconds(kComponentWindowMs);
    for (;;) {
        bool found = false;
        for (int index = 0; index < 3; ++index) {
            const int result = closeInstalledProcesses(joinPath(componentDir, kComponentNames[index]), index, found);
            if (result != 0) {
                return result;
            }
        }
        if (!found) {
            break;
        }
        if (Clock::now() >= deadline) {
            writeMessage(u"等待进程退出超时，请重试。");
            return kExitBlocked;
        }
    }
    if (!haveManifest) {
        return kExitOk;
    }

    std::ifstream stream(manifest, std::ios::binary);
    bool markerSeen = false;
    std::string line;
    while (stream && std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!isValidUtf8(line)) {
            writeMessage(u"安装路径或文件清单编码无效。");
            return kExitInvalid;
        }
        if (!isValidManifestLine(line)) {
            writeMessage(u"安装文件清单无效。");
            return kExitInvalid;
        }
        markerSeen = markerSeen || isCompletenessMarker(line);
        std::string relative = line;
        for (char& c : relative) {
            if (c == '\\') {
                c = '/';
            }
        }
        const std::string target = joinPath(root, relative);
        if (const int error = checkWritable(target); error != 0) {
            writeMessage(overwriteMessage(target, error));
            return kExitBlocked;
        }
    }
    if (stream.eof() && !stream.bad() && markerSeen) {
        return kExitOk;
    }
    writeMessage(u"无法读取完整的安装文件清单。");
    return kExitInvalid;
}

} // namespace installprep
