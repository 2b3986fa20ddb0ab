#pragma once

#include <string>

namespace installprep {

// Where the service's shutdown sockets live: QUILLO_SERVICE_SOCKET_DIR, else
// XDG_RUNTIME_DIR, else /tmp.
std::string serviceSocketDirectory();

// Whether the executable of `pid` is `expectedPath`: the same canonical path,
// letter for letter (also when the running file was replaced since, which
// the kernel marks " (deleted)"), and, while the file is there, the same
// device and inode. `queried` tells whether the executable could be read.
bool processImageMatches(int pid, const std::string& expectedPath, bool& queried);

// Ends every running process whose executable is `expectedPath`. Index 1
// (the service) is first asked to stop through its socket. Sets `found`
// when such a process was running. 0 when none is left, 32 after writing
// the message of what could not be checked or stopped.
int closeInstalledProcesses(const std::string& expectedPath, int componentIndex, bool& found);

// The message as UTF-16LE code units on standard output, no line end.
void writeMessage(const std::u16string& text);
std::u16string fromUtf8(const std::string& text);

} // namespace installprep
