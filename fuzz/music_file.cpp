// Any bytes at all as a music file: loading either succeeds with at most 256
// variables, stops at a format error with the file closed, or raises one of
// the failures a file or a value can raise. After a good load every music
// line to the end of the file is split: a line gives 1 to 128 tokens, none
// with a comma or with spaces at its ends, or it is refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "machine/virtual/virtual_machine.h"
#include "music/music_file.h"
#include "music/music_line.h"
#include "services/failure.h"
#include "support/fake_dos.h"

namespace {

using services::FailureNumber;

void check(bool condition) {
    if (!condition) std::abort();
}

bool raised_by_a_file_or_value(FailureNumber number) {
    return number == FailureNumber::InputPastEndOfFile || number == FailureNumber::Overflow ||
           number == FailureNumber::TypeMismatch || number == FailureNumber::IllegalFunctionCall;
}

void check_tokens(const music::TokenList& list) {
    check(!list.tokens.empty() && list.tokens.size() <= music::TokenList::capacity);
    for (const auto& token : list.tokens) {
        check(token.find(',') == std::string::npos);
        check(token.empty() || (token.front() != ' ' && token.back() != ' '));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One machine for the whole run, for its screen; the file comes from a
    // fake drive, fresh for every input.
    static vm::VirtualMachine pc;
    static services::Console console(pc.machine());

    testing_support::FakeDos dos;
    dos.files["C:\\MUSIC\\SONG.TXT"] = {.content = std::string(reinterpret_cast<const char*>(data), size)};
    services::TextFileInput files(dos);
    files.open_for_input("song.txt", music::music_channel);

    music::VariableTable variables;
    try {
        if (!music::load_music_file(console, files, variables, "song.txt")) {
            check(files.channel(music::music_channel) == nullptr);
            return 0;
        }
        check(variables.entries.size() <= music::VariableTable::capacity);
        music::TokenList tokens;
        while (files.at_end_of_file(music::music_channel) == 0) {
            if (music::split_music_line(files.read_file_line(music::music_channel), tokens)) check_tokens(tokens);
        }
    } catch (const services::Failure& failure) {
        check(raised_by_a_file_or_value(failure.number()));
    }
    files.close_all_channels();
    check(dos.open_handles().empty());
    return 0;
}
