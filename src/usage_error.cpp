#include "usage_error.h"

#include <cstdio>

#include "licence.h"

answer_option first_answer_option(const std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments) {
        if (argument == "--help")
            return answer_option::help;
        if (argument == "--version")
            return answer_option::version;
    }
    return answer_option::none;
}

std::string try_help_line(const std::string& program)
{
    return "Try '" + program + " --help'.";
}

std::string usage_error_text(const std::string& program, const std::string& reason)
{
    return program + ": " + reason + "\n" + try_help_line(program) + "\n";
}

std::string version_text(const std::string& program, const std::string& version)
{
    return program + " " + version + "\n" + licence_notice;
}

std::optional<int> answer_on_the_console(const std::string& program, const std::string& version,
                                         const std::vector<std::string>& arguments,
                                         const std::string& usage, const std::string& problem)
{
    switch (first_answer_option(arguments)) {
    case answer_option::help:
        std::fputs(usage.c_str(), stdout);
        return 0;
    case answer_option::version:
        std::fputs(version_text(program, version).c_str(), stdout);
        return 0;
    case answer_option::none:
        break;
    }
    if (problem.empty())
        return std::nullopt;
    std::fputs(usage_error_text(program, problem).c_str(), stderr);
    return usage_error_exit_code;
}
