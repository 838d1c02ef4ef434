/*
 * Builds the command line of the companion programs on top of CLI11 and puts its errors into their
 * own words. The constructor sets up the help and version flags, the caller adds options through
 * app() with the validators made here, and parse() then runs the library. A validator's complaint
 * travels inside the library's parse error to said(), which rewords some kinds and passes the rest
 * on, and usage_error() prints the result and gives the exit status.
 */
#include "tune/command_line.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <system_error>
#include <utility>

#include "tune/version.h"

namespace tune {

namespace {

constexpr std::size_t help_columns = 80;
constexpr std::size_t name_columns = 30;

// Text broken at spaces into lines of at most width columns (UTF-8 aware
// enough for the help texts: a multibyte sequence counts once).
std::string wrapped(const std::string& text, std::size_t width) {
    // Here line counts the columns already used in the current output line. A word wider than
    // width is not cut: it gets a line of its own and sticks out.
    std::string result;
    std::size_t line = 0;
    std::size_t at = 0;
    auto columns = [](std::string_view word) {
        std::size_t count = 0;
        for (char c : word) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return count;
    };
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string_view word(text.data() + at, end - at);
        // The 1 is the space before the word: at width 50 with 45 columns used, a word of 4 still
        // fits (45 + 1 + 4 = 50) and a word of 5 starts a new line.
        if (line > 0 && line + 1 + columns(word) > width) {
            result += '\n';
            line = 0;
        } else if (line > 0) {
            result += ' ';
            ++line;
        }
        result.append(word);
        line += columns(word);
        // After the last word this is one past the end of the text, which ends the loop.
        at = end + 1;
    }
    return result;
}

class HelpFormatter : public CLI::Formatter {
public:
    HelpFormatter() { column_width(name_columns); }

    // Descriptions get 80 - 30 = 50 columns, what the name column leaves of the line.
    std::string make_option_desc(const CLI::Option* option) const override {
        return wrapped(CLI::Formatter::make_option_desc(option), help_columns - name_columns);
    }
    std::string make_description(const CLI::App* app) const override {
        return wrapped(app->get_description(), help_columns) + "\n";
    }
    std::string make_footer(const CLI::App* app) const override {
        const std::string footer = app->get_footer();
        // An empty footer stays empty, so that it adds no blank line to the help.
        return footer.empty() ? footer : wrapped(footer, help_columns) + "\n";
    }
};

std::string in_quotes(std::string_view text) { return "'" + std::string(text) + "'"; }

std::string range_text(double least, double most) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g to %.15g", least, most);
    return text;
}

// A plus sign as people write it; the number parsers take only a minus.
std::string_view without_plus(std::string_view text) {
    // In "+-5" the plus is kept, so the number parser refuses the text instead of reading it as
    // -5.
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    return text;
}

// The words of a parse error of the library as both programs say them;
// other errors as the library says them.
std::string said(const CLI::ParseError& error, const CLI::App& app) {
    std::string what = error.what();
    // An unknown option is the first fault to name, even when it also
    // leaves a required argument missing.
    for (const std::string& argument : app.remaining()) {
        // A dash followed by a digit is taken for a negative number, so "-5" is not called an
        // unknown option here.
        const bool number = argument.size() > 1 && (std::isdigit(static_cast<unsigned char>(argument[1])) != 0);
        if (argument.size() > 1 && argument.front() == '-' && !number) {
            // Only the part before an equals sign is named: "--bogus=3" is reported as "--bogus".
            return "unknown option " + argument.substr(0, argument.find('='));
        }
    }
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr && !app.remaining().empty()) {
        return "unexpected argument " + in_quotes(app.remaining().front());
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        // The words are picked out of the library's own text: "--tempo: 1 required INT missing"
        // becomes "--tempo needs a value". A text that matches neither pattern is returned
        // unchanged below.
        const std::size_t colon = what.find(": ");
        const std::string name = what.substr(0, colon);
        if (colon != std::string::npos && what.find(" required ", colon) != std::string::npos) {
            if (what.ends_with(" missing")) return name + " needs a value";
            if (what.find(": At Most ") == colon) return name + " may be given only once";
        }
    }
    return what;
}

}  // namespace

CLI::Validator whole_number_in(long long least, long long most) {
    return CLI::Validator(
        [least, most](std::string& value) -> std::string {
            const std::string_view digits = without_plus(value);
            long long number = 0;
            const auto [end, fault] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
            // The form is checked before the range. Digits too many for a long long are still all
            // consumed, so they pass here and get the range message below.
            if (digits.empty() || end != digits.data() + digits.size())
                return in_quotes(value) + " is not a whole number";
            // On overflow from_chars leaves number at 0, which may lie inside the range, so fault
            // has to be tested as well.
            if (fault != std::errc() || number < least || number > most) {
                return value + " is not in " + std::to_string(least) + " to " + std::to_string(most);
            }
            value = std::to_string(number);
            return {};
        },
        "");
}

CLI::Validator number_in(double least, double most) {
    return CLI::Validator(
        [least, most](std::string& value) -> std::string {
            const std::string_view digits = without_plus(value);
            double number = 0.0;
            const auto [end, fault] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
            // The word "nan" parses as a number and is refused here by name; "inf" goes on to the
            // range check.
            if (digits.empty() || end != digits.data() + digits.size() || std::isnan(number)) {
                return in_quotes(value) + " is not a number";
            }
            // A number beyond a double's reach, large or small, is out of range.
            if (fault != std::errc() || !(number >= least && number <= most)) {
                return value + " is not in " + range_text(least, most);
            }
            char text[32];
            // Seventeen significant digits bring back exactly the same double when the option
            // parses the text again.
            std::snprintf(text, sizeof text, "%.17g", number);
            value = text;
            return {};
        },
        "");
}

CLI::Validator one_of(std::vector<std::string> names) {
    return CLI::Validator(
        [names = std::move(names)](std::string& value) -> std::string {
            // The comparison is exact, letter case included, and an accepted value is left as it
            // was typed.
            for (const std::string& name : names) {
                if (value == name) return {};
            }
            std::string list;
            for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
            return in_quotes(value) + " is not one of " + list;
        },
        "");
}

// The name is moved into program_ first, so app_ must take it from the member and not from the
// parameter. This relies on program_ being declared before app_ in the class.
CommandLine::CommandLine(std::string program, const std::string& description)
    : program_(std::move(program)), app_(description, program_) {
    app_.formatter(std::make_shared<HelpFormatter>());
    app_.set_help_flag("-h,--help", "show this help and exit");
    app_.set_version_flag("--version", program_ + " " + pctune_version, "show the version and exit");
}

std::optional<int> CommandLine::parse(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    // CLI11 takes the arguments last first, without the program's name.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend() - (arguments.empty() ? 0 : 1));
    try {
        app_.parse(reversed);
    } catch (const CLI::ParseError& error) {
        // CLI11 also throws for --help and --version, with the success code; exit() then prints
        // the text asked for, and nothing is reported as an error.
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            app_.exit(error, out, err);
            return exit_done;
        }
        return usage_error(err, said(error, app_));
    }
    // No status means that the arguments were accepted and the caller goes on.
    return std::nullopt;
}

int usage_error(std::ostream& err, std::string_view program, std::string_view what) {
    err << program << ": " << what << "\nTry '" << program << " --help'." << std::endl;
    return exit_usage;
}

int CommandLine::usage_error(std::ostream& err, std::string_view what) const {
    // The qualifier is needed: inside the class the plain name finds the member, not the free
    // function.
    return tune::usage_error(err, program_, what);
}

}  // namespace tune
