/*
 * Text primitives that build a new string or return a number and leave their input views
 * untouched. They share no mutable state, so calls need no order; the only common data is a
 * constant lower-case table built at compile time. Arguments with a forbidden range are checked
 * first, and a bad one raises a failure before any result is built. Counts reaching past the end
 * of a text are not errors: the result is just shorter.
 */
#include "services/text_operations.h"

#include <algorithm>
#include <array>
#include <new>

#include "services/failure.h"

namespace services {

namespace {

// Must run before a signed count is cast to std::size_t: -1 would turn into a huge length and pass
// for "the whole text".
void require(bool condition) {
    if (!condition) raise_failure(FailureNumber::IllegalFunctionCall);
}

// The byte each byte becomes in to_lower.
constexpr std::array<unsigned char, 256> lower_case_table = [] {
    std::array<unsigned char, 256> table{};
    // Every byte starts as itself, so those the later steps don't touch pass through to_lower
    // unchanged.
    for (int byte = 0; byte < 256; ++byte) table[byte] = static_cast<unsigned char>(byte);
    for (int byte = 'A'; byte <= 'Z'; ++byte) table[byte] = static_cast<unsigned char>(byte + 32);
    constexpr unsigned char accented[][2] = {
        {0x80, 0x87}, {0x8E, 0x84}, {0x8F, 0x86}, {0x90, 0x82}, {0x92, 0x91}, {0x99, 0x94}, {0x9A, 0x81}, {0x9D, 0x9B},
        {0xA5, 0xA4}, {0xB5, 0xA0}, {0xB6, 0x83}, {0xB7, 0x85}, {0xC7, 0xC6}, {0xD2, 0x88}, {0xD3, 0x89}, {0xD4, 0x8A},
        {0xD6, 0xA1}, {0xD7, 0x8C}, {0xD8, 0x8B}, {0xDE, 0x8D}, {0xE0, 0xA2}, {0xE2, 0x93}, {0xE3, 0x95}, {0xE5, 0xE4},
        {0xE8, 0xE7}, {0xE9, 0xA3}, {0xEA, 0x96}, {0xEB, 0x97}, {0xED, 0xEC},
    };
    for (const auto& pair : accented) table[pair[0]] = pair[1];
    return table;
}();

}  // namespace

std::string trim_start(std::string_view text) {
    auto first = text.find_first_not_of(' ');
    // A text of spaces only gives npos, and substr from there would throw std::out_of_range.
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string trim_end(std::string_view text) {
    auto last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string trim_spaces(std::string_view text) { return trim_start(trim_end(text)); }

std::string to_lower(std::string_view text) {
    std::string lower(text);
    // Where char is signed, a byte from 0x80 up is negative and would index before the table
    // without the inner cast.
    for (char& byte : lower) byte = static_cast<char>(lower_case_table[static_cast<unsigned char>(byte)]);
    return lower;
}

int find_text(std::string_view text, std::string_view pattern) {
    // string_view::find puts an empty pattern at 0 even in an empty text, which would be reported
    // as position 1.
    if (text.empty()) return 0;
    auto at = text.find(pattern);
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string left_part(std::string_view text, std::int16_t count) {
    require(count >= 0);
    return std::string(text.substr(0, static_cast<std::size_t>(count)));
}

std::string right_part(std::string_view text, std::int16_t count) {
    require(count >= 0);
    // Without the cap the subtraction below would wrap: for 3 bytes and a count of 5, kept is 3
    // and the copy starts at 0.
    auto kept = std::min(text.size(), static_cast<std::size_t>(count));
    return std::string(text.substr(text.size() - kept));
}

std::string middle_part(std::string_view text, std::int16_t start, std::int16_t count) {
    require(count >= 0 && start >= 1);
    auto from = static_cast<std::size_t>(start - 1);
    // substr throws when it starts beyond the end; start 5 in a 3-byte text gives from = 4 and
    // returns empty here.
    if (from >= text.size()) return std::string();
    return std::string(text.substr(from, static_cast<std::size_t>(count)));
}

int first_code(std::string_view text) {
    require(!text.empty());
    // Keeps the code in 0 to 255: byte 0xE0 gives 224, not -32.
    return static_cast<unsigned char>(text.front());
}

std::string spaces(std::int16_t count) {
    require(count >= 0);
    return std::string(static_cast<std::size_t>(count), ' ');
}

std::string char_text(std::int16_t code) {
    require(code >= 0 && code <= 255);
    return std::string(1, static_cast<char>(code));
}

int text_length(std::string_view text) { return static_cast<int>(text.size()); }

std::string join_texts(std::string_view a, std::string_view b) {
    // A joined length of exactly 32767 still passes.
    require(a.size() + b.size() <= static_cast<std::size_t>(max_text_length));
    try {
        std::string joined;
        // Takes the whole memory at once, so the appends don't reallocate.
        joined.reserve(a.size() + b.size());
        joined.append(a).append(b);
        return joined;
    } catch (const std::bad_alloc&) {
        raise_failure(FailureNumber::OutOfStringSpace);
    }
}

}  // namespace services
