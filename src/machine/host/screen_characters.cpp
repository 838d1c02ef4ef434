/*
 * Tests every byte's character against the locale in force at the call, so setlocale must come
 * first.
 */
#include "machine/host/screen_characters.h"

#include <climits>
#include <cwchar>

#include "machine/code_page_866.h"

namespace host {

std::array<wchar_t, 256> screen_characters() {
    std::array<wchar_t, 256> characters{};
    for (std::size_t byte = 0; byte < characters.size(); ++byte) {
        auto character = static_cast<wchar_t>(machine::cp866_characters[byte]);
        char encoded[MB_LEN_MAX];
        // Fresh for each byte: a failed conversion leaves the state unspecified.
        std::mbstate_t state{};
        // wcwidth gives -1 for an unprintable character and 0 for a combining one; both are
        // replaced.
        bool shown =
            std::wcrtomb(encoded, character, &state) != static_cast<std::size_t>(-1) && wcwidth(character) == 1;
        characters[byte] = shown ? character : missing_character;
    }
    return characters;
}

}  // namespace host
