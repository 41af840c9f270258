// Decimal numbers in the texts of the server's answers.
#pragma once

#include <charconv>
#include <string_view>

namespace vx {

// A decimal number between optional blanks (spaces, tabs, line breaks); 0 when anything else is there or the
// number does not fit T.
template <class T>
T DecimalOrZero(std::string_view text) {
    const size_t a = text.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) return 0;
    text = text.substr(a, text.find_last_not_of(" \t\r\n") - a + 1);
    T v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() && end == text.data() + text.size() ? v : 0;
}

}  // namespace vx
