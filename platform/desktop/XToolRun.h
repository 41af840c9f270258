// Runs a desktop's command-line tool (gsettings, xfconf-query) and waits for it.
#pragma once

#include <string>
#include <vector>

namespace vx {

struct TXToolResult {
    std::string Output;  // what it wrote to stdout
    std::string Error;   // empty when it ran and exited with 0; else the reason in one line
};

// Runs Program (found on PATH) with Args, waiting at most TimeoutMs for it; a tool that takes longer is
// killed. A failing tool's error is its name and arguments with what it wrote to stderr.
TXToolResult RunTool(const std::string& program, const std::vector<std::string>& args, int timeoutMs = 10000);

}  // namespace vx
