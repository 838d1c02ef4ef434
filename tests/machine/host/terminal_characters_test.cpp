// The code page 866 characters the terminal shows and the keyboard takes.
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <string>

#include "machine/code_page_866.h"
#include "machine/host/screen_characters.h"
#include "machine/host/terminal_keys.h"

namespace {

TEST(CodePage866, TypedCharactersGiveTheirBytes) {
    // Every character above ASCII that the code page has, typed on the
    // terminal, becomes its byte; none is an extended key.
    for (unsigned byte = 128; byte < 256; ++byte) {
        SCOPED_TRACE("byte " + std::to_string(byte));
        host::DecodedKey typed = host::decode_character(machine::cp866_characters[byte]);
        EXPECT_EQ(typed, (host::DecodedKey{host::KeyOutcome::Key, {static_cast<std::uint8_t>(byte), 0}}));
    }
}

// The locale's character type for one test, given back after it.
class LocaleCharacters : public ::testing::Test {
protected:
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_F(LocaleCharacters, UnicodeTerminalsShowEveryCharacterInOneCell) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    std::array<wchar_t, 256> shown = host::screen_characters();
    for (unsigned byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(static_cast<char32_t>(shown[byte]), machine::cp866_characters[byte]) << "byte " << byte;
    }
}

TEST_F(LocaleCharacters, Koi8TerminalsShowWhatTheirCharacterSetHas) {
    // The KOI8-R locale, made for the test where the system has none.
    std::filesystem::path locales =
        std::filesystem::temp_directory_path() / ("pctune-locales-" + std::to_string(getpid()));
    std::string make = "localedef -i ru_RU -f KOI8-R '" + (locales / "ru_RU.KOI8-R").string() + "' >/dev/null 2>&1";
    if (std::setlocale(LC_CTYPE, "ru_RU.KOI8-R") == nullptr) {
        std::filesystem::create_directories(locales);
        if (std::system(make.c_str()) != 0) GTEST_SKIP() << "no KOI8-R locale can be made here";
        setenv("LOCPATH", locales.c_str(), 1);
        ASSERT_NE(std::setlocale(LC_CTYPE, "ru_RU.KOI8-R"), nullptr);
    }
    std::array<wchar_t, 256> shown = host::screen_characters();
    unsetenv("LOCPATH");
    std::filesystem::remove_all(locales);

    struct Case {
        std::uint8_t byte;
        wchar_t shown;
    };
    const Case cases[] = {
        {'A', L'A'},
        {0x80, L'А'},
        {0xAF, L'п'},
        {0xE0, L'р'},
        {0xEF, L'я'},
        {0xF0, L'Ё'},
        {0xF1, L'ё'},
        {0xB0, L'░'},
        {0xC5, L'┼'},
        {0xCE, L'╬'},
        {0xDB, L'█'},
        {0xF8, L'°'},
        {0xFF, L'\u00A0'},
        // Not in KOI8-R: each still takes its one cell.
        {0x01, L'?'},
        {0x7F, L'?'},
        {0xF2, L'?'},
        {0xFC, L'?'},
    };
    for (const Case& c : cases) EXPECT_EQ(shown[c.byte], c.shown) << "byte " << int{c.byte};
    for (unsigned byte = 0; byte < 256; ++byte) {
        char encoded[MB_LEN_MAX];
        std::mbstate_t state{};
        EXPECT_EQ(std::wcrtomb(encoded, shown[byte], &state), 1u) << "byte " << byte;
    }
}

}  // namespace
