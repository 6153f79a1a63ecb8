// The dashboard's polls of the receiver in a process of their own, for the
// tests of what the serial port says on standard error: one gps_update of
// "\\.\COM5" for every byte read on standard input, each answered with one
// byte on standard output. Given a user id, it first gives up root for it.
#include <grp.h>
#include <unistd.h>

#include <cstdlib>

#include "gps.h"

namespace {

bool become(uid_t user)
{
    return setgroups(0, nullptr) == 0 && setgid(user) == 0 && setuid(user) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && !become(static_cast<uid_t>(std::atoi(argv[1]))))
        return 127;
    gps_device receiver("\\\\.\\COM5", "\\\\.\\COM6");
    char request;
    while (read(STDIN_FILENO, &request, 1) == 1) {
        receiver.gps_update();
        if (write(STDOUT_FILENO, "d", 1) != 1)
            return 1;
    }
    return 0;
}
