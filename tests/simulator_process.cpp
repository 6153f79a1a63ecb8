#include "simulator_process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace {

std::atomic<int> instances{0};

}  // namespace

simulator_process::simulator_process(std::vector<std::string> options)
    : directory_("/tmp/fixwatch-sim-test-" + std::to_string(getpid()) + "-" +
                 std::to_string(instances++)),
      link_(directory_ + "/COM5"), report_(directory_ + "/report")
{
    mkdir(directory_.c_str(), 0755);
    options.insert(options.begin(), {FIXWATCH_SIM, "--link", link_});
    process_ = child_process(
        child_command(options).redirect(STDOUT_FILENO, report_, O_WRONLY | O_CREAT | O_TRUNC));
    for (int i = 0; i < 200 && !link_exists(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
}

simulator_process::~simulator_process()
{
    if (process_.running())
        stop();
    std::remove(report_.c_str());
    rmdir(directory_.c_str());
}

bool simulator_process::link_exists() const
{
    struct stat info;
    return lstat(link_.c_str(), &info) == 0;
}

std::vector<long> simulator_process::reader_speeds() const
{
    std::vector<long> speeds;
    std::ifstream report(report_);
    std::string text;
    long baud = 0;
    while (std::getline(report, text))
        if (std::sscanf(text.c_str(), "reader at %ld baud", &baud) == 1)
            speeds.push_back(baud);
    return speeds;
}

int simulator_process::stop()
{
    // It ends within a second of SIGTERM; one that does not is killed, so
    // that its test fails instead of waiting for ever.
    return process_.stop(std::chrono::seconds(10));
}
