#include "XJson.h"

#include <cstdio>

namespace vx::tool {

std::string TXJsonWriter::Quote(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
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

}  // namespace vx::tool
