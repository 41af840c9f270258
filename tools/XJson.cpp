/*
 * Writes nlohmann ordered_json values as single-line text, parses whole documents, and reads
 * members and scalars with type checks that give empty, false or a refusal instead of throwing.
 * JsonText walks objects and arrays itself and hands every key and leaf to Scalar, so the spacing
 * is decided here while quoting and escaping stay with the library.
 */
#include "XJson.h"

#include <cmath>

namespace vx::tool {

namespace {
std::string Scalar(const TXJson& value) {
    // Indent -1 gives compact output with no line breaks, and the replace handler writes bad UTF-8
    // as U+FFFD instead of throwing a type_error.
    return value.dump(-1, ' ', false, TXJson::error_handler_t::replace);
}
}  // namespace

std::string JsonText(const TXJson& value) {
    std::string out;
    if (value.is_object()) {
        out += '{';
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it != value.begin()) out += ", ";
            // The key is wrapped in a TXJson so that it is quoted and escaped like any string; for
            // example {"a":[1,2]} comes out as {"a": [1, 2]}.
            out += Scalar(TXJson(it.key())) + ": " + JsonText(it.value());
        }
        return out + '}';
    }
    if (value.is_array()) {
        out += '[';
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it != value.begin()) out += ", ";
            out += JsonText(*it);
        }
        return out + ']';
    }
    return Scalar(value);
}

bool ParseJson(const std::string& text, TXJson& out, std::string& error) {
    try {
        out = TXJson::parse(text);
        return true;
    } catch (const TXJson::parse_error& e) {
        error = e.what();
        out = nullptr;
        return false;
    }
}

const TXJson* JsonMember(const TXJson& value, const char* name) {
    if (!value.is_object()) return nullptr;
    auto it = value.find(name);
    return it == value.end() ? nullptr : &*it;
}

std::string JsonString(const TXJson& value) {
    return value.is_string() ? value.get<std::string>() : std::string();
}

bool JsonBool(const TXJson& value) {
    return value.is_boolean() && value.get<bool>();
}

bool JsonWholeNumber(const TXJson& value, int64_t& out) {
    // is_number_integer is also true for unsigned values, so those are kept out of this branch and
    // range-checked in the next one.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        out = value.get<int64_t>();
        return true;
    }
    if (value.is_number_unsigned()) {
        const uint64_t u = value.get<uint64_t>();
        // For example, 9223372036854775808 is refused here instead of turning negative in the
        // cast.
        if (u > static_cast<uint64_t>(INT64_MAX)) return false;
        out = static_cast<int64_t>(u);
        return true;
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Whole and within [-2^63, 2^63).
        if (!std::isfinite(d) || d != std::floor(d) || d < -9223372036854775808.0 ||
            d >= 9223372036854775808.0)
            return false;
        // The checks above keep this cast defined: 3e2 becomes 300, while 2.5 fails the floor test
        // and NaN fails the finiteness test.
        out = static_cast<int64_t>(d);
        return true;
    }
    return false;
}

}  // namespace vx::tool
