// A small JSON writer for the tool's output.
#pragma once

#include <cstdint>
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

}  // namespace vx::tool
