#include "started_program.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>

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

std::string settings_folder()
{
    char name[] = "/tmp/fixwatch-settings-XXXXXX";
    return mkdtemp(name) ? name : "";
}

}  // namespace

started_program::started_program(child_command command)
    : config_(settings_folder()), out_(std::tmpfile()), err_(std::tmpfile())
{
    command.set("XDG_CONFIG_HOME", config_);
    process_ = child_process(
        command.redirect(STDOUT_FILENO, fileno(out_)).redirect(STDERR_FILENO, fileno(err_)));
}

started_program::~started_program()
{
    process_ = child_process();
    std::fclose(out_);
    std::fclose(err_);
    std::filesystem::remove_all(config_);
}

int started_program::exit_code()
{
    constexpr std::chrono::minutes limit(2);
    if (const std::optional<int> status = process_.wait_for(limit))
        return exit_code_of(*status);
    stop();
    return -1;
}

void started_program::stop()
{
    process_.signal(SIGKILL);
    process_.wait();
}

bool started_program::running()
{
    return process_.running();
}

void started_program::signal(int signal_number)
{
    process_.signal(signal_number);
}

std::string started_program::out() const
{
    return contents(out_);
}

std::string started_program::err() const
{
    return contents(err_);
}
