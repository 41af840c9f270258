#include <gtest/gtest.h>

#include <algorithm>

#include "TocTestUtil.h"
#include "vexa/core/XErrors.h"
#include "vexa/net/XNetData.h"
#include "vexa/net/XTocActions.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/storage/XObjectForm.h"

namespace vx {
namespace {

using test::NetDataFolderTest;

TEST(TocActionsTest, ADownloadArgumentReadsItsElements) {
    TXDownloadArgument arg;
    ASSERT_TRUE(ParseDownloadArgument(
        "<url> http://a.example/p.wfp?x=1&amp;y=2 </url><file>&lt;data&gt;Pictures\\p.wfp</file>"
        "<param>id=7\r\nkind=wfp</param><rename>True</rename><open>1</open>",
        arg));
    EXPECT_EQ(arg.Url, "http://a.example/p.wfp?x=1&y=2");
    EXPECT_EQ(arg.File, "<data>Pictures\\p.wfp");
    EXPECT_EQ(arg.Param, "id=7\r\nkind=wfp");
    EXPECT_TRUE(arg.Rename);
    EXPECT_TRUE(arg.Open);
    for (const char* flag : {"false", "0", "no", "", "x"}) {
        ASSERT_TRUE(
            ParseDownloadArgument(std::string("<url>http://a.example</url><open>") + flag + "</open>", arg));
        EXPECT_FALSE(arg.Open) << flag;
    }
    EXPECT_FALSE(ParseDownloadArgument("<file>x</file>", arg));
    EXPECT_FALSE(ParseDownloadArgument("<url></url>", arg));
    TXDownloadArgument back;
    ASSERT_TRUE(ParseDownloadArgument(
        WriteDownloadArgument(test::Arg("http://a.example/?a=1&b=<2>", "<data>x", "p=1", true, false)),
        back));
    EXPECT_EQ(back.Url, "http://a.example/?a=1&b=<2>");
    EXPECT_EQ(back.File, "<data>x");
    EXPECT_TRUE(back.Rename);
}

TEST(TocActionsTest, WebAndMailAddresses) {
    for (const char* ok :
         {"http://a.example", "https://a.example:8443/x/y?q=1#top", "http://127.0.0.1:8080/p"})
        EXPECT_TRUE(IsSafeWebAddress(ok)) << ok;
    for (const char* bad : {"", "a.example", "file:///etc/passwd", "javascript:alert(1)", "ftp://a.example",
                            "http://user:pw@a.example/", "http://a.example/x y", "http://a.example/\r\nX: y",
                            "http://", "http://bad_host/", "vexa.exe", "C:\\Windows\\calc.exe"})
        EXPECT_FALSE(IsSafeWebAddress(bad)) << bad;
    for (const char* ok : {"info@a.example", "mailto:first.last+tag@mail.a.example?subject=Hi%20there"})
        EXPECT_TRUE(IsSafeMailAddress(ok)) << ok;
    for (const char* bad : {"", "noat", "@a.example", "a@b", "a@@b.example", "a b@c.example",
                            "a@c.example\r\nBcc: x", "mailto:", "a@-bad.example"})
        EXPECT_FALSE(IsSafeMailAddress(bad)) << bad;
}

// Actions from a server may download into the data folder, open http/https pages and write mail; nothing
// else, above all no program to run, survives.
TEST_F(NetDataFolderTest, OnlyDownloadsPagesAndMailSurviveFromAServer) {
    struct Case {
        const char* name;
        TXHitType hit;
        std::string argument;
        bool safe;
    } cases[] = {
        {"download", xhtDownload,
         WriteDownloadArgument(test::Arg("http://a.example/p.wfp", "<data>Pictures\\p.wfp")), true},
        {"tomemory", xhtDownload, WriteDownloadArgument(test::Arg("https://a.example/list")), true},
        {"cgi", xhtCgiDownload,
         WriteDownloadArgument(test::Arg("http://a.example/x.cgi", "<data>Editions\\e.toc", "id=1")), true},
        {"web", xhtWeb, "https://a.example/info", true},
        {"mail", xhtMail, "mailto:info@a.example", true},
        {"checkbox", xhtNone, "", true},
        {"run", xhtExe, "calc.exe", false},
        {"custom", xhtCustom, "x", false},
        {"close", xhtClose, "", false},
        {"jsweb", xhtWeb, "javascript:alert(1)", false},
        {"fileweb", xhtWeb, "file:///C:/Windows/System32/calc.exe", false},
        {"badmail", xhtMail, "x@y.example\r\nBcc: all@z.example", false},
        {"outside", xhtDownload,
         WriteDownloadArgument(test::Arg("http://a.example/p.wfp", "<data>..\\..\\outside\\p.wfp")), false},
        {"exefolder", xhtDownload,
         WriteDownloadArgument(test::Arg("http://a.example/p.wfp", "<exe>vexa.exe")), false},
        {"absolute", xhtDownload, WriteDownloadArgument(test::Arg("http://a.example/p.wfp", "/etc/cron.d/x")),
         false},
        {"device", xhtDownload,
         WriteDownloadArgument(test::Arg("http://a.example/p.wfp", "<data>Pictures\\CON")), false},
        {"ftp", xhtDownload,
         WriteDownloadArgument(test::Arg("ftp://a.example/p.wfp", "<data>Pictures\\p.wfp")), false},
        {"nourl", xhtDownload, "<file>&lt;data&gt;p.wfp</file>", false},
        // Inside the data folder, but no pack in Pictures and no catalogue file in Editions: the program's
        // own files are never replaced by a download.
        {"settings", xhtDownload, WriteDownloadArgument(test::Arg("http://a.example/x", "<data>vexa.ini")),
         false},
        {"calendar", xhtDownload,
         WriteDownloadArgument(test::Arg("http://a.example/x", "<data>Calendars\\Calendar.xvd")), false},
        {"calendarpack", xhtDownload,
         WriteDownloadArgument(test::Arg("http://a.example/x", "<data>Calendars\\p.wfp")), false},
        {"backup", xhtDownload,
         WriteDownloadArgument(test::Arg("http://a.example/x", "<data>Pictures\\..\\vexa.ini")), false},
        {"program", xhtDownload,
         WriteDownloadArgument(test::Arg("http://a.example/x", "<data>Pictures\\setup.exe")), false},
        {"tocpack", xhtDownload,
         WriteDownloadArgument(test::Arg("http://a.example/x", "<data>Editions\\p.wfp")), false},
        {"deeper", xhtDownload,
         WriteDownloadArgument(test::Arg("http://a.example/x", "<data>Pictures\\new\\p.wfp")), false},
        {"escapetoc", xhtDownload,
         WriteDownloadArgument(test::Arg("http://a.example/x", "<data>Editions\\..\\..\\e.toc")), false},
        {"appdata", xhtDownload, WriteDownloadArgument(test::Arg("http://a.example/x", "<appdata>vexa.ini")),
         false},
    };
    TXTocCollection toc;
    TXTocItem* item = toc.Add();
    item->SetName("pack");
    for (const Case& c : cases) {
        TXTocActionItem* a = item->Actions.AddAction(c.name, "");
        a->SetHit(c.hit);
        a->Arguments.SetText(9, c.argument);
        std::string why;
        EXPECT_EQ(IsSafeTocAction(*a, D(), &why), c.safe) << c.name << ": " << why;
        if (!c.safe) {
            EXPECT_FALSE(why.empty()) << c.name;
        }
        // A refused destination is named with the reason.
        TXDownloadArgument arg;
        if (!c.safe && ParseDownloadArgument(c.argument, arg) && IsSafeWebAddress(arg.Url) &&
            !arg.File.empty()) {
            EXPECT_NE(why.find(arg.File), std::string::npos) << c.name << ": " << why;
            EXPECT_NE(why.find("is refused: "), std::string::npos) << c.name << ": " << why;
        }
    }
    // A safe text in one language does not cover a hostile one in another.
    TXTocActionItem* mixed = item->Actions.AddAction("mixed", "");
    mixed->SetHit(xhtWeb);
    mixed->Arguments.SetText(9, "https://a.example");
    mixed->Arguments.SetText(0x407, "javascript:void(0)");
    EXPECT_FALSE(IsSafeTocAction(*mixed, D()));
    // So does the plain Args of the hit item.
    TXTocActionItem* plain = item->Actions.AddAction("plain", "");
    plain->SetHit(xhtWeb);
    plain->Arguments.SetText(9, "https://a.example");
    plain->Args = "javascript:void(0)";
    EXPECT_FALSE(IsSafeTocAction(*plain, D()));

    TXStrings refused;
    EXPECT_EQ(RefuseUnsafeTocActions(toc, D(), &refused), 23);
    ASSERT_EQ(refused.size(), 23u);
    EXPECT_NE(
        std::find_if(refused.begin(), refused.end(),
                     [](const std::string& r) {
                         return r.starts_with("pack/settings: the destination <data>vexa.ini is refused: ");
                     }),
        refused.end());
    std::vector<std::string> left;
    for (int i = 0; i < item->Actions.Count(); ++i) left.push_back(item->Actions.Item(i)->Name());
    EXPECT_EQ(left, (std::vector<std::string>{"download", "tomemory", "cgi", "web", "mail", "checkbox"}));
}

TEST_F(NetDataFolderTest, ADownloadActionBecomesARequestOfTheEngine) {
    TXNetClientInfo client;
    client.LgID = 9;
    client.LgIso = "en";
    TXTocCollection toc;
    TXTocItem* item = toc.Add();
    TXTocActionItem* a =
        test::AddDownload(*item, "d", test::Arg("http://a.example/p.wfp", "<data>Pictures\\p.wfp"));
    TXDownloadRequest r;
    ASSERT_TRUE(PlanDownloadAction(*a, 9, client, D(), r));
    EXPECT_EQ(r.Kind, xhtDownload);
    EXPECT_EQ(r.Url, "http://a.example/p.wfp");
    EXPECT_EQ(std::filesystem::path(r.Destination), data / "Pictures" / "p.wfp");
    EXPECT_TRUE(r.PostLines.empty());
    EXPECT_EQ(r.Options, 9 + 4);

    a->SetHit(xhtCgiDownload);
    a->Arguments.SetText(
        9, WriteDownloadArgument(test::Arg("http://a.example/f.cgi", "", "id=a&b\r\nx=1", true, true)));
    ASSERT_TRUE(PlanDownloadAction(*a, 9, client, D(), r));
    EXPECT_EQ(r.Kind, xhtCgiDownload);
    EXPECT_TRUE(r.Destination.empty());  // into memory
    EXPECT_EQ(r.PostLines,
              (TXStrings{"id=a&b", "x=1", "lg=0009", "lgiso=en", "loc=0000", "locp=0000", "lociso="}));
    EXPECT_EQ(r.Options, 25 + 32);

    for (const char* file : {"<data>..\\escape.wfp", "<data>vexa.ini", "<data>Calendars\\Calendar.xvd"}) {
        a->Arguments.SetText(9, WriteDownloadArgument(test::Arg("http://a.example/f", file)));
        ClearError();
        EXPECT_FALSE(PlanDownloadAction(*a, 9, client, D(), r)) << file;
        EXPECT_EQ(GetErrorCode(), errNetUnsafe) << file;
        EXPECT_NE(GetErrorMessage().find(file), std::string::npos) << GetErrorMessage();
    }
    a->SetHit(xhtWeb);
    EXPECT_FALSE(PlanDownloadAction(*a, 9, client, D(), r));
    EXPECT_EQ(FilesOutsideData(), 0);
}

TEST(TocActionsTest, TheEditionChoicesAreACollectionOfActions) {
    RegisterSettingsClasses();
    auto editions = MakeOwned<TXFotoEditionsIniObject>();
    TXTocIniItem* e = editions->Editions.Add();
    e->SetName("nature");
    e->TocData = "<edition>3</edition>";
    e->Actions.SetChecked("check", true);
    e->Actions.SetChecked("read", false);
    e->Actions.SetChecked("check", true);
    EXPECT_EQ(e->Actions.Count(), 2);

    auto back = MakeOwned<TXFotoEditionsIniObject>();
    ASSERT_TRUE(ReadObjectXml(WriteObjectXml(*editions), *back));
    ASSERT_EQ(back->Editions.Count(), 1);
    const TXTocIniItem* b = back->Editions.Item(0);
    EXPECT_EQ(b->Name(), "nature");
    EXPECT_EQ(b->TocData, "<edition>3</edition>");
    EXPECT_TRUE(b->Actions.IsChecked("check"));
    EXPECT_FALSE(b->Actions.IsChecked("read"));
    EXPECT_FALSE(b->Actions.IsChecked("missing"));
    // The server lists start as the built-in servers.
    EXPECT_EQ(back->TocServers.Count(), 5);
    EXPECT_EQ(back->EditionServers.Item(0)->Domain, BuiltInServerDomains()[0]);
}

}  // namespace
}  // namespace vx
