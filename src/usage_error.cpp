#include "usage_error.h"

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
