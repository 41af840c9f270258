// A small JSON writer for the tool's output.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vx::tool {

class TXJsonWriter {
public:
    TXJsonWriter& BeginObject();
    TXJsonWriter& EndObject();
    TXJsonWriter& BeginArray();
    TXJsonWriter& EndArray();
    TXJsonWriter& Key(const std::string& key);
    TXJsonWriter& String(const std::string& value);
    TXJsonWriter& Int(int64_t value);
    TXJsonWriter& UInt(uint64_t value);
    TXJsonWriter& Bool(bool value);
    TXJsonWriter& Null();
    TXJsonWriter& Raw(const std::string& json);
    const std::string& Text() const { return m_out; }
    static std::string Quote(const std::string& s);

private:
    void Separate();
    std::string m_out;
    std::vector<bool> m_first;  // per open container: no element written yet
    bool m_afterKey = false;
};

// A parsed JSON value.
struct TXJsonValue {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<TXJsonValue> items;
    std::map<std::string, TXJsonValue> members;
    const TXJsonValue* Member(const std::string& name) const;
};

// Parses a whole document; false with a message (and the byte offset) on bad input.
bool ParseJson(const std::string& text, TXJsonValue& out, std::string& error);

}  // namespace vx::tool
