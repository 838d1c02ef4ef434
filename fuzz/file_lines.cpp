// Any bytes at all as a text file, read line by line while the end test
// says there is more: the lines are those a plain reading of the whole
// content gives, whatever the 512-byte blocks cut, no line reaches 32767
// bytes, and the end comes where the content (or a disk file's first
// Ctrl-Z) ends. The first byte chooses a disk file or a device and how
// often the rest is repeated, so that lines can outgrow the limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "services/failure.h"
#include "services/text_file_input.h"
#include "support/fake_dos.h"

namespace {

using services::FailureNumber;

void check(bool condition) {
    if (!condition) std::abort();
}

const std::string too_long = "(too long)";

// The lines of the whole content, taken a byte at a time.
std::vector<std::string> plain_lines(std::string_view content, bool device) {
    if (!device) content = content.substr(0, content.find('\x1A'));
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < content.size()) {
        std::string text;
        bool after_lf = false;
        while (at < content.size()) {
            char byte = content[at++];
            if (byte == '\r' && !after_lf) {
                if (at < content.size() && content[at] == '\n') ++at;
                break;
            }
            after_lf = byte == '\n';
            if (byte == '\0') continue;
            if (text.size() + 1 >= services::line_length_limit) {
                text = too_long;
                break;
            }
            text.push_back(byte);
        }
        lines.push_back(text);
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    bool device = (data[0] & 1) != 0;
    int repeats = 1 + ((data[0] >> 1) & 0x0F);
    std::string_view once(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string content;
    for (int i = 0; i < repeats; ++i) content += once;

    testing_support::FakeDos dos;
    dos.files["C:\\MUSIC\\SONG.TXT"] = {.content = content, .device = device};
    services::TextFileInput files(dos);
    files.open_for_input("song.txt", 1);

    std::vector<std::string> lines;
    while (files.at_end_of_file(1) == 0) {
        check(lines.size() <= content.size());
        try {
            std::string line = files.read_file_line(1);
            check(line.size() < services::line_length_limit);
            lines.push_back(std::move(line));
        } catch (const services::Failure& failure) {
            check(failure.number() == FailureNumber::IllegalFunctionCall);
            lines.push_back(too_long);
        }
    }
    check(lines == plain_lines(content, device));
    try {
        files.read_file_line(1);
        std::abort();
    } catch (const services::Failure& failure) {
        check(failure.number() == FailureNumber::InputPastEndOfFile);
    }
    files.close_all_channels();
    check(dos.open_handles().empty());
    return 0;
}
