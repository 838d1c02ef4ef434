/*
 * Checks how a command line is refused, by exit status and exact error text, and what values an
 * accepted one leaves behind. Both tests go through one helper, which builds a new parser, binds
 * its options to a result struct and captures the error stream. Refusals are rows of a table,
 * while accepted lines are judged by the bound fields. No state passes from one call to the next,
 * so rows can be added or reordered freely.
 */
#include "tune/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// A command line of each kind of option the companions have, parsed as
// both parse theirs: what each usage error says, and what a value that
// passes becomes.
struct Parsed {
    int status = -1;  // -1: parsed, nothing said
    std::string err;
    double number = 0.0;
    int whole = 0;
    std::vector<int> wholes;
    std::string name;
};

// The arguments are taken by value because the program name is put in front of them here; callers
// pass only what follows it.
Parsed parse(std::vector<std::string> arguments) {
    tune::CommandLine command_line("prog", "Does a thing.");
    Parsed parsed;
    CLI::App& app = command_line.app();
    std::string file;
    app.add_option("FILE", file, "a file")->required();
    // Unlike check, transform lets the validator replace the text before CLI11 converts it, so the
    // bound variable need not be converted from what was typed.
    app.add_option("--number", parsed.number)->transform(tune::number_in(1.0, 1000.0));
    app.add_option("--whole", parsed.whole)->transform(tune::whole_number_in(-48, 48));
    // A vector option in CLI11 otherwise takes further arguments after its first value. With that
    // off, "--each 1 --each 17 f" leaves f for FILE.
    app.add_option("--each", parsed.wholes)->allow_extra_args(false)->transform(tune::whole_number_in(1, 16));
    app.add_option("--name", parsed.name)->transform(tune::one_of({"one", "two"}));
    arguments.insert(arguments.begin(), "prog");
    std::ostringstream out;
    std::ostringstream err;
    // The optional is tested, not the number in it, so a status of 0 would be stored too and stay
    // distinct from -1.
    if (std::optional<int> status = command_line.parse(arguments, out, err)) parsed.status = *status;
    parsed.err = err.str();
    return parsed;
}

TEST(CommandLine, SaysEachUsageErrorInTheSameWords) {
    struct Case {
        std::vector<std::string> arguments;
        std::string says;
    };
    // A number too large or too small for its type, such as 1e999 or 1e-999, gets the range
    // message; text that is no number gets the other one, in quotes. Most rows carry an f so that
    // a missing FILE is not a second error.
    const Case cases[] = {
        {{}, "FILE is required"},
        {{"--bogus", "f"}, "unknown option --bogus"},
        // The unknown option is named, not the argument it leaves missing.
        {{"--bogus"}, "unknown option --bogus"},
        {{"--bogus=3", "f"}, "unknown option --bogus"},
        {{"-z", "f"}, "unknown option -z"},
        {{"f", "g"}, "unexpected argument 'g'"},
        {{"f", "-5"}, "unexpected argument '-5'"},
        {{"f", "--number"}, "--number needs a value"},
        {{"--number", "5", "--number", "6", "f"}, "--number may be given only once"},
        {{"--number", "0", "f"}, "--number: 0 is not in 1 to 1000"},
        {{"--number", "1000.5", "f"}, "--number: 1000.5 is not in 1 to 1000"},
        {{"--number", "inf", "f"}, "--number: inf is not in 1 to 1000"},
        {{"--number=-inf", "f"}, "--number: -inf is not in 1 to 1000"},
        {{"--number", "1e999", "f"}, "--number: 1e999 is not in 1 to 1000"},
        {{"--number", "1e-999", "f"}, "--number: 1e-999 is not in 1 to 1000"},
        {{"--number", "nan", "f"}, "--number: 'nan' is not a number"},
        {{"--number", "-nan", "f"}, "--number: '-nan' is not a number"},
        {{"--number", "5x", "f"}, "--number: '5x' is not a number"},
        {{"--number", "0x10", "f"}, "--number: '0x10' is not a number"},
        {{"--number", " 5", "f"}, "--number: ' 5' is not a number"},
        {{"f", "--number="}, "--number needs a value"},
        {{"--whole", "49", "f"}, "--whole: 49 is not in -48 to 48"},
        {{"--whole=-49", "f"}, "--whole: -49 is not in -48 to 48"},
        {{"--whole", "99999999999999999999", "f"}, "--whole: 99999999999999999999 is not in -48 to 48"},
        {{"--whole", "1.5", "f"}, "--whole: '1.5' is not a whole number"},
        {{"--whole", "1e1", "f"}, "--whole: '1e1' is not a whole number"},
        {{"--whole", "nan", "f"}, "--whole: 'nan' is not a whole number"},
        {{"--whole", "+-3", "f"}, "--whole: '+-3' is not a whole number"},
        {{"--each", "1", "--each", "17", "f"}, "--each: 17 is not in 1 to 16"},
        {{"--name", "three", "f"}, "--name: 'three' is not one of one, two"},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse(c.arguments);
        // The expected message is streamed to tell which row failed, as the loop carries on after
        // a mismatch.
        EXPECT_EQ(parsed.status, tune::exit_usage) << c.says;
        EXPECT_EQ(parsed.err, "prog: " + c.says + "\nTry 'prog --help'.\n");
    }
}

// What the option gets is the number that was checked, written any way
// people write numbers: "010" is ten, as it reads, not eight.
TEST(CommandLine, ValuesThatPassAreTheNumbersChecked) {
    Parsed parsed =
        parse({"--number", "+2.5e2", "--whole", "010", "--each", "+3", "--each", "16", "--name", "two", "f"});
    EXPECT_EQ(parsed.status, -1) << parsed.err;
    EXPECT_EQ(parsed.number, 250.0);
    EXPECT_EQ(parsed.whole, 10);
    // Repeated values are kept in the order given.
    EXPECT_EQ(parsed.wholes, (std::vector<int>{3, 16}));
    EXPECT_EQ(parsed.name, "two");
    // Both ends of each range are accepted: -48 and 1 here, 48 and 1000 below. "-48" also has to
    // be read as the value of --whole, not as an option.
    parsed = parse({"--whole", "-48", "--number", "1", "f"});
    EXPECT_EQ(parsed.status, -1) << parsed.err;
    EXPECT_EQ(parsed.whole, -48);
    EXPECT_EQ(parsed.number, 1.0);
    EXPECT_EQ(parse({"--whole", "48", "--number", "1000", "f"}).status, -1);
}

}  // namespace
