#include <gtest/gtest.h>

#include "vexa/platform/XWindowsServices.h"

namespace vx {
namespace {

TEST(WindowsServicesTest, RegistryValuesOfTheCurrentUser) {
    TXWindowsUserStore store;
    const std::string key = "Tarvel\\VexaTest";
    ASSERT_TRUE(store.WriteString(key, "DataFolder", "C:\\Daten\\Grüße\\"));
    ASSERT_TRUE(store.WriteInt(key, "LgID", 1031));
    std::string folder;
    int32_t lg = 0;
    EXPECT_TRUE(store.ReadString(key, "DataFolder", folder));
    EXPECT_EQ(folder, "C:\\Daten\\Grüße\\");
    EXPECT_TRUE(store.ReadInt(key, "LgID", lg));
    EXPECT_EQ(lg, 1031);
    EXPECT_FALSE(store.ReadString(key, "Missing", folder));
    EXPECT_FALSE(store.ReadInt("Tarvel\\NoSuchKey", "LgID", lg));
}

TEST(WindowsServicesTest, NamedMutexRefusesASecondHolder) {
    TXWindowsSingleInstance first, second;
    ASSERT_TRUE(first.Acquire("Tarvel Vexa test"));
    EXPECT_FALSE(second.Acquire("Tarvel Vexa test"));
    first.Release();
    EXPECT_TRUE(second.Acquire("Tarvel Vexa test"));
}

TEST(WindowsServicesTest, ShellFoldersEndWithADelimiter) {
    TXWindowsFolders folders;
    auto v = folders.MacroValues();
    for (const char* m : {"<win>", "<sys>", "<tmp>", "<appdata>", "<mydoc>"}) {
        ASSERT_FALSE(v[m].empty()) << m;
        EXPECT_EQ(v[m].back(), '\\') << m;
    }
    EXPECT_FALSE(v["<user>"].empty());
}

}  // namespace
}  // namespace vx
