/*
 * Tests FindRegistryString on a registry export in text form. It must find a string value only in
 * exactly the named key, matching key and value names without regard to case, decode the escapes
 * in names and values, and leave the output untouched whenever it returns false.
 */
#include <gtest/gtest.h>

#include "vexa/storage/XRegistryText.h"

namespace vx {
namespace {

// A user.reg as Wine writes it: escaped keys and strings, typed values, comments and option lines.
const std::string kUserReg =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n"
    "\n"
    "#arch=win32\n"
    "\n"
    "[Software\\\\Tarvel\\\\Other] 1700000000\n"
    "\"Folder\"=\"D:\\\\wrong\\\\\"\n"
    "\n"
    "[Software\\\\Tarvel\\\\Install] 1700000000\r\n"
    "#time=1d9e0c0a0b0c0d0\r\n"
    "@=\"the default\"\r\n"
    "\"Count\"=dword:00000003\n"
    "\"Data\"=hex:01,02,\\\n"
    "  03,04\n"
    "\"Expand\"=str(2):\"%ProgramFiles%\\\\Tarvel\"\n"
    "\"Folder\"=\"C:\\\\Program Files\\\\Tarvel\\\\DA5\\\\\"\n"
    "\"Quote \\\"in\\\" name\"=\"a \\\"quoted\\\" text\"\n"
    "\"Caf\\x00e9\"=\"\\x00e9t\\x00e9 \\xd83d\\xde00 \\x20ac\"\n"
    "\"Lone\"=\"\\xd800x\"\n"
    "\"Lines\"=\"one\\ntwo\\tthree\\0\"\n"
    "\"Open\"=\"no closing quote\n"
    "\n"
    "[Software\\\\Tarvel\\\\Install\\\\Sub] 1700000000\n"
    "\"Deeper\"=\"not in the key above\"\n";

// Each case starts with "unchanged", so a false result is also seen to write nothing. The \0
// escape yields a real NUL byte, which is why the Lines value is built with an explicit length of
// 14; Lone shows an escape without its partner becoming the replacement character the case
// expects.
TEST(RegistryTextTest, StringValuesAreFoundInTheirKeyAndDecoded) {
    struct Case {
        const char* key;
        const char* name;
        bool found;
        std::string value;
    } cases[] = {
        {"Software\\Tarvel\\Install", "Folder", true, "C:\\Program Files\\Tarvel\\DA5\\"},
        {"software\\TARVEL\\install", "folder", true, "C:\\Program Files\\Tarvel\\DA5\\"},
        {"Software\\Tarvel\\Other", "Folder", true, "D:\\wrong\\"},
        {"Software\\Tarvel\\Install", "", true, "the default"},
        {"Software\\Tarvel\\Install", "Expand", true, "%ProgramFiles%\\Tarvel"},
        {"Software\\Tarvel\\Install", "Quote \"in\" name", true, "a \"quoted\" text"},
        {"Software\\Tarvel\\Install", "Caf\xC3\xA9", true, "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80 \xE2\x82\xAC"},
        {"Software\\Tarvel\\Install", "Lone", true, "\xEF\xBF\xBDx"},
        {"Software\\Tarvel\\Install", "Lines", true, std::string("one\ntwo\tthree\0", 14)},
        {"Software\\Tarvel\\Install\\Sub", "Deeper", true, "not in the key above"},
        // Not strings, not there, not complete, or in another key.
        {"Software\\Tarvel\\Install", "Count", false, ""},
        {"Software\\Tarvel\\Install", "Data", false, ""},
        {"Software\\Tarvel\\Install", "Open", false, ""},
        {"Software\\Tarvel\\Install", "Deeper", false, ""},
        {"Software\\Tarvel\\Install", "Missing", false, ""},
        {"Software\\Tarvel", "Folder", false, ""},
        {"Software\\Other", "", false, ""},
    };
    // The dword and hex values are not strings and are refused, as is Open, whose closing quote
    // never comes; Deeper looked up in its parent and Folder looked up one level up show that
    // neither parent nor child keys match.
    for (const Case& c : cases) {
        std::string value = "unchanged";
        EXPECT_EQ(FindRegistryString(kUserReg, c.key, c.name, value), c.found) << c.key << " " << c.name;
        EXPECT_EQ(value, c.found ? c.value : "unchanged") << c.name;
    }
}

// Each text ends at a different point inside a key header, a name or a value, one with NUL bytes;
// every one must give false rather than reading past the end.
TEST(RegistryTextTest, DamagedTextFindsNothingAndNeverReadsPastItsEnd) {
    const std::string key = "Software\\Tarvel\\Install";
    for (const std::string& text :
         {std::string(), std::string("["), std::string("[Software\\\\Tarvel\\\\Install"),
          std::string("[Software\\\\Tarvel\\\\Install]\n\"Folder"),
          std::string("[Software\\\\Tarvel\\\\Install]\n\"Folder\"="),
          std::string("[Software\\\\Tarvel\\\\Install]\n\"Folder\"=\"\\"),
          std::string("[Software\\\\Tarvel\\\\Install]\n\"Folder\"=str(2):"), std::string("\0\0[\0", 4)}) {
        std::string value;
        EXPECT_FALSE(FindRegistryString(text, key, "Folder", value)) << text;
    }
    // The closing quote is the last byte of this text, with no newline after it, and the value
    // must still be found.
    std::string value;
    ASSERT_TRUE(
        FindRegistryString("[Software\\\\Tarvel\\\\Install]\n\"Folder\"=\"x\\x\"", key, "Folder", value));
    EXPECT_EQ(value, "xx");  // "\x" without digits stands for the letter
}

}  // namespace
}  // namespace vx
