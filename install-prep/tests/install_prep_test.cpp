#include "install-prep/install_prep.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace installprep;

namespace {

// An installation folder of its own with running stand-in components.
class Installation : public ::testing::Test {
protected:
    fs::path root;
    // Pids recorded by start(), so that TearDown can end and reap those a test leaves running.
    std::vector<pid_t> children;

    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/quillo-install-XXXXXX";
        root = ::mkdtemp(pattern);
        // Made up front because the manifest tests write bin/QuilloTool through an ofstream, which
        // creates no folders.
        fs::create_directories(root / "bin");
        ::setenv("QUILLO_SERVICE_SOCKET_DIR", root.c_str(), 1);
    }

    void TearDown() override
    {
        for (const pid_t child : children) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        fs::remove_all(root);
    }

    // Copies the stand-in to `bin/<name>` (or `elsewhere`) and starts it.
    pid_t start(const fs::path& executable, const std::vector<std::string>& args)
    {
        // A real copy gives the process an executable path of its own, which is what the tests
        // vary. copy_file without options fails on an existing target, hence the check.
        if (!fs::exists(executable)) {
            fs::create_directories(executable.parent_path());
            fs::copy_file(QUILLO_TEST_COMPONENT, executable);
        }
        const pid_t child = ::fork();
        if (child == 0) {
            // execv wants mutable pointers but leaves the strings alone. If it fails, _exit(127)
            // skips the exit handlers and buffers inherited from the test process, and endOf()
            // would report 1127.
            std::vector<char*> argv{const_cast<char*>(executable.c_str())};
            for (const std::string& arg : args) {
                argv.push_back(const_cast<char*>(arg.c_str()));
            }
            argv.push_back(nullptr);
            ::execv(executable.c_str(), argv.data());
            ::_exit(127);
        }
        children.push_back(child);
        // Gives the child time to exec and, as a service, to bind its socket before the tool looks
        // for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return child;
    }

    // How the child ended: its signal, or 1000 + its exit code; -1 while running.
    static int endOf(pid_t child, int waitMs = 2000)
    {
        int status = 0;
        // Polls every 20 ms, so a waitMs of 200 means 11 looks. The successful look also reaps the
        // child, so its end can be fetched only once.
        for (int waited = 0; waited <= waitMs; waited += 20) {
            if (::waitpid(child, &status, WNOHANG) == child) {
                // The offset keeps the two kinds of ending apart: killed by SIGKILL gives 9, a
                // clean exit gives 1000.
                return WIFSIGNALED(status) ? WTERMSIG(status) : 1000 + WEXITSTATUS(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    // The tool itself, with its UTF-16LE message decoded to UTF-8.
    std::pair<int, std::string> run(const std::vector<std::string>& args)
    {
        std::string command = QUILLO_INSTALL_PREP;
        for (const std::string& arg : args) {
            // Single quotes keep spaces and let an empty argument through as ''. An argument must
            // not contain a single quote itself.
            command += " '" + arg + "'";
        }
        // The pipeline's own status would be iconv's, so the tool's is taken from PIPESTATUS. That
        // is a bash feature, while popen uses sh, which is why the command goes into a script run
        // by bash.
        command += " | iconv -f UTF-16LE -t UTF-8; exit ${PIPESTATUS[0]}";
        const std::string script = (root / "run.sh").string();
        std::ofstream(script) << command;
        FILE* pipe = ::popen(("bash " + script).c_str(), "r");
        std::string output;
        char buffer[512];
        while (size_t n = std::fread(buffer, 1, sizeof(buffer), pipe)) {
            output.append(buffer, n);
        }
        const int status = ::pclose(pipe);
        return {WEXITSTATUS(status), output};
    }

    std::string manifest(const std::string& text)
    {
        // One fixed name, so a later call in the same test replaces the earlier list. Binary mode
        // keeps \r\n and invalid bytes as given.
        const fs::path path = root / "manifest.txt";
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
};

TEST(InstallPrepPaths, RootAndManifestRules)
{
    EXPECT_TRUE(isAbsoluteInstallRoot("/opt/vellumo"));
    EXPECT_FALSE(isAbsoluteInstallRoot("opt/vellumo"));
    EXPECT_FALSE(isAbsoluteInstallRoot(""));
    // The doubled slash, the "." and the "x/.." pair collapse, while the trailing slash stays.
    EXPECT_EQ(normaliseRoot("/opt//vellumo/./x/../"), "/opt/vellumo/");
    EXPECT_EQ(joinPath(normaliseRoot("/opt/vellumo/"), "bin"), joinPath(normaliseRoot("/opt/vellumo"), "bin"));

    struct Case {
        const char* line;
        bool valid;
    };
    // Backslashes count as separators, so "\x" is refused as absolute just like "/etc/passwd". A
    // lone "." passes, but a "." or ".." beside other parts does not.
    for (const Case& c : {Case{"bin/QuilloTool", true}, Case{"bin//a", true}, Case{"bin\\a", true},
                          Case{"bin/", true}, Case{".", true}, Case{"", false}, Case{"/etc/passwd", false},
                          Case{"\\x", false}, Case{"C:/x", false}, Case{"../x", false}, Case{"a/../x", false},
                          Case{"a/./x", false}, Case{"./a", false}}) {
        EXPECT_EQ(isValidManifestLine(c.line), c.valid) << c.line;
    }
    EXPECT_TRUE(isCompletenessMarker("bin/QuilloTool"));
    EXPECT_TRUE(isCompletenessMarker("bin\\QuilloTool"));
    EXPECT_FALSE(isCompletenessMarker("BIN/QuilloTool"));
    EXPECT_TRUE(isValidUtf8("bin/数据.txt"));
    // 0xFF occurs nowhere in UTF-8, E6 95 is a three-byte character cut short, and C0 AF is an
    // overlong form of "/".
    EXPECT_FALSE(isValidUtf8("bin/\xFF"));
    EXPECT_FALSE(isValidUtf8("\xE6\x95"));
    EXPECT_FALSE(isValidUtf8("\xC0\xAF"));
}

TEST_F(Installation, ArgumentErrorsExitWithoutMessage)
{
    EXPECT_EQ(run({"/opt"}), std::make_pair(13, std::string()));
    EXPECT_EQ(run({"/opt", "-", "x"}), std::make_pair(13, std::string()));
    EXPECT_EQ(run({"relative/root", "-"}), std::make_pair(13, std::string()));
}

TEST_F(Installation, StopsOnlyTheComponentsOfThisInstallation)
{
    const pid_t tool = start(root / "bin" / "QuilloTool", {"sleep"});
    const pid_t probe = start(root / "bin" / "QuilloScannerProbe", {"sleep"});
    const pid_t service = start(root / "bin" / "QuilloService",
                                {"service", root.string(), "QuilloService-v1-test", "1"});
    // The same name in another folder belongs to someone else.
    const pid_t stranger = start(root / "other" / "QuilloTool", {"sleep"});

    EXPECT_EQ(run({root.string() + "/", "-"}), std::make_pair(0, std::string()));
    EXPECT_EQ(endOf(tool), SIGKILL);
    EXPECT_EQ(endOf(probe), SIGKILL);
    EXPECT_EQ(endOf(service), 1000); // asked through its socket, it left by itself
    // A result of -1 needs the whole wait to pass, so the wait is kept short for processes
    // expected to survive.
    EXPECT_EQ(endOf(stranger, 200), -1);
}

// Which running process belongs to the installation being prepared, with the
// built tool: a binary replaced while it runs (the kernel shows its path with
// " (deleted)") and a root reached through a symlink are this installation's;
// a folder differing only in letter case, or a file named so, is another's.
TEST_F(Installation, FindsItsOwnProcessesAndNoOneElses)
{
    struct Case {
        const char* name;
        std::function<std::pair<pid_t, std::string>(const fs::path&)> start; // the process and the root to prepare
        bool stopped;
    };
    const std::vector<Case> cases = {
        {"replaced binary", [this](const fs::path& at) {
             const pid_t pid = start(at / "bin" / "QuilloTool", {"sleep"});
             // The new binary is written under another name and renamed over the old one, because
             // a running executable cannot be opened for writing. The process keeps the old file,
             // now without a name.
             fs::copy_file(QUILLO_TEST_COMPONENT, at / "bin" / "QuilloTool.new");
             fs::rename(at / "bin" / "QuilloTool.new", at / "bin" / "QuilloTool");
             return std::make_pair(pid, at.string());
         }, true},
        {"symlinked root", [this](const fs::path& at) {
             // The process runs from the real folder while the tool is given the link, so
             // comparing the two paths as text would miss it.
             const pid_t pid = start(at / "real" / "bin" / "QuilloTool", {"sleep"});
             fs::create_directory_symlink(at / "real", at / "link");
             return std::make_pair(pid, (at / "link").string());
         }, true},
        {"case-twin installation", [this](const fs::path& at) {
             const pid_t pid = start(at / "App" / "bin" / "QuilloTool", {"sleep"});
             fs::create_directories(at / "app" / "bin");
             return std::make_pair(pid, (at / "app").string());
         }, false},
        {"case-twin file name", [this](const fs::path& at) {
             const pid_t pid = start(at / "bin" / "quillotool", {"sleep"});
             return std::make_pair(pid, at.string());
         }, false},
        {"unrelated process", [this](const fs::path& at) {
             const pid_t pid = start(at / "elsewhere" / "QuilloTool", {"sleep"});
             fs::create_directories(at / "bin");
             return std::make_pair(pid, at.string());
         }, false},
    };
    int number = 0;
    for (const Case& c : cases) {
        // A folder per case keeps the processes that survive earlier cases outside the root being
        // prepared.
        const fs::path at = root / ("case" + std::to_string(++number));
        fs::create_directories(at);
        const auto [pid, installRoot] = c.start(at);
        const auto [code, message] = run({installRoot, "-"});
        const int end = endOf(pid, c.stopped ? 2000 : 200);
        std::printf("%-24s exit %d, process %s\n", c.name, code, end == SIGKILL ? "stopped" : end < 0 ? "running" : "ended");
        EXPECT_EQ(code, 0) << c.name << ": " << message;
        EXPECT_EQ(end, c.stopped ? SIGKILL : -1) << c.name;
    }
}

TEST_F(Installation, ServiceThatIgnoresTheRequestIsNotAskedThroughOtherSockets)
{
    // A socket served by another process hears nothing.
    const pid_t impostor = start(root / "other" / "QuilloService",
                                 {"service", root.string(), "QuilloService-v1-other", "1"});
    // Runs as a plain sleeper and serves no socket, so the only socket in the folder is the
    // impostor's and this process has to be killed.
    const pid_t service = start(root / "bin" / "QuilloService", {"sleep"});
    EXPECT_EQ(run({root.string(), ""}).first, 0);
    EXPECT_EQ(endOf(service), SIGKILL);
    // Started with "1", the impostor would have exited with 1000 had the request reached it.
    EXPECT_EQ(endOf(impostor, 200), -1);
}

TEST_F(Installation, ManifestOutcomes)
{
    std::ofstream(root / "bin" / "QuilloTool") << "old";
    struct Case {
        std::string text;
        int code;
        std::string message;
    };
    // CRLF endings and entries whose file or folder is missing pass. A list without bin/QuilloTool
    // counts as incomplete, the same as an empty one, while a blank or climbing line makes it
    // invalid even when that entry is present.
    const std::vector<Case> cases = {
        {"bin/QuilloTool", 0, ""},
        {"bin/QuilloTool\r\nbin/missing\r\nnofolder/x\n", 0, ""},
        {"bin/other\n", 13, "无法读取完整的安装文件清单。"},
        {"", 13, "无法读取完整的安装文件清单。"},
        {"bin/QuilloTool\n\n", 13, "安装文件清单无效。"},
        {"../x\nbin/QuilloTool\n", 13, "安装文件清单无效。"},
        {"bin/\xFF\n", 13, "安装路径或文件清单编码无效。"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run({root.string(), manifest(c.text)}), std::make_pair(c.code, c.message)) << c.text;
    }
    EXPECT_EQ(run({root.string(), (root / "absent.txt").string()}).first, 13);
    EXPECT_EQ(fs::file_size(root / "bin" / "QuilloTool"), 3u); // only opened, never written
}

TEST_F(Installation, LockedFileIsReportedAfterRetriesAndAReleasedOnePasses)
{
    const fs::path target = root / "bin" / "QuilloTool";
    std::ofstream(target) << "old";
    const std::string list = manifest("bin/QuilloTool\n");

    // Close-on-exec, so the tool's own process does not inherit the lock.
    const int holder = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    // An flock belongs to the open file description, so this lock also conflicts with one the tool
    // takes through its own open.
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    const auto started = std::chrono::steady_clock::now();
    const auto [code, message] = run({root.string(), list});
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(code, 32);
    EXPECT_EQ(message, "无法覆盖以下文件，请关闭占用程序或检查权限。\r\n" + target.string() + "\r\n系统错误 "
                           + std::to_string(EWOULDBLOCK));
    EXPECT_GE(waited, std::chrono::milliseconds(2900));

    // Released within the wait, the file passes.
    std::thread release([holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        ::close(holder);
    });
    EXPECT_EQ(run({root.string(), list}).first, 0);
    // The checks above are EXPECT, not ASSERT, so a failure still reaches this join; destroying a
    // joinable thread would terminate the test program.
    release.join();
}

TEST_F(Installation, UnwritableTargetFailsAtOnce)
{
    // A folder where a file is listed can never be opened for writing.
    fs::create_directories(root / "bin" / "QuilloTool");
    const auto started = std::chrono::steady_clock::now();
    const auto [code, message] = run({root.string(), manifest("bin/QuilloTool")});
    // Well under the 2900 ms the locked file takes at least, so this shows that the error was not
    // retried.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2000));
    EXPECT_EQ(code, 32);
    EXPECT_NE(message.find("系统错误 " + std::to_string(EISDIR)), std::string::npos) << message;
}

} // namespace
