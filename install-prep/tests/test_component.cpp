// A stand-in for a running component of an installation.
//   sleep                       runs until it is ended
//   service <dir> <name> <exit> serves <dir>/<name>; on the shutdown request
//                               it exits when <exit> is "1", else keeps running
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc >= 5 && std::strcmp(argv[1], "service") == 0) {
        const std::string path = std::string(argv[2]) + "/" + argv[3];
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        ::unlink(path.c_str());
        if (::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(server, 4) != 0) {
            return 2;
        }
        for (;;) {
            const int client = ::accept(server, nullptr, nullptr);
            if (client < 0) {
                continue;
            }
            char request[64] = {};
            const ssize_t got = ::read(client, request, sizeof(request) - 1);
            ::close(client);
            if (got == 23 && std::strcmp(request, "{\"command\":\"shutdown\"}\n") == 0 && std::strcmp(argv[4], "1") == 0) {
                ::unlink(path.c_str());
                return 0;
            }
        }
    }
    for (;;) {
        ::pause();
    }
}
