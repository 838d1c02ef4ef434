#include "machine/drive/short_names.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "machine/dos_names.h"
#include "machine/drive/padded_name.h"
#include "machine/utf8.h"

namespace machine {

namespace {

constexpr std::size_t alias_name_width = 6;
constexpr unsigned last_alias_number = 9'999'999;  // "~9999999" fills the name field

// What a FAT short name may hold, less the space, which an 8.3 name typed
// at a prompt could not tell from padding.
bool short_name_character(unsigned char c) {
    if (c <= ' ') return false;
    return std::string_view("\"*+,./:;<=>?[\\]|").find(static_cast<char>(c)) == std::string_view::npos;
}

bool valid_field(std::string_view field, std::size_t width) {
    if (field.empty() || field.size() > width) return false;
    for (char c : field) {
        if (!short_name_character(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

struct AliasBasis {
    std::string name;       // the characters for the name field, not yet cut
    std::string extension;  // at most three

    // Aliases of two bases that agree here run into each other.
    std::string key() const { return name.substr(0, alias_name_width) + '.' + extension; }
};

// As FAT makes an alias: spaces dropped, each character that has no place in
// a short name (or no code page 866 byte) as '_', the dots before the last
// one dropped, the last one separating the extension.
AliasBasis alias_basis(std::string_view host_name) {
    std::string characters;
    for (std::size_t at = 0; at < host_name.size();) {
        char32_t c = machine::decode_utf8(host_name, at);
        if (c == U' ') continue;
        if (c == U'.') {
            characters += '.';
            continue;
        }
        auto byte = machine::unicode_to_cp866(c);
        characters += byte && short_name_character(*byte) ? name_upper(static_cast<char>(*byte)) : '_';
    }
    AliasBasis basis;
    auto last_dot = characters.rfind('.');
    if (last_dot != std::string::npos) {
        basis.extension = characters.substr(last_dot + 1, extension_width);
        characters.erase(last_dot);
    }
    for (char c : characters) {
        if (c != '.') basis.name += c;
    }
    return basis;
}

std::string alias(const AliasBasis& basis, unsigned number) {
    std::string tail = '~' + std::to_string(number);
    std::string name = basis.name.substr(0, name_width - tail.size()) + tail;
    if (!basis.extension.empty()) name += '.' + basis.extension;
    return name;
}

// The host name as an 8.3 name in code page 866, when it is a valid one once
// its letters are upper case: "song.txt" is SONG.TXT, "песня.txt" ПЕСНЯ.TXT.
std::optional<std::string> plain_short_name(std::string_view host_name) {
    auto name = machine::utf8_to_cp866(host_name);
    if (!name) return std::nullopt;
    for (char& c : *name) c = name_upper(c);
    auto dot = name->find('.');
    if (!valid_field(std::string_view(*name).substr(0, dot), name_width)) return std::nullopt;
    if (dot != std::string::npos && !valid_field(std::string_view(*name).substr(dot + 1), extension_width)) {
        return std::nullopt;
    }
    return name;
}

}  // namespace

std::vector<std::string> assign_short_names(const std::vector<std::string>& sorted_host_names, PendingEvents& events) {
    std::vector<std::string> names(sorted_host_names.size());
    std::set<std::string> taken;
    // Plain names first, so that no alias takes the name of a file that has
    // it by right.
    for (std::size_t at = 0; at < names.size(); ++at) {
        events.act();
        auto plain = plain_short_name(sorted_host_names[at]);
        if (plain && taken.insert(*plain).second) names[at] = *plain;
    }
    std::map<std::string, unsigned> next_number;  // by the basis's key
    for (std::size_t at = 0; at < names.size(); ++at) {
        if (!names[at].empty()) continue;
        events.act();
        AliasBasis basis = alias_basis(sorted_host_names[at]);
        unsigned& number = next_number.try_emplace(basis.key(), 1).first->second;
        while (number <= last_alias_number && taken.contains(alias(basis, number))) ++number;
        if (number > last_alias_number) continue;
        names[at] = alias(basis, number++);
        taken.insert(names[at]);
    }
    return names;
}

}  // namespace machine
