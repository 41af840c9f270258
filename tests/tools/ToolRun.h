// Running vexa-tool from a test: its exit status, standard output and standard error.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vx {

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// Each test has a folder of its own: ctest runs them in parallel.
inline std::filesystem::path TestDir() {
    return std::filesystem::temp_directory_path() /
           (std::string("vexa-tool-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

inline ToolRun Tool(const std::string& args) {
    std::filesystem::create_directories(TestDir());
    std::filesystem::path errFile = TestDir() / "stderr.txt";
    std::string cmd = std::string(VEXA_TOOL) + " " + args + " 2>" + errFile.string();
    FILE* p = popen(cmd.c_str(), "r");
    ToolRun r{-1, {}, {}};
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream e(errFile);
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    return r;
}

}  // namespace vx
