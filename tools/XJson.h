// The tool's JSON: nlohmann::ordered_json values (object members keep the order they were set in), written
// on one line in the tool's layout, and the few lookups the readers of event files share.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace vx::tool {

using TXJson = nlohmann::ordered_json;

// One line with ", " between elements and ": " after member names. Bytes that are no valid UTF-8 are
// written as U+FFFD.
std::string JsonText(const TXJson& value);

// Parses a whole document; false with the parser's message (naming the line and column) on bad input.
bool ParseJson(const std::string& text, TXJson& out, std::string& error);

// The member Name of an object; null when Value is no object or has no such member.
const TXJson* JsonMember(const TXJson& value, const char* name);
// The text of a string value, else empty.
std::string JsonString(const TXJson& value);
// The value of a boolean, else false.
bool JsonBool(const TXJson& value);
// A whole number that fits into 64 bits (also written as 3.0 or 3e2); false for anything else.
bool JsonWholeNumber(const TXJson& value, int64_t& out);

}  // namespace vx::tool
