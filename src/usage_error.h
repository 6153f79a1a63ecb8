// How the console programs answer their command line, as command-line tools
// do: --help and --version win wherever they stand; anything wrong is said
// in one line with the reason, followed by where to find the usage.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class answer_option { none, help, version };

// The first of --help and --version among the arguments, or none.
answer_option first_answer_option(const std::vector<std::string>& arguments);

// "Try 'PROGRAM --help'."
std::string try_help_line(const std::string& program);

// "PROGRAM: REASON", then the line that points to --help, each ending in a
// line feed: what goes to standard error before exit code 2.
std::string usage_error_text(const std::string& program, const std::string& reason);

// The exit code of a program whose command line is wrong.
const int usage_error_exit_code = 2;

// "PROGRAM VERSION", then the copyright and the licence: what --version
// shows.
std::string version_text(const std::string& program, const std::string& version);

// What a console program answers before it runs: `usage` on standard output
// for --help, its version_text for --version, else the refusal of `problem`
// on standard error when that is not empty. The exit code when it answered;
// nothing when the program is to run.
std::optional<int> answer_on_the_console(const std::string& program, const std::string& version,
                                         const std::vector<std::string>& arguments,
                                         const std::string& usage, const std::string& problem);
