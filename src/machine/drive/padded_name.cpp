#include "machine/drive/padded_name.h"

#include <algorithm>

namespace machine {

namespace {

// Text shorter than the field leaves the rest as it is, so the caller must have filled it with
// spaces.
void fill_field(char* field, std::size_t width, std::string_view text) {
    for (std::size_t at = 0; at < width && at < text.size(); ++at) {
        if (text[at] == '*') {
            std::fill(field + at, field + width, '?');
            return;
        }
        field[at] = name_upper(text[at]);
    }
}

}  // namespace

PaddedName padded_name(std::string_view component) {
    PaddedName padded;
    padded.fields.fill(' ');
    if (component == "." || component == "..") {
        std::copy(component.begin(), component.end(), padded.fields.begin());
        return padded;
    }
    // Only the first dot divides: "A.B.C" has the extension field "B.C".
    auto dot = component.find('.');
    fill_field(padded.fields.data(), name_width, component.substr(0, dot));
    if (dot != std::string_view::npos) {
        fill_field(padded.fields.data() + name_width, extension_width, component.substr(dot + 1));
    }
    return padded;
}

bool has_wildcards(std::string_view component) { return component.find_first_of("*?") != std::string_view::npos; }

// Since '?' also matches padding, "A?" matches "A" as well as "AB", but not "ABC".
bool wildcard_match(const PaddedName& pattern, const PaddedName& name) {
    for (std::size_t at = 0; at < pattern.fields.size(); ++at) {
        if (pattern.fields[at] != '?' && pattern.fields[at] != name.fields[at]) return false;
    }
    return true;
}

}  // namespace machine
