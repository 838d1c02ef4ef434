/*
 * Turns each title into a short stem, then numbers it until no earlier title in the same call has
 * it. Files already in the directory are not looked at.
 */
#include "import/tune_file_names.h"

#include <cctype>
#include <set>

namespace importer {

namespace {

constexpr std::size_t longest_stem = 8;

}  // namespace

std::vector<std::filesystem::path> ringtone_file_names(const std::filesystem::path& directory,
                                                       const std::vector<std::string>& titles) {
    std::vector<std::filesystem::path> names;
    std::set<std::string> taken;
    for (const std::string& title : titles) {
        std::string stem;
        for (unsigned char c : title) {
            if (std::isalnum(c) && c < 0x80 && stem.size() < longest_stem) stem += static_cast<char>(std::tolower(c));
        }
        if (stem.empty()) stem = "tune";
        std::string name = stem;
        for (int number = 2; taken.contains(name); ++number) {
            const std::string suffix = std::to_string(number);
            // The stem gives way to the number, so the name stays within eight characters: a
            // second "ringtone" becomes "rington2", a tenth "ringto10".
            name = stem.substr(0, longest_stem - std::min(suffix.size(), longest_stem)) + suffix;
        }
        taken.insert(name);
        names.push_back(directory / (name + ".txt"));
    }
    return names;
}

}  // namespace importer
