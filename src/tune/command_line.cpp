#include "tune/command_line.h"

#include <memory>

#include "tune/version.h"

namespace tune {

namespace {

constexpr std::size_t help_columns = 80;
constexpr std::size_t name_columns = 30;

// Text broken at spaces into lines of at most width columns (UTF-8 aware
// enough for the help texts: a multibyte sequence counts once).
std::string wrapped(const std::string& text, std::size_t width) {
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
        if (line > 0 && line + 1 + columns(word) > width) {
            result += '\n';
            line = 0;
        } else if (line > 0) {
            result += ' ';
            ++line;
        }
        result.append(word);
        line += columns(word);
        at = end + 1;
    }
    return result;
}

class HelpFormatter : public CLI::Formatter {
public:
    HelpFormatter() { column_width(name_columns); }

    std::string make_option_desc(const CLI::Option* option) const override {
        return wrapped(CLI::Formatter::make_option_desc(option), help_columns - name_columns);
    }
    std::string make_description(const CLI::App* app) const override {
        return wrapped(app->get_description(), help_columns) + "\n";
    }
    std::string make_footer(const CLI::App* app) const override {
        const std::string footer = app->get_footer();
        return footer.empty() ? footer : wrapped(footer, help_columns) + "\n";
    }
};

}  // namespace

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
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            app_.exit(error, out, err);
            return exit_done;
        }
        return usage_error(err, error.what());
    }
    return std::nullopt;
}

int usage_error(std::ostream& err, std::string_view program, std::string_view what) {
    err << program << ": " << what << "\nTry '" << program << " --help'." << std::endl;
    return exit_usage;
}

int CommandLine::usage_error(std::ostream& err, std::string_view what) const {
    return tune::usage_error(err, program_, what);
}

}  // namespace tune
