#include "services/built_in_data.h"

#include <algorithm>

#include "services/blanks.h"
#include "services/failure.h"
#include "services/number_reading.h"
#include "services/rounding.h"

namespace services {

BuiltInData::BuiltInData(std::span<const std::string_view> lines) : lines_(lines.begin(), lines.end()) {}

std::string_view BuiltInData::next_item() {
    if (line_ >= lines_.size()) raise_failure(FailureNumber::OutOfData);
    const std::string& line = lines_[line_];
    while (at_ < line.size() && is_leading_blank(line[at_])) ++at_;
    // Views the stored line; at_ now stands at the item's first character, which is what the
    // readers add their lengths to.
    return std::string_view(line).substr(at_);
}

void BuiltInData::pass_item(std::size_t end) {
    const std::string& line = lines_[line_];
    while (end < line.size() && is_blank(line[end])) ++end;
    // A comma that ends a line does not come here at once: the next read first finds an empty item
    // after it.
    if (end == line.size()) {
        ++line_;
        at_ = 0;
    } else if (line[end] == ',') {
        at_ = end + 1;
    } else {
        // The position has not moved, so another read would start at the same item.
        raise_failure(FailureNumber::SyntaxError);
    }
}

float BuiltInData::read_data_number() {
    std::string_view item = next_item();
    ScannedNumber number = scan_number(item);
    float value = round_to_single(number.value);
    pass_item(at_ + number.length);
    return value;
}

std::string BuiltInData::read_data_text() {
    std::string_view item = next_item();
    std::string text;
    std::size_t length = 0;
    if (!item.empty() && item.front() == '"') {
        // The search starts after the opening quote, and a comma before the closing one belongs to
        // the text.
        std::size_t closing = item.find('"', 1);
        text = item.substr(1, closing == std::string_view::npos ? std::string_view::npos : closing - 1);
        length = closing == std::string_view::npos ? item.size() : closing + 1;
    } else {
        // Without a comma, find gives npos and min takes the rest of the line. The length is fixed
        // before trailing spaces are trimmed, so it still reaches the comma.
        length = std::min(item.find(','), item.size());
        text = item.substr(0, length);
        while (!text.empty() && text.back() == ' ') text.pop_back();
    }
    pass_item(at_ + length);
    return text;
}

}  // namespace services
