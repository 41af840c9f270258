#include <gtest/gtest.h>

#include <stdexcept>

#include "vexa/core/XErrors.h"
#include "vexa/lang/XLanguageList.h"
#include "vexa/lang/XLgSource.h"

namespace vx {
namespace {

TEST(LanguageTest, WordsTableLinesKeysAndLineBreaks) {
    const std::string words = "00000001=" + EncodeLgValue("1031") + "\r\n" +
                              "00000000=" + EncodeLgValue("key zero") + "\r\n" +
                              "xyz=" + EncodeLgValue("not a key") + "\r\n" + "no equals sign\r\n" +
                              "0000000A=" + EncodeLgValue("Zeile#13#10zwei") + "\n" +
                              "8000000A=" + EncodeLgValue("Zeile#13#10zwei") + "\n" +
                              "0000000B=" + EncodeLgValue("Grüße") + "\n" + "0000000C=not hex\n";
    TXLg lg;
    TXMemoryStream s(words);
    lg.LoadWords(s);
    EXPECT_EQ(lg.WordCount(), 5);
    EXPECT_EQ(lg.LanguageID(), 1031u);
    EXPECT_EQ(lg.LanguageIDHex(), "0407");
    EXPECT_EQ(lg.Text(0x0A), "Zeile\r\nzwei");
    EXPECT_EQ(lg.Text(0x8000000A), "Zeile#13#10zwei");
    EXPECT_EQ(lg.Text(0x0B), "Grüße");
    EXPECT_EQ(lg.Text(0x0C), "");  // undecodable
    EXPECT_EQ(lg.Text(0x0D), "");  // unknown
    EXPECT_EQ(lg.Text(0), "");

    std::string back;
    ASSERT_TRUE(DecodeLgValue(EncodeLgValue("Ä\r\n=;"), back));
    EXPECT_EQ(back, "Ä\r\n=;");
}

TEST(LanguageTest, FileRoundTripHeaderOnlyAndForeignApplication) {
    RegisterLanguageClasses();
    TXLgProject project;
    project.LanguageName = "Deutsch";
    project.SetLgID(7);
    project.SetWords({{1, "1031"}, {0x100, "Öffnen"}});
    TXMemoryStream help("{\\rtf1 Hilfe}");
    auto* item = static_cast<TXBI*>(project.Items.Add());
    item->SetName("help");
    ASSERT_TRUE(item->Data().LoadFromStream(".rtf", help));

    TXMemoryStream file;
    ASSERT_TRUE(SaveObjectToStream(project, FilerOf<TXLgFiler>(), 0, file));

    TXLgProject read;
    ASSERT_TRUE(LoadObjectFromStream(read, FilerOf<TXLgFiler>(), 0, file));
    EXPECT_EQ(read.LanguageName, "Deutsch");
    EXPECT_EQ(read.LgID(), 7u);
    ASSERT_EQ(read.Items.Count(), 1);
    TXLg lg;
    lg.Fill(read);
    EXPECT_EQ(lg.Text(0x100), "Öffnen");
    EXPECT_EQ(lg.Binary("help"), "{\\rtf1 Hilfe}");
    EXPECT_EQ(lg.Binary("missing"), "");

    TXLgHeader header;
    ASSERT_TRUE(LoadObjectFromStream(header, FilerOf<TXLgFiler>(), 1, file));
    EXPECT_EQ(header.LanguageName, "Deutsch");

    TXLgHeader other;
    other.AppID = 6002;
    ClearError();
    EXPECT_FALSE(LoadObjectFromStream(other, FilerOf<TXLgFiler>(), 1, file));
    EXPECT_EQ(GetErrorCode(), errUnsupportedVersion);
    EXPECT_EQ(other.LanguageName, "");
}

TEST(LanguageTest, ListenersRunInOrderAndWaitWhileSuspended) {
    TXLgListeners& listeners = TXLgListeners::Instance();
    std::vector<std::string> calls;
    int a = 0, b = 0, c = 0;
    listeners.Register([&] { calls.push_back("a"); }, &a);  // called at once
    listeners.Suspend();
    listeners.Register([&] { calls.push_back("b"); }, &b);  // not while suspended
    listeners.Register([&] { throw std::runtime_error("failing"); }, &c);
    TXMemoryStream words("00000001=" + EncodeLgValue("9") + "\n");
    TXLg::Current().LoadWords(words);  // suspended: nobody is told
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    listeners.Resume(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "a", "b"}));
    listeners.Unregister(&c);
    TXLg::Current().LoadWords(words);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "a", "b", "a", "b"}));
    listeners.Unregister(&a);
    listeners.Unregister(&b);
    TXLg::Current().ClearLanguage();
}

}  // namespace
}  // namespace vx
