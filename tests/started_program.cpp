#include "started_program.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string contents(std::FILE* file)
{
    std::string text;
    std::rewind(file);
    char buffer[4096];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, count);
    return text;
}

}  // namespace

started_program::started_program(std::vector<std::string> arguments)
    : out_(std::tmpfile()), err_(std::tmpfile())
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(fileno(out_), STDOUT_FILENO);
        dup2(fileno(err_), STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
}

started_program::~started_program()
{
    if (pid_ > 0)
        stop();
    std::fclose(out_);
    std::fclose(err_);
}

int started_program::exit_code()
{
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void started_program::stop()
{
    kill(pid_, SIGKILL);
    exit_code();
}

bool started_program::running() const
{
    return waitpid(pid_, nullptr, WNOHANG) == 0;
}

void started_program::signal(int signal_number) const
{
    kill(pid_, signal_number);
}

std::string started_program::out() const
{
    return contents(out_);
}

std::string started_program::err() const
{
    return contents(err_);
}
