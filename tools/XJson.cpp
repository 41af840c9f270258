#include "XJson.h"

#include <cctype>
#include <cstdio>

namespace vx::tool {

std::string TXJsonWriter::Quote(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

void TXJsonWriter::Separate() {
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_first.empty()) {
        if (!m_first.back()) m_out += ", ";
        m_first.back() = false;
    }
}

TXJsonWriter& TXJsonWriter::BeginObject() {
    Separate();
    m_out += "{";
    m_first.push_back(true);
    return *this;
}
TXJsonWriter& TXJsonWriter::EndObject() {
    m_out += "}";
    m_first.pop_back();
    return *this;
}
TXJsonWriter& TXJsonWriter::BeginArray() {
    Separate();
    m_out += "[";
    m_first.push_back(true);
    return *this;
}
TXJsonWriter& TXJsonWriter::EndArray() {
    m_out += "]";
    m_first.pop_back();
    return *this;
}
TXJsonWriter& TXJsonWriter::Key(const std::string& key) {
    Separate();
    m_out += Quote(key) + ": ";
    m_afterKey = true;
    return *this;
}
TXJsonWriter& TXJsonWriter::String(const std::string& value) {
    Separate();
    m_out += Quote(value);
    return *this;
}
TXJsonWriter& TXJsonWriter::Int(int64_t value) {
    Separate();
    m_out += std::to_string(value);
    return *this;
}
TXJsonWriter& TXJsonWriter::UInt(uint64_t value) {
    Separate();
    m_out += std::to_string(value);
    return *this;
}
TXJsonWriter& TXJsonWriter::Bool(bool value) {
    Separate();
    m_out += value ? "true" : "false";
    return *this;
}
TXJsonWriter& TXJsonWriter::Null() {
    Separate();
    m_out += "null";
    return *this;
}
TXJsonWriter& TXJsonWriter::Raw(const std::string& json) {
    Separate();
    m_out += json;
    return *this;
}

const TXJsonValue* TXJsonValue::Member(const std::string& name) const {
    auto it = members.find(name);
    return kind == Object && it != members.end() ? &it->second : nullptr;
}

namespace {
class Parser {
public:
    explicit Parser(const std::string& t) : s(t) {}
    bool Document(TXJsonValue& out, std::string& error) {
        bool ok = Value(out, 0);
        Space();
        if (ok && i != s.size()) ok = Fail("unexpected text after the document");
        if (!ok) error = msg + " at byte " + std::to_string(i);
        return ok;
    }

private:
    bool Fail(const char* m) {
        if (msg.empty()) msg = m;
        return false;
    }
    void Space() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    }
    bool Literal(const char* word) {
        size_t n = std::char_traits<char>::length(word);
        if (s.compare(i, n, word) != 0) return Fail("unknown word");
        i += n;
        return true;
    }
    bool String(std::string& out) {
        if (i >= s.size() || s[i] != '"') return Fail("expected a string");
        ++i;
        while (i < s.size() && s[i] != '"') {
            char c = s[i++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i >= s.size()) break;
            char e = s[i++];
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    if (i + 4 > s.size()) return Fail("short \\u escape");
                    unsigned cp = static_cast<unsigned>(std::stoul(s.substr(i, 4), nullptr, 16));
                    i += 4;
                    if (cp < 0x80) {
                        out += static_cast<char>(cp);
                    } else if (cp < 0x800) {
                        out += static_cast<char>(0xC0 | (cp >> 6));
                        out += static_cast<char>(0x80 | (cp & 0x3F));
                    } else {
                        out += static_cast<char>(0xE0 | (cp >> 12));
                        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                        out += static_cast<char>(0x80 | (cp & 0x3F));
                    }
                    break;
                }
                default:
                    out += e;
            }
        }
        if (i >= s.size()) return Fail("unterminated string");
        ++i;
        return true;
    }
    bool Value(TXJsonValue& v, int depth) {
        if (depth > 64) return Fail("nested too deeply");
        Space();
        if (i >= s.size()) return Fail("unexpected end");
        char c = s[i];
        if (c == '{') {
            v.kind = TXJsonValue::Object;
            ++i;
            Space();
            if (i < s.size() && s[i] == '}') return ++i, true;
            for (;;) {
                Space();
                std::string key;
                if (!String(key)) return false;
                Space();
                if (i >= s.size() || s[i] != ':') return Fail("expected ':'");
                ++i;
                if (!Value(v.members[key], depth + 1)) return false;
                Space();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                if (i < s.size() && s[i] == '}') return ++i, true;
                return Fail("expected ',' or '}'");
            }
        }
        if (c == '[') {
            v.kind = TXJsonValue::Array;
            ++i;
            Space();
            if (i < s.size() && s[i] == ']') return ++i, true;
            for (;;) {
                v.items.emplace_back();
                if (!Value(v.items.back(), depth + 1)) return false;
                Space();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                if (i < s.size() && s[i] == ']') return ++i, true;
                return Fail("expected ',' or ']'");
            }
        }
        if (c == '"') {
            v.kind = TXJsonValue::String;
            return String(v.text);
        }
        if (c == 't' || c == 'f') {
            v.kind = TXJsonValue::Bool;
            v.boolean = c == 't';
            return Literal(c == 't' ? "true" : "false");
        }
        if (c == 'n') return Literal("null");
        size_t start = i;
        while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '-' ||
                                s[i] == '+' || s[i] == '.' || s[i] == 'e' || s[i] == 'E'))
            ++i;
        if (start == i) return Fail("unexpected character");
        try {
            v.number = std::stod(s.substr(start, i - start));
        } catch (...) {
            return Fail("bad number");
        }
        v.kind = TXJsonValue::Number;
        return true;
    }

    const std::string& s;
    size_t i = 0;
    std::string msg;
};
}  // namespace

bool ParseJson(const std::string& text, TXJsonValue& out, std::string& error) {
    out = TXJsonValue{};
    return Parser(text).Document(out, error);
}

}  // namespace vx::tool
