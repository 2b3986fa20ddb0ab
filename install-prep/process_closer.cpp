#include "install-prep/process_closer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <dirent.h>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

namespace installprep {

namespace {

constexpr int kServiceExitMs = 60'000;
constexpr int kTerminateExitMs = 5'000;
constexpr int kExitingGraceMs = 1'000;
constexpr const char* kSocketPrefix = "QuilloService-v1-";
constexpr const char kShutdownRequest[] = "{\"command\":\"shutdown\"}\n";
constexpr int kShutdownRequestSize = sizeof(kShutdownRequest) - 1;

// A process handle that stays bound to one process even when its id is
// reused after it ends.
class ProcessHandle {
public:
    explicit ProcessHandle(int pid)
        : fd_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)))
        , error_(fd_ < 0 ? errno : 0)
    {
    }
    ~ProcessHandle()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;

    bool valid() const { return fd_ >= 0; }
    int error() const { return error_; }

    // Waits up to `ms` for the process to end.
    bool waitEnded(int ms) const
    {
        pollfd entry{fd_, POLLIN, 0};
        int result = 0;
        do {
            result = ::poll(&entry, 1, ms);
        } while (result < 0 && errno == EINTR);
        return result > 0;
    }
    bool ended() const { return waitEnded(0); }
    bool kill() const { return ::syscall(SYS_pidfd_send_signal, fd_, SIGKILL, nullptr, 0) == 0; }

private:
    int fd_ = -1;
    int error_ = 0;
};

constexpr std::string_view kDeletedSuffix = " (deleted)";

// The path the kernel shows for a process's executable: canonical, and
// marked " (deleted)" once the file was replaced or removed while it runs.
std::string executableOf(int pid, bool& read, bool* deleted = nullptr)
{
    std::error_code error;
    std::string target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
    read = !error;
    const bool gone = read && target.size() > kDeletedSuffix.size() && target.ends_with(kDeletedSuffix);
    if (gone) {
        target.resize(target.size() - kDeletedSuffix.size());
    }
    if (deleted) {
        *deleted = gone;
    }
    return read ? target : std::string();
}

// A component as the kernel names a running copy of it: its canonical path
// (a symlinked installation root resolved), and its file's identity.
struct ComponentImage {
    std::string path;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
};

ComponentImage componentImage(const std::string& expectedPath)
{
    ComponentImage image;
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(expectedPath, error);
    image.path = error ? expectedPath : canonical.string();
    struct stat file {};
    if (::stat(image.path.c_str(), &file) == 0) {
        image.exists = true;
        image.device = file.st_dev;
        image.inode = file.st_ino;
    }
    return image;
}

// The same path, letter for letter (Linux paths are case-sensitive: a
// case-twin folder is another installation); a running image whose file is
// still there must be that very file, device and inode.
bool imageMatches(int pid, const ComponentImage& expected, bool& queried)
{
    bool deleted = false;
    const std::string image = executableOf(pid, queried, &deleted);
    if (!queried || image != expected.path) {
        return false;
    }
    if (deleted || !expected.exists) {
        return true;
    }
    struct stat running {};
    if (::stat(("/proc/" + std::to_string(pid) + "/exe").c_str(), &running) != 0) {
        queried = false;
        return false;
    }
    return running.st_dev == expected.device && running.st_ino == expected.inode;
}

// Confirms the image on an open handle: the executable is read while the
// handle shows the process still running, so the id still names it.
bool confirmImage(const ProcessHandle& handle, int pid, const ComponentImage& expected, bool& queried)
{
    const bool matches = imageMatches(pid, expected, queried);
    if (handle.ended()) {
        queried = false;
        return false;
    }
    return matches;
}

std::u16string processLabel(const std::string& expectedPath, int pid)
{
    return u"\r\n" + fromUtf8(expectedPath) + u"（PID " + fromUtf8(std::to_string(pid)) + u"）";
}

// Sends the shutdown request over the socket whose server is `pid`.
bool requestServiceShutdown(int pid)
{
    const std::string folder = serviceSocketDirectory();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        return false;
    }
    bool sent = false;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, std::strlen(kSocketPrefix), kSocketPrefix) != 0) {
            continue;
        }
        const std::string path = folder + "/" + name;
        sockaddr_un address{};
        if (path.size() >= sizeof(address.sun_path)) {
            continue;
        }
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            continue;
        }
        ucred peer{};
        socklen_t length = sizeof(peer);
        // Only the service being stopped hears the request: a socket served
        // by any other process is closed untouched.
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0
            && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.pid == pid) {
            sent = ::send(fd, kShutdownRequest, kShutdownRequestSize, MSG_NOSIGNAL) == kShutdownRequestSize;
            ::close(fd);
            break;
        }
        ::close(fd);
    }
    ::closedir(dir);
    return sent;
}

} // namespace

std::u16string fromUtf8(const std::string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t code = c;
        int extra = 0;
        if (c >= 0xF0) {
            code = c & 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            code = c & 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            code = c & 0x1F;
            extra = 1;
        }
        ++i;
        for (int k = 0; k < extra && i < text.size(); ++k, ++i) {
            code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

void writeMessage(const std::u16string& text)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    const ssize_t ignored = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    (void)ignored;
}

std::string serviceSocketDirectory()
{
    if (const char* folder = std::getenv("QUILLO_SERVICE_SOCKET_DIR"); folder && *folder) {
        return folder;
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        return runtime;
    }
    return "/tmp";
}

bool processImageMatches(int pid, const std::string& expectedPath, bool& queried)
{
    return imageMatches(pid, componentImage(expectedPath), queried);
}

int closeInstalledProcesses(const std::string& expectedPath, int componentIndex, bool& found)
{
    DIR* proc = ::opendir("/proc");
    if (!proc) {
        writeMessage(u"无法读取进程列表。");
        return 32;
    }
    const ComponentImage expected = componentImage(expectedPath);
    const std::string expectedName = std::filesystem::path(expected.path).filename().string();
    int result = 0;
    for (;;) {
        errno = 0;
        dirent* entry = ::readdir(proc);
        if (!entry) {
            if (errno != 0) {
                writeMessage(u"读取进程列表失败。");
                result = 32;
            }
            break;
        }
        char* end = nullptr;
        const long value = std::strtol(entry->d_name, &end, 10);
        if (!end || *end != '\0' || value <= 0) {
            continue;
        }
        const int pid = static_cast<int>(value);
        bool read = false;
        const std::string image = executableOf(pid, read);
        // A process whose executable cannot be read is not ours to judge by
        // name here; its path is checked below once it has the right name.
        std::string name = read ? std::filesystem::path(image).filename().string() : std::string();
        if (!read) {
            char comm[64] = {};
            if (FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/comm").c_str(), "r")) {
                if (std::fgets(comm, sizeof(comm), file)) {
                    name = comm;
                    name.erase(name.find_last_not_of('\n') + 1);
                }
                std::fclose(file);
            }
            // The kernel keeps only 15 characters of a process name.
            if (name.empty() || name != expectedName.substr(0, 15)) {
                continue;
            }
        } else if (name != expectedName) {
            continue;
        }
        const ProcessHandle first(pid);
        if (!first.valid()) {
            if (first.error() == ESRCH) {
                continue;
            }
            writeMessage(u"无法核对进程路径，PID " + fromUtf8(std::to_string(pid)));
            result = 32;
            break;
        }
        bool queried = false;
        if (!confirmImage(first, pid, expected, queried)) {
            // A process on its way out has already dropped its executable
            // link; it is no obstacle once it has ended.
            if (queried || first.waitEnded(kExitingGraceMs)) {
                continue;
            }
            writeMessage(u"无法核对进程路径，PID " + fromUtf8(std::to_string(pid)));
            result = 32;
            break;
        }
        found = true;
        bool stopped = false;
        if (componentIndex == 1 && requestServiceShutdown(pid) && first.waitEnded(kServiceExitMs)) {
            stopped = true;
        }
        if (!stopped) {
            const ProcessHandle second(pid);
            if (first.ended()) {
                stopped = true;
            } else if (second.valid() && confirmImage(second, pid, expected, queried)) {
                stopped = (second.kill() || second.ended()) && second.waitEnded(kTerminateExitMs);
            }
        }
        if (!stopped) {
            writeMessage(u"无法退出Vellumo组件。" + processLabel(expectedPath, pid));
            result = 32;
            break;
        }
    }
    ::closedir(proc);
    return result;
}

} // namespace installprep
