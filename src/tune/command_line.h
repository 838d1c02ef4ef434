#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tune {

// The exit statuses of the companion programs.
inline constexpr int exit_done = 0;
inline constexpr int exit_failed = 1;     // a file that cannot be read, made, played or written
inline constexpr int exit_usage = 2;      // a command line that asks for nothing that can be done
inline constexpr int exit_internal = 70;  // a fault of the program itself (sysexits' EX_SOFTWARE)

// The companions' command line: help in lines of at most 80 columns, and
// every usage error said as
//   PROG: what is wrong
//   Try 'PROG --help'.
// in the same words for both programs: "unknown option --bogus",
// "unexpected argument 'x'", "--tempo needs a value", and for the checks
// below "--tempo: 0 is not in 1 to 1000", "--track: 'x' is not a whole
// number", "--from: 'wav' is not one of rtttl, mml".
// Says a usage error in that form; the exit status for it.
int usage_error(std::ostream& err, std::string_view program, std::string_view what);

// Checks of an option's value, to be given to CLI::Option::transform: each
// also rewrites the value as plain decimal, so that what the option gets is
// what was checked ("010" is ten, not eight; "nan" is refused).
CLI::Validator whole_number_in(long long least, long long most);
CLI::Validator number_in(double least, double most);  // finite numbers only
CLI::Validator one_of(std::vector<std::string> names);

class CommandLine {
public:
    // The program's name, which --version prints with the version, and what
    // it does in a sentence.
    CommandLine(std::string program, const std::string& description);

    CLI::App& app() { return app_; }

    // Parses the arguments (the program's name first). The exit status when
    // there is nothing more to do: done after --help or --version (printed
    // on out), usage after an error (said on err).
    std::optional<int> parse(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

    // Says a usage error found after parsing; the exit status for it.
    int usage_error(std::ostream& err, std::string_view what) const;

private:
    std::string program_;
    CLI::App app_;
};

}  // namespace tune
