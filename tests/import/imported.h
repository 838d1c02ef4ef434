#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "import/importer.h"
#include "import/input_error.h"

namespace import_test {

// A music file written out from its variable lines and its music lines;
// in a music line "La2*8" stands for eight La2 tokens in a row.
inline std::string music_file(const std::vector<std::string>& variables, const std::vector<std::string>& lines) {
    std::string text = "var:\r\n";
    for (const std::string& variable : variables) text += variable + "\r\n";
    text += "P = 0\r\nmusic:\r\n";
    for (const std::string& line : lines) {
        std::string expanded;
        std::size_t start = 0;
        while (start <= line.size()) {
            std::size_t end = line.find(',', start);
            if (end == std::string::npos) end = line.size();
            std::string token = line.substr(start, end - start);
            int count = 1;
            if (const std::size_t star = token.find('*'); star != std::string::npos) {
                count = std::stoi(token.substr(star + 1));
                token.resize(star);
            }
            for (int k = 0; k < count; ++k) expanded += (expanded.empty() ? "" : ",") + token;
            start = end + 1;
        }
        text += expanded + "\r\n";
    }
    return text;
}

struct Imported {
    std::vector<importer::ImportedTune> tunes;
    std::vector<std::string> warnings;
};

inline Imported import_text(std::string_view name, std::string_view text, const importer::ImportOptions& options = {}) {
    Imported result;
    result.tunes = importer::import_tunes(name, text, options, result.warnings);
    return result;
}

// The one music file an input makes.
inline std::string imported_music(std::string_view name, std::string_view text,
                                  const importer::ImportOptions& options = {}) {
    return import_text(name, text, options).tunes.at(0).music;
}

// A text input and the music file it makes, at a --tempo of tempo_percent.
struct TextCase {
    const char* what;
    const char* input;
    std::string expected;
    double tempo_percent = 100.0;
};

inline std::ostream& operator<<(std::ostream& out, const TextCase& c) { return out << c.what; }

// The music file a case's input makes when read as that kind.
inline std::string imported_case(importer::InputKind kind, const TextCase& c) {
    importer::ImportOptions options;
    options.from = kind;
    options.tempo_percent = c.tempo_percent;
    return imported_music("tune", c.input, options);
}

// A text input with a fault, and where and what the fault is.
struct BrokenText {
    const char* input;
    int line;
    int column;
    const char* message;
};

// Each input read as that kind raises the fault "NAME:LINE:COLUMN: message".
inline void expect_faults_located(importer::InputKind kind, const std::string& name,
                                  std::span<const BrokenText> inputs) {
    for (const BrokenText& broken : inputs) {
        try {
            imported_music(name, broken.input, {.from = kind});
            ADD_FAILURE() << broken.input << ": no error";
        } catch (const importer::InputError& error) {
            EXPECT_EQ(error.located(name), name + ":" + std::to_string(broken.line) + ":" +
                                               std::to_string(broken.column) + ": " + broken.message)
                << broken.input;
        }
    }
}

}  // namespace import_test
