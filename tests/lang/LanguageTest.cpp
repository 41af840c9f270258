/*
 * Tests the language layer. A TXLg words table is loaded from key=value lines whose values pass
 * through EncodeLgValue and DecodeLgValue. Language projects are saved and loaded through
 * TXLgFiler, whole or header only. A TXLanguageList falls back to a readable language, and
 * TXLgListeners are notified in order and held back while suspended. TXLg::Current() is one shared
 * instance, which the listener test clears at its end.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "vexa/core/XErrors.h"
#include "vexa/lang/XLanguageList.h"
#include "vexa/lang/XLgSource.h"
#include "vexa/storage/XQStream.h"

namespace vx {
namespace {

TEST(LanguageTest, WordsTableLinesKeysAndLineBreaks) {
    // Only lines with eight-hex-digit keys and decodable values count: 00000001, 00000000,
    // 0000000A, 8000000A and 0000000B give five. The "xyz" key, the line without "=" and the
    // undecodable value are dropped, and both CR LF and LF line ends are read.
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
    // Word 1 holds the language ID as decimal text. 1031 is 0x407, given as four hex digits.
    EXPECT_EQ(lg.LanguageID(), 1031u);
    EXPECT_EQ(lg.LanguageIDHex(), "0407");
    EXPECT_EQ(lg.Text(0x0A), "Zeile\r\nzwei");
    // With the key's high bit set, the value is kept as written and "#13#10" is not turned into a
    // line break.
    EXPECT_EQ(lg.Text(0x8000000A), "Zeile#13#10zwei");
    EXPECT_EQ(lg.Text(0x0B), "Grüße");
    EXPECT_EQ(lg.Text(0x0C), "");  // undecodable
    EXPECT_EQ(lg.Text(0x0D), "");  // unknown
    // Key 0 was loaded ("key zero"), yet Text(0) still gives the empty string.
    EXPECT_EQ(lg.Text(0), "");

    std::string back;
    // The round trip keeps non-ASCII letters, CR LF, "=" and ";" unchanged.
    ASSERT_TRUE(DecodeLgValue(EncodeLgValue("Ä\r\n=;"), back));
    EXPECT_EQ(back, "Ä\r\n=;");

    // A stream whose reading fails adds nothing.
    struct FailingStream : TXMemoryStream {
        using TXMemoryStream::TXMemoryStream;
        // A read result of -1 signals that reading failed.
        int64_t Read(void*, int64_t) override { return -1; }
    } failing(words);
    lg.LoadWords(failing);
    // The count stays at five: the failed load neither adds words nor clears those already there.
    EXPECT_EQ(lg.WordCount(), 5);
}

TEST(LanguageTest, FileRoundTripHeaderOnlyAndForeignApplication) {
    RegisterLanguageClasses();
    TXLgProject project;
    project.LanguageName = "Deutsch";
    project.SetLgID(7);
    // Word 1 says 1031 while SetLgID gives 7. LgID() is expected as 7, so the stored ID is
    // separate from word 1.
    project.SetWords({{1, "1031"}, {0x100, "Öffnen"}});
    TXMemoryStream help("{\\rtf1 Hilfe}");
    auto* item = static_cast<TXBI*>(project.Items.Add());
    item->SetName("help");
    // The ".rtf" data is kept as an item named "help", and its bytes come back unchanged through
    // Binary("help").
    ASSERT_TRUE(item->Data().LoadFromStream(".rtf", help));

    TXMemoryStream file;
    // Part 0 is the whole project. Part 1, read further on from the same stream, is the header
    // alone.
    ASSERT_TRUE(SaveObjectToStream(project, FilerOf<TXLgFiler>(), 0, file));

    TXLgProject read;
    ASSERT_TRUE(LoadObjectFromStream(read, FilerOf<TXLgFiler>(), 0, file));
    EXPECT_EQ(read.LanguageName, "Deutsch");
    EXPECT_EQ(read.LgID(), 7u);
    ASSERT_EQ(read.Items.Count(), 1);
    TXLg lg;
    // Fill copies the project's words and binary items into lg.
    lg.Fill(read);
    EXPECT_EQ(lg.Text(0x100), "Öffnen");
    EXPECT_EQ(lg.Binary("help"), "{\\rtf1 Hilfe}");
    EXPECT_EQ(lg.Binary("missing"), "");

    TXLgHeader header;
    ASSERT_TRUE(LoadObjectFromStream(header, FilerOf<TXLgFiler>(), 1, file));
    EXPECT_EQ(header.LanguageName, "Deutsch");

    TXLgHeader other;
    // A header set to expect another AppID refuses the file with errUnsupportedVersion and leaves
    // LanguageName empty.
    other.AppID = 6002;
    ClearError();
    EXPECT_FALSE(LoadObjectFromStream(other, FilerOf<TXLgFiler>(), 1, file));
    EXPECT_EQ(GetErrorCode(), errUnsupportedVersion);
    EXPECT_EQ(other.LanguageName, "");
}

// A whole language file in memory.
std::string LanguageFile(const std::string& name, uint32_t id, const std::string& open) {
    TXLgProject project;
    project.LanguageName = name;
    project.SetLgID(id);
    project.SetWords({{1, std::to_string(id)}, {0x100, open}});
    TXMemoryStream file;
    EXPECT_TRUE(SaveObjectToStream(project, FilerOf<TXLgFiler>(), 0, file));
    return file.Bytes();
}

TEST(LanguageTest, AnUnreadableLanguageFallsBackToTheFirstOfferedThatReads) {
    RegisterLanguageClasses();
    const std::string english = LanguageFile("English", 9, "Open");
    std::string german = LanguageFile("Deutsch", 7, "Öffnen");
    {
        // Damage the words table: the header still reads, the whole language does not.
        TXMemoryStream s(german);
        TXQStream q;
        ASSERT_TRUE(q.Open(qfReadable, &s));
        const TXRHeaderObject& h = *q.FindGroup("Language")->Header(0);
        ASSERT_GE(h.Count(), 3);
        // Flips one bit in the middle of entry 2 of the Language group's first header. Its file
        // offset is Base() plus the entry's position plus half its size.
        german[static_cast<size_t>(q.Base() + h.ItemPosition(2) + h.Entries[2].size / 2)] ^= 0x01;
    }
    TXLanguageList list;
    auto add = [&](const std::string& bytes) {
        return list.AddLanguageStream(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    };
    // Adding succeeds although the file is damaged, because only its header is read at this point.
    ASSERT_TRUE(add(german));
    ASSERT_TRUE(add(english));
    ASSERT_EQ(list.LanguageCount(), 2);
    const int de = list.IndexOf(7), en = list.IndexOf(9);
    EXPECT_EQ(en, 0);  // English is offered first
    // MakeCurrent returns the index that actually became current, so asking for the damaged
    // language gives English's index.
    EXPECT_EQ(list.MakeCurrent(de), en);
    EXPECT_EQ(list.CurrentIndex(), en);
    EXPECT_EQ(TXLg::Current().Text(0x100), "Open");
    EXPECT_EQ(list.MakeCurrent(en), en);

    // With nothing readable nothing becomes current, and the current language stays.
    TXLanguageList broken;
    ASSERT_TRUE(
        broken.AddLanguageStream(reinterpret_cast<const unsigned char*>(german.data()), german.size()));
    // Returns -1 when no offered language reads.
    EXPECT_EQ(broken.MakeCurrent(0), -1);
    EXPECT_EQ(TXLg::Current().Text(0x100), "Open");
}

TEST(LanguageTest, ListenersRunInOrderAndWaitWhileSuspended) {
    TXLgListeners& listeners = TXLgListeners::Instance();
    std::vector<std::string> calls;
    int a = 0, b = 0, c = 0;
    // Register calls the new listener once at once. Its address is the key that Unregister takes
    // later.
    listeners.Register([&] { calls.push_back("a"); }, &a);  // called at once
    listeners.Suspend();
    listeners.Register([&] { calls.push_back("b"); }, &b);  // not while suspended
    listeners.Register([&] { throw std::runtime_error("failing"); }, &c);
    TXMemoryStream words("00000001=" + EncodeLgValue("9") + "\n");
    TXLg::Current().LoadWords(words);  // suspended: nobody is told
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    // Resume(true) runs every listener once in registration order, and the exception thrown by the
    // third one does not leave Resume.
    listeners.Resume(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "a", "b"}));
    listeners.Unregister(&c);
    TXLg::Current().LoadWords(words);
    // After the throwing listener is removed, one load notifies a and then b.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "a", "b", "a", "b"}));
    listeners.Unregister(&a);
    listeners.Unregister(&b);
    // Clears the shared current language so that later tests start without it.
    TXLg::Current().ClearLanguage();
}

}  // namespace
}  // namespace vx
