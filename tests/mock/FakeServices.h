// In-memory stand-ins for the per-user store and the system folders.
#pragma once

#include <map>

#include "vexa/core/XSystem.h"

namespace vx::test {

class FakeUserStore : public IXUserStore {
public:
    // For key "K" and name "N" the entry is "K|N".
    std::map<std::string, std::string> values;  // "key|name" -> value
    // Counts every WriteString call, including ones that store the same value again.
    int writes = 0;
    bool ReadString(const std::string& key, const std::string& name, std::string& value) override {
        auto it = values.find(key + "|" + name);
        // A missing entry leaves value unchanged and reports false.
        if (it == values.end()) return false;
        value = it->second;
        return true;
    }
    bool WriteString(const std::string& key, const std::string& name, const std::string& value) override {
        values[key + "|" + name] = value;
        ++writes;
        return true;
    }
};

class FakeFolders : public IXSystemFolders {
public:
    // <win> maps to an empty string. MacroValues returns a copy, so tests may edit values before
    // it is called.
    std::map<std::string, std::string> values{
        {"<user>", "anna"}, {"<appdata>", "/home/anna/.local/share/"}, {"<tmp>", "/tmp/"}, {"<win>", ""}};
    std::map<std::string, std::string> MacroValues() override { return values; }
};

}  // namespace vx::test
