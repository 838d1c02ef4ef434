/*
 * Explains a failed run by reading the music file again up to the line the run ended on.
 * diagnose() collects that line's text and the number of tokens before it, looks for LF line ends
 * first, and then takes the loading or the playing branch, each of which tells its cases apart by
 * the outcome's line, failure and message. Columns are counted in bytes of the line as it stands
 * in the file, since a user looks them up there. diagnosis_line() joins the place, the explanation
 * and the program's own message.
 */
#include "tune/diagnosis.h"

#include <algorithm>
#include <optional>

#include "machine/utf8.h"
#include "music/format_messages.h"
#include "music/music_line.h"
#include "music/variable_line.h"
#include "services/text_operations.h"
#include "tune/program_lines.h"

namespace tune {

namespace {

using services::FailureNumber;

// The lines of the file as the program reads them, up to the one a run
// ended on.
struct ReadBack {
    std::string text;                 // of the line the run ended on (or the last one)
    bool readable = true;             // that line could be read
    std::uint64_t tokens_before = 0;  // in the music lines before it
};

ReadBack read_back(const std::filesystem::path& music_file, std::uint32_t line, std::uint32_t music_start) {
    ReadBack back;
    back.readable = read_program_lines(music_file, line, [&](std::uint32_t number, std::string text) {
        // A music line before the one the run ended on counts its tokens;
        // any other is kept, so that a file ending early leaves its last
        // line.
        if (number != line && music_start > 0 && number > music_start) {
            music::TokenList tokens;
            // A line that does not split adds nothing to the count. Without the music_start > 0
            // test, a run that never reached the music would have its variable lines counted here.
            if (music::split_music_line(text, tokens)) back.tokens_before += tokens.tokens.size();
        } else {
            back.text = std::move(text);
        }
        return true;
    });
    return back;
}

// File text is CP866 while a diagnosis is UTF-8, so whatever is quoted from the file is converted
// here.
std::string in_quotes(std::string_view cp866) {
    std::string text(1, '"');
    text.append(machine::cp866_to_utf8(cp866));
    text.push_back('"');
    return text;
}

std::size_t first_not_space(std::string_view text, std::size_t from = 0) {
    std::size_t at = text.find_first_not_of(' ', from);
    // With nothing but spaces left the result is the text's length, so a caller adding 1 points
    // just past the end.
    return at == std::string_view::npos ? text.size() : at;
}

// Where the music line's body begins: past its spaces and leading commas.
std::size_t body_start(std::string_view line) {
    // For "  ,,5" this gives 2 and the loop moves on to 4. Spaces after those commas stay in the
    // body and belong to the first token.
    std::size_t at = first_not_space(line);
    while (at < line.size() && line[at] == ',') ++at;
    return at;
}

std::size_t value_column(std::string_view line) {
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return 1;
    // In "a = 12" the sign is at offset 2 and the value at offset 4, which is column 5. A line
    // without the sign gives column 1.
    return first_not_space(line, equals + 1) + 1;
}

std::string failure_words(FailureNumber number) { return std::string(services::failure_message(number)); }

Diagnosis unreadable_line(std::uint32_t number, FailureNumber failure) {
    if (failure == FailureNumber::IllegalFunctionCall || failure == FailureNumber::OutOfStringSpace) {
        return {
            number, 1,
            "the line is too long: a line holds at most " + std::to_string(services::line_length_limit - 1) + " bytes"};
    }
    return {number, 1, "the line cannot be read: " + failure_words(failure)};
}

// The most common mistake of all: a file saved with Unix line ends.
std::optional<Diagnosis> lf_line_ends(std::string_view line, std::uint32_t number) {
    std::size_t lf = line.find('\n');
    if (lf == std::string_view::npos) return std::nullopt;
    // Lines end at CR, so a file with LF alone arrives as one long line: "var:" and an LF at
    // offset 4 are reported at column 5.
    return Diagnosis{number, lf + 1,
                     "the lines end with LF alone, but pctune ends a line only at CR LF (or a lone CR); "
                     "convert the file with 'unix2dos FILE' or 'sed -i \"s/\\$/\\r/\" FILE'"};
}

Diagnosis header_problem(std::string_view line) {
    if (line.starts_with("\xEF\xBB\xBF")) {
        return {1, 1, "the file starts with a UTF-8 byte order mark; the first line must be \"var:\" and nothing else"};
    }
    return {1, first_not_space(line) + 1, "the first line must be \"var:\""};
}

Diagnosis variable_line_problem(std::string_view line, std::uint32_t number) {
    // The prepared text only decides which message fits; the column is taken from the line as
    // written.
    std::string prepared = music::prepared_line(line);
    if (prepared.find('=') == std::string::npos) {
        return {number, first_not_space(line) + 1,
                "neither a variable (name = value) nor the \"music:\" line that ends the variables"};
    }
    return {number, first_not_space(line) + 1, "a variable's name must start with a Latin letter"};
}

Diagnosis value_problem(std::string_view line, std::uint32_t number, FailureNumber failure) {
    if (failure == FailureNumber::Overflow) {
        return {number, value_column(line), "the value is outside -32768..32767"};
    }
    return {number, value_column(line), "the value cannot be read: " + failure_words(failure)};
}

Diagnosis loading_problem(const TuneOutcome& outcome, const ReadBack& back) {
    std::uint32_t line = outcome.line;
    if (outcome.end == TuneEnd::FormatError) {
        if (line <= 1) return header_problem(back.text);
        // The 257th variable is refused only once the line after it is read.
        if (outcome.message == music::too_many_variables_message) {
            return {line - 1, 1, "a 257th variable: a file declares at most 256"};
        }
        return variable_line_problem(back.text, line);
    }
    FailureNumber failure = outcome.failure.value_or(FailureNumber::DeviceIoError);
    if (failure == FailureNumber::InputPastEndOfFile) {
        if (line == 0) return {1, 1, "the file is empty; it must start with the line \"var:\""};
        // The text kept is then that of the last line, and the column points just past its end.
        return {line, back.text.size() + 1, "the file ends before its \"music:\" line"};
    }
    // The end of the file has been dealt with above, so a failure on a readable line from the
    // second on is put down to a variable's value.
    if (!back.readable || line < 2) return unreadable_line(std::max(line, 1u), failure);
    return value_problem(back.text, line, failure);
}

Diagnosis split_problem(std::string_view line, std::uint32_t number) {
    // The checks go in order: no token at all, two commas in a row, and, when neither is found,
    // too many tokens.
    std::size_t start = body_start(line);
    std::string_view rest = line.substr(start);
    std::size_t end = rest.find_last_not_of(", ");
    if (end == std::string_view::npos) return {number, 1, "a music line with no token (an empty line, say)"};
    // Trailing commas and spaces are cut off before the search, so a doubled comma at the end of
    // the line is not blamed.
    std::size_t doubled = rest.substr(0, end + 1).find(",,");
    // The column is that of the second comma: in "5,,6" the pair is found at offset 1 and column 3
    // is reported.
    if (doubled != std::string_view::npos) return {number, start + doubled + 2, "two commas in a row"};
    // Indexes start at 0, so the capacity as an index names the first token too many.
    return {number, token_column(line, music::TokenList::capacity),
            "more than 128 tokens on one line; go on in the next line"};
}

Diagnosis token_problem(const TuneOutcome& outcome, std::string_view line, std::uint32_t number, std::size_t index,
                        std::string_view token) {
    std::size_t column = token_column(line, index);
    // This comes before token_kind(), so the kind is only asked of a token that has text.
    if (token.empty()) return {number, column, "an empty token: nothing but spaces between two commas"};
    music::TokenKind kind = music::token_kind(token);
    if (kind == music::TokenKind::Number) {
        FailureNumber failure = outcome.failure.value_or(FailureNumber::Overflow);
        if (failure == FailureNumber::Overflow)
            return {number, column, "the number " + in_quotes(token) + " is outside -32768..32767"};
        return {number, column, "the number " + in_quotes(token) + " cannot be read: " + failure_words(failure)};
    }
    if (kind == music::TokenKind::Name) {
        std::string what = "no variable is named " + in_quotes(token);
        std::string lower = services::to_lower(token);
        for (const std::string& name : outcome.variable_names) {
            // The run found no such name, so a match without regard to case means that the two
            // differ in case alone; the first one found is offered as a hint.
            if (services::to_lower(name) == lower) {
                what += "; names keep their letter case, and " + in_quotes(name) + " is declared";
                break;
            }
        }
        return {number, column, what};
    }
    return {number, column,
            in_quotes(token) + " is neither a number (it starts with a digit) nor a variable's name (a Latin letter)"};
}

Diagnosis playing_problem(const TuneOutcome& outcome, const ReadBack& back) {
    std::uint32_t line = outcome.line;
    if (!back.readable) return unreadable_line(line, outcome.failure.value_or(FailureNumber::DeviceIoError));
    music::TokenList tokens;
    if (!music::split_music_line(back.text, tokens)) return split_problem(back.text, line);
    // Every token before the one refused sounded for a tick.
    std::uint64_t index = outcome.ticks - back.tokens_before;
    // Keeps the index inside the line. Should the ticks be fewer than the tokens before, the
    // unsigned difference wraps to a huge number and also ends up at the last token.
    if (index >= tokens.tokens.size()) index = tokens.tokens.size() - 1;
    return token_problem(outcome, back.text, line, index, tokens.tokens[index]);
}

}  // namespace

std::size_t token_column(std::string_view line, std::size_t index) {
    // In " 5, 7,9" index 1 starts at offset 1, goes past the comma to offset 3, skips the space to
    // offset 4 and gives column 5.
    std::size_t at = body_start(line);
    for (std::size_t i = 0; i < index; ++i) {
        std::size_t comma = line.find(',', at);
        // With fewer commas than index asks for, the column stays that of the last token.
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    std::size_t text = first_not_space(line, at);
    // A token of nothing but spaces would land on the next comma, so its column goes back to where
    // its spaces begin.
    if (text < line.size() && line[text] == ',') text = at;
    return std::min(text, line.size()) + 1;
}

Diagnosis diagnose(const TuneOutcome& outcome, const std::filesystem::path& music_file) {
    ReadBack back = read_back(music_file, std::max(outcome.line, 1u), outcome.music_start);
    if (back.readable && outcome.line > 0) {
        // This goes before the other explanations because LF line ends run the lines together, and
        // any other message would hide the real cause.
        if (auto lf = lf_line_ends(back.text, outcome.line)) return *lf;
    }
    return outcome.loading ? loading_problem(outcome, back) : playing_problem(outcome, back);
}

std::string diagnosis_line(std::string_view file_label, const Diagnosis& diagnosis, const TuneOutcome& outcome) {
    std::string line(file_label);
    // The explanation is already UTF-8; only the program's message is CP866 and needs converting,
    // so that the whole line has one encoding.
    for (const std::string& part :
         {std::string(":"), std::to_string(diagnosis.line), std::string(":"), std::to_string(diagnosis.column),
          std::string(": "), diagnosis.what, std::string(" (pctune: \u00AB"), machine::cp866_to_utf8(outcome.message),
          std::string("\u00BB)")}) {
        line.append(part);
    }
    return line;
}

}  // namespace tune
