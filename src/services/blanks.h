#pragma once

namespace services {

// What is skipped before a number or a built-in data item.
constexpr bool is_leading_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// What a decimal number ignores wherever it stands, and what may stand
// between a data item and the comma after it.
constexpr bool is_blank(char c) { return is_leading_blank(c) || c == '\r'; }

}  // namespace services
