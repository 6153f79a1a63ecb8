#include "wine_ports.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

#include "child_process.h"

namespace {

const char wine_program[] = "/usr/lib/wine/wine64";
const char wine_server[] = "/usr/lib/wine/wineserver";
const char ports_key[] = "HKLM\\Software\\Wine\\Ports";

void registry(const std::vector<std::string>& arguments)
{
    std::vector<std::string> words = {wine_program, "reg"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    if (run_in_prefix(words) != 0)
        throw std::runtime_error("wine reg " + arguments.front() + " " + ports_key + " failed");
}

// Ends every process of the prefix and its server, then starts a persistent
// server and the prefix's services again, which map the ports anew.
void restart_prefix()
{
    run_in_prefix({wine_server, "-k"});
    run_in_prefix({wine_server, "-w"});
    run_in_prefix({wine_server, "-p"});
    run_in_prefix({wine_program, "wineboot"});
}

}  // namespace

// As the test script runs Wine's own commands: without input, and without
// the output of the server and its services, which would hold the test's
// output pipes.
int run_in_prefix(const std::vector<std::string>& words)
{
    child_process command(child_command(words)
                              .redirect(STDIN_FILENO, "/dev/null", O_RDONLY)
                              .redirect(STDOUT_FILENO, "/dev/null", O_WRONLY)
                              .redirect(STDERR_FILENO, "/dev/null", O_WRONLY));
    return exit_code_of(command.wait());
}

wine_ports_mapping::wine_ports_mapping(const std::map<std::string, std::string>& ports)
    : ports_(ports)
{
    for (const auto& port : ports_)
        registry({"add", ports_key, "/v", port.first, "/t", "REG_SZ", "/d", port.second, "/f"});
    restart_prefix();
}

wine_ports_mapping::~wine_ports_mapping()
{
    for (const auto& port : ports_)
        run_in_prefix({wine_program, "reg", "delete", ports_key, "/v", port.first, "/f"});
    restart_prefix();
}
