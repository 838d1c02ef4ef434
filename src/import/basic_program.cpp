/*
 * Gathers the notes of a BASIC program's PLAY statements by reading its text once, in line order.
 * read_basic_program() joins continued lines and gives each to ProgramReader, which splits it into
 * statements: assignments store strings in variables_, and PLAY evaluates its expressions from
 * them and has strings_ turn the result into notes. A string that cannot be known is stored as a
 * problem and raises an InputError when it is played, not when it is assigned. Lines must come in
 * order, because a variable holds what the latest assignment read gave it; finish() comes last, as
 * it moves the results out.
 */
#include "import/basic_program.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "import/play_string.h"
#include "import/text_lines.h"

namespace importer {

namespace {

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool is_space(char c) { return c == ' ' || c == '\t'; }
// '$' is not included, so code that reads a name looks for the '$' after it separately.
bool is_name_character(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.'; }

// The longest string of QBasic; past it a program that doubles a string
// line after line would take all memory.
constexpr std::size_t longest_string = 32767;
// What PLAY may play in all, through variables and X, besides the text.
constexpr std::size_t played_through_variables = 16u << 20;
constexpr std::size_t voice_count = 3;
constexpr int deepest_nesting = 64;

const char* const readable = "only quoted strings, string variables given them, '+' and VARPTR$ can be read";

// Whether a keyword stands at a place of the text, as a word.
bool keyword_at(std::string_view text, std::size_t at, std::string_view keyword) {
    if (at + keyword.size() > text.size()) return false;
    for (std::size_t k = 0; k < keyword.size(); ++k) {
        // Just the text is raised to capitals, so the keyword must be given in capitals.
        if (upper(text[at + k]) != keyword[k]) return false;
    }
    const bool word_before = at > 0 && is_name_character(text[at - 1]);
    // A keyword that ends in '$' needs no check after it, since the '$' closes the word. For the
    // others a '$' or a name character makes it another word: neither PLAYER nor PLAY$ is PLAY.
    const bool word_after = keyword.back() != '$' && at + keyword.size() < text.size() &&
                            (is_name_character(text[at + keyword.size()]) || text[at + keyword.size()] == '$');
    return !word_before && !word_after;
}

// The end of the quoted string that starts at a place: past its closing
// quote, or the end of the line, where BASIC lets the last one end.
std::size_t past_string(std::string_view text, std::size_t open) {
    const std::size_t close = text.find('"', open + 1);
    return close == std::string_view::npos ? text.size() : close + 1;
}

// What a string expression comes to: its text, or why it cannot be known
// and where.
struct Value {
    // Once there is a problem, the text is not to be used: it may hold just the part before the
    // unknown piece.
    PlayText text;
    std::optional<std::string> problem;
    SourcePlace place;
    // Set when a variable or VARPTR$ took part, even if its text is known; assignment() needs this
    // to judge strings built in loops.
    bool uses_variable = false;
};

// What the latest assignment read left in a string variable: a known text, or the reason why there
// is none.
struct Variable {
    PlayText text;
    std::optional<std::string> problem;  // "A$, which line 30 computes (CHR$)"
};

// Holds the state carried from line to line: variables, open loops, each voice's position, notes
// and warnings. It is also the PlayVariables given to strings_, so names met inside a played
// string are looked up in the same variables_ through string_of().
class ProgramReader : public PlayVariables {
public:
    // Both limits grow with the input, so a long program of plain strings is not refused for its
    // length alone. For a text of 1000 characters each is 1000 + 16777216 = 16778216.
    explicit ProgramReader(std::size_t text_size)
        : strings_(*this, text_size + played_through_variables), build_budget_(text_size + played_through_variables) {}

    void read_line(const PlayText& line) {
        // text() and place() read through this pointer, so the line has to outlive the call.
        line_ = &line;
        const std::string_view text = line.text();
        // For a blank line this is npos, which fails the test of both loops below, so nothing is
        // read.
        std::size_t at = text.find_first_not_of(" \t");
        // The line's number.
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
        while (at < text.size()) {
            at = skip_spaces(at, text.size());
            if (at >= text.size() || text[at] == '\'' || keyword_at(text, at, "REM")) return;
            const std::size_t end = statement_end(at);
            statement(at, end);
            // The statement was ended by a comment mark, so the rest of the line is not code.
            // After a ':' reading goes on one character further.
            if (end < text.size() && text[end] == '\'') return;
            at = end + 1;
        }
    }

    MmlInput finish() {
        MmlInput input;
        // Voices of one PLAY are added one after another, so a later voice's notes can start
        // before those already stored. The stable sort keeps notes that start together in the
        // order they were added.
        std::stable_sort(notes_.begin(), notes_.end(),
                         [](const Note& a, const Note& b) { return a.start_seconds < b.start_seconds; });
        input.melody.notes = std::move(notes_);
        input.melody.line_start_seconds = std::move(line_starts_);
        // The tune ends when its longest voice does, trailing rests included as far as they move
        // that voice's time.
        for (const Voice& voice : voices_) {
            input.melody.end_seconds = std::max(input.melody.end_seconds, voice.time_seconds);
        }
        input.warnings = std::move(warnings_);
        return input;
    }

    // Finds a variable that a played string names. The place is that of the reference, so the
    // error points there and not at the assignment. The returned reference is into variables_ and
    // shows any later assignment to that name.
    const PlayText& string_of(const std::string& name, SourcePlace place) const override {
        const auto found = variables_.find(name);
        if (found == variables_.end()) {
            throw InputError(place.line, place.column, "X plays " + unassigned(name) + "; " + readable);
        }
        if (found->second.problem) {
            throw InputError(place.line, place.column, "X plays " + *found->second.problem + "; " + readable);
        }
        return found->second.text;
    }

private:
    std::string_view text() const { return line_->text(); }
    SourcePlace place(std::size_t at) const { return line_->place_of(at); }
    [[noreturn]] void fail(std::size_t at, const std::string& what) const {
        const SourcePlace where = place(at);
        throw InputError(where.line, where.column, what);
    }
    std::size_t skip_spaces(std::size_t at, std::size_t end) const {
        while (at < end && is_space(text()[at])) ++at;
        return at;
    }
    static std::string computed(const std::string& name, int line, const std::string& construct) {
        std::string problem = name;
        problem += ", which line ";
        problem += std::to_string(line);
        problem += " computes (";
        problem += construct;
        problem += ')';
        return problem;
    }
    static std::string unassigned(const std::string& name) {
        return name + ", to which no " + name + " = \"...\" gives a string before";
    }

    // A statement ends at a ':' or a comment, outside quoted strings.
    std::size_t statement_end(std::size_t at) const {
        // In PLAY "A:B": GOTO 10 the first ':' is passed over with its string, and the statement
        // ends at the second.
        const std::string_view line = text();
        while (at < line.size() && line[at] != ':' && line[at] != '\'') {
            at = line[at] == '"' ? past_string(line, at) : at + 1;
        }
        return at;
    }
    // The first place of a keyword in a statement, outside quoted strings.
    std::size_t find_keyword(std::size_t at, std::size_t end, std::string_view keyword) const {
        // Gives end when the keyword is missing, so callers can compare two results to see which
        // comes first or whether there is one.
        while (at < end) {
            if (text()[at] == '"') {
                at = past_string(text(), at);
            } else if (keyword_at(text(), at, keyword)) {
                return at;
            } else {
                ++at;
            }
        }
        return end;
    }

    // Counts how deep statements (IF within IF) and parentheses nest, so
    // that no input runs the reader out of stack.
    class Nesting {
    public:
        // If this throws, the destructor does not run and depth_ stays raised. That does no harm,
        // because the InputError leaves read_basic_program() and the reader with it.
        Nesting(ProgramReader& reader, std::size_t at) : reader_(reader) {
            if (++reader_.depth_ > deepest_nesting) {
                reader_.fail(at,
                             "statements or parentheses nest more than " + std::to_string(deepest_nesting) + " deep");
            }
        }
        ~Nesting() { --reader_.depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        ProgramReader& reader_;
    };

    // Handles one statement between at and end. The tests go from particular keywords to the
    // general case: whatever matches none of them is tried as an assignment. IF comes back here
    // through branch(), which is why the nesting is counted.
    void statement(std::size_t at, std::size_t end) {
        const Nesting nesting(*this, at);
        const std::string_view line = text();
        while (true) {
            at = skip_spaces(at, end);
            if (keyword_at(line, at, "LET")) {
                at += 3;
            } else if (keyword_at(line, at, "CONST")) {
                at += 5;
            } else {
                break;
            }
        }
        // The code below reads the character at this place, so an empty statement, as between two
        // colons, has to stop here.
        if (at >= end) return;
        // For ON the word that matters is the GOTO or GOSUB further on: ON ERROR GOTO 100 is
        // reported as GOTO. With neither, find_goto() yields the statement's last character, which
        // jumps() ignores.
        for (const char* jump : {"GOTO", "GOSUB", "ON"}) {
            if (!keyword_at(line, at, jump)) continue;
            // ON PLAY(n) GOSUB and ON ERROR GOTO are jumps as well.
            return jumps(at, std::string(jump) == "ON" ? construct_at(find_goto(at, end), end) : jump);
        }
        if (keyword_at(line, at, "IF")) {
            // Both branches are read, as the program may take either.
            const std::size_t then = find_keyword(at, end, "THEN");
            // The first ELSE ends the THEN part, even with a nested IF. In IF A THEN IF B THEN X
            // ELSE Y, the first branch is IF B THEN X and the second Y, so each part is still read
            // once.
            const std::size_t otherwise = find_keyword(at, end, "ELSE");
            if (then < otherwise) branch(then + 4, otherwise);
            if (otherwise < end) branch(otherwise + 4, end);
            return;
        }
        // The body is read once like any other code; the entry on loops_ lets assignment() and
        // play() know that it would repeat.
        for (const char* loop : {"FOR", "WHILE", "DO"}) {
            if (!keyword_at(line, at, loop)) continue;
            loops_.push_back({loop, place(at).line});
            return;
        }
        if (keyword_at(line, at, "NEXT")) {
            const std::size_t names =
                1 + static_cast<std::size_t>(std::count(line.begin() + at, line.begin() + end, ','));
            for (std::size_t k = 0; k < names && !loops_.empty(); ++k) loops_.pop_back();
            return;
        }
        if (keyword_at(line, at, "WEND") || keyword_at(line, at, "LOOP")) {
            if (!loops_.empty()) loops_.pop_back();
            return;
        }
        if (keyword_at(line, at, "PLAY")) return play(at, end);
        // These can put a value from outside or a partial change into a string variable, so what
        // was known of it no longer holds.
        for (const char* input : {"READ", "INPUT", "LINE", "SWAP", "MID$", "LSET", "RSET", "FIELD", "GET"}) {
            if (keyword_at(line, at, input)) return mark_computed(at, end, input);
        }
        assignment(at, end);
    }

    // What follows THEN or ELSE: a statement, or a line number to go to.
    void branch(std::size_t at, std::size_t end) {
        at = skip_spaces(at, end);
        if (at >= end) return;
        // THEN 100 is a GOTO without the word.
        if (std::isdigit(static_cast<unsigned char>(text()[at]))) return jumps(at, "GOTO");
        statement(at, end);
    }

    std::size_t find_goto(std::size_t at, std::size_t end) const {
        const std::size_t go_to = find_keyword(at, end, "GOTO");
        const std::size_t go_sub = find_keyword(at, end, "GOSUB");
        // Falls back to the last character, not to end, so that construct_at() has something to
        // read. The statement must not be empty.
        return std::min({go_to, go_sub, end - 1});
    }

    // The reader goes through the lines in order, whatever the program
    // jumps to: say so once.
    void jumps(std::size_t at, const std::string& construct) {
        // One warning serves the whole program, at the first jump met. Words other than GOTO and
        // GOSUB arrive here from ON and are dropped.
        if (warned_jumps_ || (construct != "GOTO" && construct != "GOSUB")) return;
        warned_jumps_ = true;
        const SourcePlace where = place(at);
        warnings_.emplace_back(where.line, where.column,
                               construct + " is not followed: the PLAY statements are read in line order");
    }

    // Every string variable a statement gives a value the reader cannot know.
    void mark_computed(std::size_t at, std::size_t end, const std::string& construct) {
        const int line_number = place(at).line;
        for (std::size_t k = at + construct.size(); k < end;) {
            if (text()[k] == '"') {
                // In INPUT "Name"; A$ the prompt is skipped, so words inside it are not taken for
                // variables, and A$ is marked.
                k = past_string(text(), k);
            } else if (std::isalpha(static_cast<unsigned char>(text()[k])) &&
                       (k == 0 || !is_name_character(text()[k - 1]))) {
                std::size_t name_end = k;
                while (name_end < end && is_name_character(text()[name_end])) ++name_end;
                if (name_end < end && text()[name_end] == '$') {
                    const std::string name = name_of(k, name_end);
                    // Replaces any text known before, so a later PLAY of this variable is refused
                    // instead of playing the old string.
                    variables_[name] = {{}, computed(name, line_number, construct)};
                }
                // Steps over the '$' or whatever else ended the name.
                k = name_end + 1;
            } else {
                ++k;
            }
        }
    }

    std::string name_of(std::size_t start, std::size_t dollar) const {
        std::string name;
        // Capitals make a$ and A$ the same key in variables_.
        for (std::size_t k = start; k < dollar; ++k) name += upper(text()[k]);
        return name + "$";
    }

    // "A$ = expression"; other assignments give no strings.
    void assignment(std::size_t at, std::size_t end) {
        const std::string_view line = text();
        if (!std::isalpha(static_cast<unsigned char>(line[at]))) return;
        std::size_t name_end = at;
        while (name_end < end && is_name_character(line[name_end])) ++name_end;
        if (name_end >= end || line[name_end] != '$') return;
        const std::string name = name_of(at, name_end);
        std::size_t equals = skip_spaces(name_end + 1, end);
        // An array element such as A$(1) has '(' here and is not stored. term() treats A$(1) as a
        // call in turn, so reading one gives a computed string.
        if (equals >= end || line[equals] != '=') return;
        std::size_t cursor = equals + 1;
        Value value = expression(cursor, end);
        cursor = skip_spaces(cursor, end);
        // Text left over after a complete expression means an operation that sum() does not know,
        // so the part read so far is not the whole value.
        if (!value.problem && cursor < end) {
            value.problem = "a computed string (" + construct_at(cursor, end) + ")";
        }
        const int line_number = place(at).line;
        // In a loop, A$ = A$ + "C" grows with each pass, and one reading would give a wrong text,
        // so the result counts as unknown. A$ = "C" is the same on each pass and is kept.
        if (value.uses_variable && !loops_.empty()) {
            variables_[name] = {{},
                                name + ", which the " + loops_.back().keyword + " loop of line " +
                                    std::to_string(loops_.back().line) + " builds (loops are not run)"};
        } else if (value.problem) {
            variables_[name] = {{}, computed(name, line_number, construct_of(*value.problem))};
        } else {
            variables_[name] = {std::move(value.text), std::nullopt};
        }
    }

    // The construct a problem names, in its parentheses.
    static std::string construct_of(const std::string& problem) {
        // Relies on the messages built here putting the construct in their last parentheses; a
        // message without any is returned whole.
        const std::size_t open = problem.rfind('(');
        const std::size_t close = problem.rfind(')');
        return open != std::string::npos && close > open ? problem.substr(open + 1, close - open - 1) : problem;
    }

    // The word (a keyword, a function) or the character at a place.
    std::string construct_at(std::size_t at, std::size_t end) const {
        // At CHR$(13) this gives CHR$, at a '+' just that character. The place must lie before
        // end.
        std::size_t word_end = at;
        while (word_end < end && is_name_character(text()[word_end])) ++word_end;
        if (word_end < end && text()[word_end] == '$') ++word_end;
        if (word_end == at) return std::string(1, text()[at]);
        std::string word;
        for (std::size_t k = at; k < word_end; ++k) word += upper(text()[k]);
        return word;
    }

    // Evaluates a whole expression and charges its length to a budget shared by the entire
    // program. Parentheses come through here too, so their text is charged again as part of what
    // surrounds them.
    Value expression(std::size_t& at, std::size_t end) {
        const std::size_t start = at;
        Value value = sum(at, end);
        // A program that copies a long string line after line would
        // otherwise take time without bound.
        if (value.text.text().size() > build_budget_) {
            fail(start, "the strings the program builds come to more than " + std::to_string(played_through_variables) +
                            " characters");
        }
        build_budget_ -= value.text.text().size();
        return value;
    }

    Value sum(std::size_t& at, std::size_t end) {
        Value value = term(at, end);
        while (true) {
            at = skip_spaces(at, end);
            if (at >= end || text()[at] != '+') break;
            ++at;
            Value more = term(at, end);
            value.uses_variable = value.uses_variable || more.uses_variable;
            // After a problem the remaining terms are still read, to move the cursor past them,
            // but the first problem and its place are the ones kept.
            if (value.problem) continue;
            if (more.problem) {
                value.problem = more.problem;
                value.place = more.place;
                continue;
            }
            // Checked before joining: 20000 and 20000 characters fail, while exactly 32767 in all
            // is accepted.
            if (value.text.text().size() + more.text.text().size() > longest_string) {
                fail(at, "the string would be longer than " + std::to_string(longest_string) + " characters");
            }
            value.text.append(more.text);
        }
        return value;
    }

    // Reads one operand and moves the cursor past it: a quoted string, parentheses, VARPTR$ or a
    // variable. Anything else, such as a function call or a number, becomes a problem and not an
    // exception, since the string may never be played.
    Value term(std::size_t& at, std::size_t end) {
        at = skip_spaces(at, end);
        Value value;
        value.place = place(at);
        const std::string_view line = text();
        if (at >= end) {
            value.problem = "nothing";
            return value;
        }
        if (line[at] == '"') {
            const std::size_t close = std::min(past_string(line, at), end);
            // For "AB" at place 0, close is 4 and the text ends at 3, which gives two characters.
            // A lone quote at the line's end has close at 1; without the first test it would count
            // as its own closing quote and the length below would wrap round.
            const std::size_t text_end = close > at + 1 && line[close - 1] == '"' ? close - 1 : close;
            value.text.append(line.substr(at + 1, text_end - at - 1), place(at + 1));
            at = close;
            return value;
        }
        if (line[at] == '(') {
            const Nesting nesting(*this, at);
            ++at;
            value = expression(at, end);
            at = skip_spaces(at, end);
            if (at < end && line[at] == ')') {
                ++at;
            } else if (!value.problem) {
                // Names what stands where ')' was expected, or '(' itself when the statement ends
                // first. An earlier problem inside the parentheses is kept.
                value.problem = "a computed string (" + (at < end ? construct_at(at, end) : std::string("(")) + ")";
            }
            return value;
        }
        if (keyword_at(line, at, "VARPTR$")) {
            std::size_t k = skip_spaces(at + 7, end);
            std::size_t name_end = k < end && line[k] == '(' ? skip_spaces(k + 1, end) : end;
            const std::size_t name_start = name_end;
            while (name_end < end && is_name_character(line[name_end])) ++name_end;
            // Here end stands for "not found", so the single test below catches a missing '(', '$'
            // or ')'.
            const std::size_t close = name_end < end && line[name_end] == '$' ? skip_spaces(name_end + 1, end) : end;
            if (name_start == name_end || close >= end || line[close] != ')') {
                value.problem = "a computed string (VARPTR$ of a number)";
                at = end;
                return value;
            }
            // The name is recorded without a look into variables_, so an unassigned variable is no
            // problem yet; it becomes one if string_of() is asked for it.
            value.text.append_pointer(name_of(name_start, name_end), place(at));
            value.uses_variable = true;
            at = close + 1;
            return value;
        }
        const std::string construct = construct_at(at, end);
        std::size_t after = at + construct.size();
        // A '(' after the name, even past spaces, marks a function or an array element: A$ is
        // looked up, CHR$(13) is not.
        const bool call = skip_spaces(after, end) < end && line[skip_spaces(after, end)] == '(';
        if (std::isalpha(static_cast<unsigned char>(line[at])) && construct.back() == '$' && !call) {
            value.uses_variable = true;
            const auto found = variables_.find(construct);
            if (found == variables_.end()) {
                value.problem = unassigned(construct);
            } else if (found->second.problem) {
                value.problem = *found->second.problem;
            } else {
                value.text = found->second.text;
            }
            at = after;
            return value;
        }
        value.problem = "a computed string (" + construct + ")";
        // Skips the rest of the statement, because the arguments of an unknown construct cannot be
        // told from the terms that follow.
        at = end;
        return value;
    }

    void play(std::size_t keyword, std::size_t end) {
        const std::string_view line = text();
        std::size_t at = skip_spaces(keyword + 4, end);
        // These switch the trapping of PLAY events and play nothing.
        if (keyword_at(line, at, "ON") || keyword_at(line, at, "OFF") || keyword_at(line, at, "STOP")) return;
        if (at >= end) fail(at, "PLAY takes a string");
        std::vector<Value> voices;
        while (true) {
            if (voices.size() == voice_count) fail(at, "PLAY takes at most three strings, one a voice");
            const std::size_t start = skip_spaces(at, end);
            // In PLAY "C", , "E" the second voice gets an empty text. A comma at the very end does
            // not come here: expression() finds nothing there, and that is an error.
            if (start < end && line[start] == ',') {
                voices.emplace_back();  // a voice left as it is
            } else {
                voices.push_back(expression(at, end));
                if (voices.back().problem) {
                    const SourcePlace where = voices.back().place;
                    throw InputError(where.line, where.column, "PLAY of " + *voices.back().problem + "; " + readable);
                }
            }
            at = skip_spaces(at, end);
            if (at >= end) break;
            if (line[at] != ',') fail(at, "expected ',' or the statement's end after PLAY's string");
            ++at;
        }
        const SourcePlace where = place(keyword);
        if (voices.size() > 1 && !warned_voices_) {
            warned_voices_ = true;
            warnings_.emplace_back(where.line, where.column,
                                   "PLAY with several voices: the melody is the highest voice sounding");
        }
        // The set of loop lines gives one warning for each loop, however many PLAY statements it
        // holds.
        if (!loops_.empty() && warned_loops_.insert(loops_.back().line).second) {
            warnings_.emplace_back(where.line, where.column,
                                   "PLAY within the " + loops_.back().keyword + " loop of line " +
                                       std::to_string(loops_.back().line) + ": the loop is read once");
        }
        // Taken before the voices play, so it is the moment at which this statement begins in the
        // first voice.
        line_starts_.push_back(voices_[0].time_seconds);
        // Each voice has its own entry in voices_, which lasts from one PLAY to the next.
        for (std::size_t k = 0; k < voices.size(); ++k) strings_.play(voices[k].text, voices_[k], notes_);
    }

    struct Loop {
        std::string keyword;
        int line;
    };

    const PlayText* line_ = nullptr;
    std::map<std::string, Variable> variables_;
    // Open loops, innermost last; messages name the last one.
    std::vector<Loop> loops_;
    std::array<Voice, voice_count> voices_;
    std::vector<Note> notes_;
    std::vector<double> line_starts_;
    std::vector<InputError> warnings_;
    bool warned_voices_ = false;
    bool warned_jumps_ = false;
    int depth_ = 0;
    std::set<int> warned_loops_;
    PlayStringReader strings_;
    std::size_t build_budget_;
};

// Whether a line goes on to the next: a '_' at its end, outside quotes.
bool continues(std::string_view line) {
    const std::size_t last = line.find_last_not_of(" \t");
    // The '_' counts just as the last character that is not blank; the loop below then makes sure
    // that it is not part of a string.
    if (last == std::string_view::npos || line[last] != '_') return false;
    for (std::size_t at = 0; at < last;) {
        if (line[at] == '"') {
            at = past_string(line, at);
            // The string runs past the '_', as in PLAY "C_ with no closing quote, so the '_' is
            // one of its characters.
            if (at > last) return false;
        } else {
            ++at;
        }
    }
    return true;
}

}  // namespace

MmlInput read_basic_program(std::string_view text) {
    ProgramReader reader(text.size());
    PlayText line;
    for (const TextLine& physical : text_lines(text)) {
        std::string_view part = physical.text;
        const bool goes_on = continues(part);
        if (goes_on) part = part.substr(0, part.find_last_not_of(" \t"));
        // Each piece keeps the number of its own line, so an error in a joined line is still
        // reported where it stands in the input.
        line.append(part, {physical.number, 1});
        if (goes_on) continue;
        reader.read_line(line);
        line = PlayText();
    }
    // Reached with text when the last line ends in '_' and nothing follows to complete it.
    if (!line.text().empty()) reader.read_line(line);
    return reader.finish();
}

// Tells a PLAY statement from the mere word by what follows it: a quote, a '(' or a name with '$'.
// PLAY A$ counts, "Play me" and PLAY ON do not, and a PLAY inside quotes is passed over.
bool is_play_statement_line(std::string_view line) {
    for (std::size_t at = 0; at < line.size();) {
        if (line[at] == '"') {
            at = past_string(line, at);
            continue;
        }
        if (keyword_at(line, at, "PLAY")) {
            std::size_t k = line.find_first_not_of(" \t", at + 4);
            if (k != std::string_view::npos) {
                if (line[k] == '"' || line[k] == '(') return true;
                const std::size_t name_start = k;
                while (k < line.size() && is_name_character(line[k])) ++k;
                if (k > name_start && k < line.size() && line[k] == '$' &&
                    std::isalpha(static_cast<unsigned char>(line[name_start]))) {
                    return true;
                }
            }
        }
        ++at;
    }
    return false;
}

}  // namespace importer
