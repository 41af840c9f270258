// Writes small seed corpora for the fuzz targets: FuzzSeeds DIR makes DIR/<target>/seed-N files.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "importer/OldFiles.h"
#include "mock/AllKinds.h"
#include "vexa/calendar/XVDataClasses.h"
#include "vexa/calendar/XVDataFiler.h"
#include "vexa/core/XStrings.h"
#include "vexa/design/XDesign.h"
#include "vexa/design/XPage.h"
#include "vexa/lang/XLgFile.h"
#include "vexa/lang/XLgSource.h"
#include "vexa/media/XBitmap.h"
#include "vexa/net/XAdv.h"
#include "vexa/net/XAdvFilers.h"
#include "vexa/net/XAdvMerge.h"
#include "vexa/net/XNetData.h"
#include "vexa/net/XServers.h"
#include "vexa/net/XTocActions.h"
#include "vexa/net/XTocFilers.h"
#include "vexa/packs/XFotoPackFiler.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/storage/XObjectForm.h"
#include "vexa/storage/XStreamFiler.h"
#include "vexa/storage/XStreams.h"

namespace fs = std::filesystem;

namespace {
// Creates dir/target if needed and writes bytes as seed-n there in binary mode, replacing any file
// of that name; the stream is closed at the end of the statement.
void Put(const fs::path& dir, const std::string& target, int n, const std::string& bytes) {
    fs::create_directories(dir / target);
    std::ofstream(dir / target / ("seed-" + std::to_string(n)), std::ios::binary) << bytes;
}
// Pages with anchored, stretched, hidden and grouped items of every kind.
void DesignSeeds(const fs::path& dir) {
    // The design classes are registered before the first item is added.
    vx::RegisterDesignClasses();
    // Each kind of item appears once, given properties by index through SetIntValue; the whole
    // page is saved as the one design_page seed in its text form.
    auto page = vx::MakeOwned<vx::TXPageObject>();
    page->ResizePage(1024, 768, 0, 0, 0, 0);
    auto* grid = page->AddItem<vx::TXDMonthItem>();
    // This default list ends with a line break of its own.
    grid->DefaultName = "DefaultMonth\r\nDefaultCalendar\r\n";
    grid->SetIntValue(0, 300);
    grid->SetIntValue(1, 200);
    grid->SetIntValue(5, 1);
    grid->SetIntValue(6, 1);
    grid->SetIntValue(13, 0);
    grid->SetIntValue(14, 0);
    auto* caption = page->AddItem<vx::TXDMonthTextItem>();
    caption->SetIntValue(14, 1);
    caption->SetIntValue(11, 1);
    caption->SetIntValue(13, 0);
    auto* spacer = page->AddItem<vx::TXDSpaceItem>();
    spacer->SetIntValue(5, 2);
    spacer->SetIntValue(11, 1);
    auto* ad = page->AddItem<vx::TXDLiveImageItem>();
    // The live image carries a custom hit whose command is "menu".
    ad->Hit->SetHit(vx::xhtCustom);
    ad->Hit->Command = "menu";
    ad->SetIntValue(11, 2);
    ad->SetIntValue(4, 7);
    // The group's GID, 7, is the value the live image got at index 4.
    page->AddItem<vx::TXDGroupItem>()->GID = 7;
    page->AddItem<vx::TXDVScheduleItem>();
    // The rich text item holds markup as its text.
    page->AddItem<vx::TXDRichTextItem>()->Text = "<b>rich</b>";
    page->AddItem<vx::TXDShapeItem>()->ShapeType = vx::stEllipse;
    Put(dir, "design_page", 0, vx::SaveDesignText(*page));
}
}  // namespace

// The previous generation's files in both forms; the first byte picks the reader.
void OldFormatSeeds(const fs::path& dir) {
    using vx::test::OldItem;
    // The first page has a byte above 0x7F, a quote and a CR LF inside its text; the second page
    // is empty in both fields.
    const std::vector<OldItem> pages{{"2013/05/12", "caf\xE9 'x'\r\nline two", "Title"},
                                     {"2013/05/13", "", ""}};
    std::vector<OldItem> holidays;
    // Eight holidays, 2020/12/20 to 2020/12/27, each with its index as the last field.
    for (int s = 0; s < 8; ++s) holidays.push_back({"2020/12/2" + std::to_string(s), "", "H", s});
    // Numbers the old_formats seeds 0 to 7 in the order listed.
    int n = 0;
    // The leading byte picks the reader: 0 for diary pages, 1 for holidays, 2 for notes. Each kind
    // is seeded as text and as XML, and the last two pass an XML form through Wrapped with a class
    // name.
    for (const std::string& text :
         {std::string(1, '\0') + vx::test::DiaryText(pages), std::string(1, '\0') + vx::test::DiaryXml(pages),
          std::string(1, '\1') + vx::test::HolidayText(holidays),
          std::string(1, '\1') + vx::test::HolidayXml(holidays),
          std::string(1, '\2') + vx::test::NotesText({"one", "two", "three"}),
          std::string(1, '\2') + vx::test::NotesXml({"one", "two"}),
          std::string(1, '\0') + vx::test::Wrapped(vx::test::DiaryXml(pages), "TAPXSkinDiary"),
          std::string(1, '\2') + vx::test::Wrapped(vx::test::NotesXml({"one"}), "TWNotes")})
        Put(dir, "old_formats", n++, text);
    // A Wine installation's user registry naming the old program's folder.
    Put(dir, "registry_text", 0,
        "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n"
        "[Software\\\\Tarvel\\\\Install] 1700000000\n#time=1d9\n@=\"x\"\n\"N\"=dword:00000001\n"
        "\"Tarvel Desk Almanac 5.x\"=str(2):\"C:\\\\Caf\\x00e9 \\\"\\xd83d\\xde00\\\"\\\\\"\n");
}

// Answers of the content server: a catalogue with a download and a web page, a photo-pack list, the server
// list, and the envelope in both data formats.
void NetSeeds(const fs::path& dir) {
    // Registered before the catalogue items are made.
    vx::RegisterTocClasses();
    vx::TXTocCollection toc;
    vx::TXTocItem* item = toc.Add();
    item->SetName("summer");
    item->TocDate = 46000;
    item->GroupName = "Nature";
    item->TocData = "<fversion>1.0</fversion><tversion>2.0</tversion>";
    item->Caption.SetText(9, "Summer");
    item->Data().DataClass = vx::kJpegClass;
    item->Data().SetBytes("picture");
    // The action texts are set under the same id as the caption.
    vx::TXTocActionItem* download = item->Actions.AddAction("download", "Download", 9);
    download->SetHit(vx::xhtDownload);
    vx::TXDownloadArgument arg;
    // The download's address, target file and parameter are written into one text by
    // WriteDownloadArgument and stored as the action's arguments.
    arg.Url = "http://127.0.0.1:8080/packs/summer.wfp";
    arg.File = "<data>Pictures\\summer.wfp";
    arg.Param = "id=1";
    download->Arguments.SetText(9, vx::WriteDownloadArgument(arg));
    download->ActionData.SetText(9, "<scr>1920x1080</scr><scrr>7</scrr>");
    vx::TXTocActionItem* web = item->Actions.AddAction("web", "More", 9);
    web->SetHit(vx::xhtWeb);
    web->Args = "https://vexa.example/summer";
    // A second item named after the first one's GroupName.
    vx::TXTocItem* group = toc.Add();
    group->SetName("Nature");
    group->GroupName = "group";
    std::string tocFile;
    // Only the first item goes into toc_file; toc_tag gets the whole collection.
    vx::SaveTocItemToBytes(*item, tocFile);
    Put(dir, "toc_file", 0, tocFile);
    const std::string tocData = vx::WriteTocAnswerData(toc);
    Put(dir, "toc_tag", 0, tocData);
    // The same with each payload right after its opening tag, as some servers write it.
    const auto compact = [](std::string text) {
        for (const char* frame : {"<bin>\r\n", "<file>\r\n"})
            for (size_t at; (at = text.find(frame)) != std::string::npos;)
                text.erase(at + std::strlen(frame) - 2, 2);
        // A closing frame begins with its CR LF, so the two bytes go at the frame's own position.
        for (const char* frame : {"\r\n</bin>", "\r\n</file>"})
            for (size_t at; (at = text.find(frame)) != std::string::npos;) text.erase(at, 2);
        return text;
    };
    // Seed 1 of toc_tag is the compact form of seed 0.
    Put(dir, "toc_tag", 1, compact(tocData));

    vx::TXWfpCollection files;
    vx::TXWfpItem* f = files.Add();
    f->SetName("nature-1");
    // The data is a short text, not a real pack.
    f->Data = "XXFQ not really a pack";
    // A second file that has only a name.
    files.Add()->SetName("listed");
    Put(dir, "wfp_tag", 0, vx::WriteWfpAnswerData(files));
    // As for the catalogue, seed 1 is the compact form of seed 0.
    Put(dir, "wfp_tag", 1, compact(vx::WriteWfpAnswerData(files)));

    // Advertising data with a picture ad, a map ad and a web-page ad.
    vx::RegisterAdvClasses();
    // Advertising data with one client and billboards made by Ensure on first use.
    auto adv = vx::MakeOwned<vx::TXAdvData>();
    adv->Clients.Add()->SetName("PX");
    vx::TXAdCollection& ads = adv->Billboards.Ensure("Desktop1")->Ads;
    vx::TXAdItem* ad = ads.Add();
    ad->SetName("picture");
    // Limited to two showings, with an end date as well.
    ad->Expires = vx::adeXTimes;
    ad->XTimes = 2;
    ad->DateEnds = 46200;
    // The picture ad is a single simple-map part with an address, bytes and a web hit on its
    // content.
    ad->Part->SetFormat(vx::adfSimpleMap);
    ad->Part->URL = "ads/picture.part";
    ad->Part->Content()->SetBytes("picture");
    static_cast<vx::TXSimpleMapObject*>(ad->Part->Content())->Hit->SetHit(vx::xhtWeb);
    vx::TXAdItem* map = ads.Add();
    map->SetName("map");
    // The map ad has a language id and a list of parts whose first holds one area given as text.
    map->SetLgID(0x407);
    map->Parts.Add()->SetFormat(vx::adfMap);
    static_cast<vx::TXMapObject*>(map->Parts.Item(0)->Content())->Areas.Add()->SetAreaText("0,0,10,10");
    // The third ad stands on a second billboard, as an alert with an HTML part.
    vx::TXAdItem* page = adv->Billboards.Ensure("InfoFloat")->Ads.Add();
    page->SetName("page");
    page->Category = vx::adcAlert;
    page->Part->SetFormat(vx::adfHtml);
    std::string advBytes;
    // Saved through the TXAdvFiler into adv_file.
    vx::SaveAdvDataToBytes(*adv, advBytes, vx::FilerOf<vx::TXAdvFiler>());
    Put(dir, "adv_file", 0, advBytes);
    // The server's answer form: one ad naming its billboard, a simple-map part with an address and
    // one extra HTML part.
    auto answer = vx::MakeOwned<vx::TXMLAdvData>();
    vx::TXMLAdItem* sent = answer->Ads.Add();
    sent->SetName("sale");
    sent->Billboard = "Desktop1";
    sent->Update = 4;
    sent->Part->SetFormat(vx::adfSimpleMap);
    sent->Part->URL = "/ads/Desktop1/sale.part";
    sent->Parts.Add()->SetFormat(vx::adfHtml);
    Put(dir, "adv_answer", 0, vx::WriteAdvAnswerData(*answer));
    // Seeds 0 and 2 hold two lines each, an absolute address then a reference with dot segments,
    // query and fragment, or a leading double slash; seed 1 is a lone relative path.
    Put(dir, "url", 0, "http://a/b/c/d;p?q\n../../g?y#s");
    Put(dir, "url", 1, "ads/picture.part");
    Put(dir, "url", 2, "https://127.0.0.1:8080/x\n//evil.example/./a/../b");

    // A list of one server, written once and used as the payload of the first CGI answer and the
    // first CGI text.
    auto servers = vx::MakeOwned<vx::TXServerCollection>();
    servers->AddServer("http://127.0.0.1:8080");
    const std::string serverData = vx::WriteServerListData(*servers);
    // CGI answers: the server list encoded, the catalogue plain, and two answers with no payload
    // at all.
    Put(dir, "cgi_answer", 0, vx::WriteCgiAnswer(vx::cgiData, vx::cgiEncoded, serverData));
    Put(dir, "cgi_answer", 1, vx::WriteCgiAnswer(vx::cgiData, vx::cgiPlain, tocData));
    Put(dir, "cgi_answer", 2, vx::WriteCgiAnswer(vx::cgiNothingNew));
    Put(dir, "cgi_answer", 3, vx::WriteCgiAnswer(vx::cgiRefused));
    // The server list and the saved catalogue item as encoded CGI text alone.
    Put(dir, "cgi_text", 0, vx::EncodeCgiText(serverData));
    Put(dir, "cgi_text", 1, vx::EncodeCgiText(tocFile));
}

int main(int argc, char** argv) {
    // Exactly one argument, the output folder; anything else ends with 2 and writes nothing.
    if (argc != 2) return 2;
    fs::path dir = argv[1];
    // Classes are registered before any object of them is made.
    vx::RegisterFotoPackClasses();
    vx::test::TXTestAll::Register();
    auto all = vx::MakeOwned<vx::test::TXTestAll>();
    // FillAll fills the test object of all kinds, then written as XML in both of its modes and as
    // text.
    all->FillAll();
    Put(dir, "object_xml", 0, vx::WriteObjectXml(*all));
    Put(dir, "object_xml", 1, vx::WriteObjectXml(*all, true));
    Put(dir, "object_text", 0, vx::WriteObjectText(*all));
    DesignSeeds(dir);
    OldFormatSeeds(dir);
    NetSeeds(dir);

    // A stored stream object, saved through its filer into a memory stream whose bytes form the
    // container seed.
    auto stored = vx::MakeOwned<vx::TXStreamObject>();
    stored->SetBytes("some stored bytes");
    vx::TXMemoryStream container;
    vx::SaveObjectToStream(*stored, vx::FilerOf<vx::TXRStreamObjectFiler>(), 0, container);
    Put(dir, "container", 0, container.Bytes());

    vx::TXFotoPack pack;
    pack.Header.Title.SetText(9, "Seed");
    // Three bytes of advertising data in the pack's display part.
    pack.Display.AdvData.Stream().Write("adv", 3);
    for (int i = 0; i < 2; ++i) {
        vx::TXFotoItem* f = pack.Fotos.AddFoto();
        f->SetName("p" + std::to_string(i));
        f->Data().SetBytes("image");
        f->Thn().SetBytes("thn");
        // Only the second photo uses its info; the license is set only when CreateInfo returns an
        // object.
        f->UseInfo = i == 1;
        if (auto* info = f->CreateInfo()) info->License.SetText(9, "rights");
        // The header lists each photo's name as it is added, and FotoCount below matches the two
        // photos.
        pack.Header.FotoNames.push_back(f->GetName());
    }
    pack.Header.FotoCount = 2;
    vx::TXMemoryStream packBytes;
    vx::SaveObjectToStream(pack, vx::FilerOf<vx::TXFotoPackFiler>(), 0, packBytes);
    Put(dir, "foto_pack", 0, packBytes.Bytes());

    vx::RegisterLanguageClasses();
    vx::TXLgProject language;
    std::string error;
    // The language project is read from a source text: its name, id and two numbered lines.
    vx::ParseLanguageSource("@Name=Seed\n@LgID=9\n1=9\n100=Line#13#10two\n", language, error);
    vx::TXMemoryStream help("{\\rtf1 help}");
    // One item holds a help text loaded as RTF from a memory stream.
    auto* item = static_cast<vx::TXBI*>(language.Items.Add());
    item->Data().LoadFromStream(".rtf", help);
    item->SetName("help");
    vx::TXMemoryStream languageBytes;
    vx::SaveObjectToStream(language, vx::FilerOf<vx::TXLgFiler>(), 0, languageBytes);
    Put(dir, "language", 0, languageBytes.Bytes());

    // The settings in all their forms.
    vx::RegisterSettingsClasses();
    // One settings object, saved in modes 0 and 1 as seeds 0 and 1.
    auto ini = vx::MakeComponent<vx::TXFotoDeskIni>();
    ini->Desktop->SlideInterval = 7;
    for (int mode : {0, 1}) {
        vx::TXMemoryStream iniBytes;
        ini->SaveToStream(iniBytes, mode);
        Put(dir, "settings", mode, iniBytes.Bytes());
        // Seed 2 is mode 0 with a UTF-8 byte-order mark in front.
        if (mode == 0) Put(dir, "settings", 2, "\xEF\xBB\xBF" + iniBytes.Bytes());
    }
    // Seed 3 is a short hand-written object text.
    Put(dir, "settings", 3, "object vexa: TXFotoDeskIni\r\n  lgID = 7\r\nend\r\n");

    // Calendar files: a holiday with a rule, a description and a picture, and a journal page.
    vx::RegisterCalendarClasses();
    // The holiday has a yearly rule, a description and an image; PrepareLabel runs before it is
    // saved with vlkFull, as for the journal below.
    auto holiday = vx::MakeOwned<vx::TXVHolidayObject>();
    holiday->Summary = "Seed";
    holiday->RRule.Add()->Frequency = vx::vfqYearly;
    holiday->Description->SetBytes("<p>body</p>");
    holiday->Image->SetBytes("image");
    holiday->PrepareLabel();
    vx::TXMemoryStream holidayBytes;
    vx::SaveObjectToStream(*holiday, vx::FilerOf<vx::TXVDataObjectFiler>(), vx::vlkFull, holidayBytes);
    Put(dir, "calendar_item", 0, holidayBytes.Bytes());
    // The journal page holds only a description.
    auto journal = vx::MakeOwned<vx::TXVJournalObject>();
    journal->Description->SetBytes("A quiet day");
    journal->PrepareLabel();
    vx::TXMemoryStream journalBytes;
    vx::SaveObjectToStream(*journal, vx::FilerOf<vx::TXVDataObjectFiler>(), vx::vlkFull, journalBytes);
    Put(dir, "calendar_item", 1, journalBytes.Bytes());

    // iCalendar files: a zone of their own, rules we keep and one we spread out, folded non-ASCII text.
    Put(dir, "ics", 0,
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Seed//EN\r\n"
        "BEGIN:VTIMEZONE\r\nTZID:Seed/Zone\r\nBEGIN:STANDARD\r\nDTSTART:20071104T020000\r\n"
        "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\nEND:STANDARD\r\n"
        "BEGIN:DAYLIGHT\r\nDTSTART:20070311T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\n"
        "TZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n"
        "BEGIN:VEVENT\r\nUID:a@seed\r\nSUMMARY:Grüße aus Köln und eine lange Zeile\\, die gefaltet wi\r\n "
        "rd\r\n"
        "DTSTART;TZID=Seed/Zone:20250308T200000\r\nDTEND;TZID=Seed/Zone:20250309T193000\r\n"
        "RRULE:FREQ=MONTHLY;COUNT=10;BYDAY=-1FR\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:b@seed\r\nDTSTART;VALUE=DATE:20250101\r\nDURATION:P2D\r\n"
        "RRULE:FREQ=YEARLY;BYMONTH=1,7;BYMONTHDAY=-1\r\nEXDATE;VALUE=DATE:20250731\r\nCATEGORIES:Public\r\n"
        "END:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:c@seed\r\nDTSTART:20250310T233000Z\r\nDTEND:20250311T003000Z\r\n"
        "RRULE:FREQ=WEEKLY;INTERVAL=2;WKST=SU;BYDAY=MO,WE;UNTIL=20260101T000000Z\r\nEND:VEVENT\r\n"
        "END:VCALENDAR\r\n");

    // A series with a moved, an edited and a cancelled occurrence, left-out and extra dates and two rules;
    // zones by Windows, prefixed and unknown names with the calendar's zone; damaged lines; a byte-order
    // mark; two events with one UID.
    Put(dir, "ics", 1,
        "\xEF\xBB\xBF"
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Seed//EN\r\nX-WR-TIMEZONE:America/New_York\r\n"
        "BEGIN:VEVENT\r\nUID:k@seed\r\nSUMMARY:Karaoke\r\nLOCATION:Bar\r\n"
        "DTSTART;TZID=W. Europe Standard Time:20250306T190000\r\nDTEND;TZID=W. Europe Standard "
        "Time:20250306T220000\r\n"
        "RRULE:FREQ=WEEKLY;BYDAY=TH;COUNT=6\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=1\r\n"
        "EXDATE;TZID=W. Europe Standard Time:20250320T190000\r\nRDATE;TZID=W. Europe Standard "
        "Time:20250322T100000\r\n"
        "END:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:k@seed\r\nSUMMARY:Karaoke moved\r\n"
        "RECURRENCE-ID;TZID=W. Europe Standard Time:20250327T190000\r\n"
        "DTSTART;TZID=W. Europe Standard Time:20250325T230000\r\nDTEND;TZID=W. Europe Standard "
        "Time:20250326T020000\r\n"
        "END:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:k@seed\r\nRECURRENCE-ID;TZID=W. Europe Standard Time:20250313T190000\r\n"
        "DTSTART;TZID=W. Europe Standard Time:20250313T190000\r\nSTATUS:CANCELLED\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:ny@seed\r\nDTSTART;TZID=/mozilla.org/20070129_1/America/"
        "New_York:20250106T183000\r\n"
        "RRULE:FREQ=WEEKLY;BYDAY=MO\r\nRRULE:\r\nthis is no property\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:ny@seed\r\nDTSTART;TZID=Nowhere/Special:20250107T183000\r\n"
        "DTEND:20250107T190000\r\nRRULE:FREQ=DAILY;INTERVAL=3\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:d@seed\r\nDTSTART;VALUE=DATE:20250724\r\nDTEND:20250816T120000\r\n"
        "RRULE:FREQ=MONTHLY;BYDAY=-1FR;UNTIL=20251231\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:e@seed\r\nDTSTART:2025-13-45\r\nEND:VEVENT\r\n"
        "END:VCALENDAR\r\n");
    // Rules kept as the file wrote them (positions, set positions, week numbers, days of the year, several
    // times a day, several months), one in a zone only the file defines; a change of this and all later
    // occurrences.
    Put(dir, "ics", 2,
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Seed//EN\r\n"
        "BEGIN:VTIMEZONE\r\nTZID:Custom/Eastern\r\nBEGIN:STANDARD\r\nDTSTART:20071104T020000\r\n"
        "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\nEND:STANDARD\r\n"
        "BEGIN:DAYLIGHT\r\nDTSTART:20070311T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\n"
        "TZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n"
        "BEGIN:VEVENT\r\nUID:m2@seed\r\nDTSTART;VALUE=DATE:20250120\r\nRRULE:FREQ=MONTHLY;BYDAY=-2MO\r\n"
        "END:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:lw@seed\r\nDTSTART;TZID=Custom/Eastern:20250131T170000\r\n"
        "RRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1;UNTIL=20251231T000000Z\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:wk@seed\r\nDTSTART;VALUE=DATE:20250511\r\n"
        "RRULE:FREQ=YEARLY;BYWEEKNO=1,20,53;BYDAY=SU;WKST=SU\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:yd@seed\r\nDTSTART;VALUE=DATE:20250101\r\nRRULE:FREQ=YEARLY;BYYEARDAY=-1,-"
        "365\r\n"
        "RRULE:FREQ=YEARLY;BYMONTH=1,7;BYMONTHDAY=15\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:h@seed\r\nDTSTART;TZID=America/New_York:20250303T090000\r\n"
        "RRULE:FREQ=DAILY;BYHOUR=9,13,17;COUNT=7\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:f@seed\r\nDTSTART;VALUE=DATE:20250106\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\nEND:"
        "VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:f@seed\r\nSUMMARY:From now "
        "on\r\nRECURRENCE-ID;RANGE=THISANDFUTURE;VALUE=DATE:20250310\r\n"
        "DTSTART;VALUE=DATE:20250310\r\nEND:VEVENT\r\n"
        "END:VCALENDAR\r\n");

    // A tag text whose item name holds an escaped ampersand, with an objects list naming a class.
    Put(dir, "tag_text", 0,
        "<toc>\r\n<items>\r\n<info>\r\nx\r\n</info>\r\n<item name=\"a &amp; "
        "b\">\r\n<title>\r\nT\r\n</title>\r\n</item>\r\n"
        "</items>\r\n<objects>\r\n<item "
        "name=\"o\">\r\n<class>\r\nTXStringItem\r\n</class>\r\n</item>\r\n</objects>\r\n</toc>");

    // A 9 x 7 32-bit bitmap: every pixel's top byte is 0x80 and two other bytes rise with x and y,
    // at most 8 * 20 = 160 and 6 * 30 = 180, so neither leaves its byte.
    vx::TXBitmap bmp(9, 7, 32);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            bmp.SetPixel(x, y, 0x80000000u | uint32_t(x * 20) << 16 | uint32_t(y * 30));
    std::string bytes;
    // bytes is reused for each encoded image from here on; each seed is written before the next
    // encode.
    vx::EncodeImage(vx::kBitmapClass, bmp, bytes);
    Put(dir, "bmp", 0, bytes);
    vx::EncodeImage(vx::kPngClass, bmp, bytes);
    Put(dir, "png", 0, bytes);
    // An icon directory of one entry (its size, then its offset 22) before the image.
    auto icon = [](const std::string& image) {
        // Fourteen fixed directory bytes; the loop then appends the image size least significant
        // byte first.
        std::string entry("\0\0\1\0\1\0\x09\x07\0\0\1\0\x20\0", 14);
        for (int i = 0; i < 4; ++i) entry += static_cast<char>((image.size() >> (8 * i)) & 0xFF);
        // 14 + 4 + 4 = 22 header bytes, so the offset 22 points right after the header, where the
        // image is appended.
        return entry + std::string("\x16\0\0\0", 4) + image;
    };
    // bytes holds the PNG here, so ico seed 1 is an icon around a PNG.
    Put(dir, "ico", 1, icon(bytes));
    // The JPEG seed is encoded from a separate 16 x 16 24-bit bitmap.
    vx::TXBitmap rgb(16, 16, 24);
    vx::EncodeImage(vx::kJpegClass, rgb, bytes);
    Put(dir, "jpeg", 0, bytes);

    // Rich text: fonts in several code pages, colours, styles, \u with fallbacks, a bullet list, a link, an
    // unknown destination, \bin data and pictures (PNG as hexadecimal and a device-independent bitmap).
    std::string png;
    // png and dib are kept apart from bytes, which still holds the JPEG used further down.
    vx::EncodeImage(vx::kPngClass, bmp, png);
    std::string dib;
    vx::EncodeImage(vx::kBitmapClass, bmp, dib);
    // Dropping the 14-byte BMP file header leaves the device-independent bitmap that a \dibitmap
    // picture holds.
    dib.erase(0, 14);
    // Both pictures go in as hexadecimal; the rest is escaped RTF text.
    Put(dir, "rtf", 0,
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fcharset238 "
        "Arial CE;}{\\f2\\fcharset204{\\*\\panose 0}Cyr;}{\\f3\\fnil\\fcharset2 Symbol;}}"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}{\\*\\generator x;}"
        "\\pard\\qc\\b\\fs32 Title\\b0\\fs20\\par\\pard\\li100\\fi-50\\sa60 caf\\'e9 {\\f1\\'e8}{\\f2\\'c0}"
        "\\uc1\\u8364?\\u-10179?\\u-8704? {\\i i}{\\ul u}{\\strike s}{\\cf1\\highlight2 "
        "c}\\tab\\line\\~\\emdash"
        "\\par{\\pntext\\f3\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf3{\\pntxtb\\'B7}}one\\par\\pard"
        "{\\field{\\*\\fldinst{HYPERLINK \"https://example.com/\"}}{\\fldrslt{\\ul\\cf2 link}}}"
        "{\\*\\unknown {x}}\\bin3 {}\\{\\pict\\pngblip\\picwgoal300\\pichgoal200 " +
            vx::BytesToHex(png) + "}{\\pict\\dibitmap0 " + vx::BytesToHex(dib) + "}\\par}");
    // Not RTF at all: plain text with bytes above 0x7F and both CR LF and LF line ends.
    Put(dir, "rtf", 1, "Plain note\r\nsecond line caf\xe9 \x80\n");
    // A PNG as raw bytes after \bin, whose count is the PNG's length.
    Put(dir, "rtf", 2, "{\\rtf1{\\pict\\pngblip\\bin" + std::to_string(png.size()) + " " + png + "}}");

    // Headers that claim more than the fuzz targets' 4-megapixel cap, so the size checks are met at once.
    auto big16 = [](std::string s, size_t at, uint16_t w, uint16_t h) {  // big-endian height, width
        // at points at the two height bytes, which the two width bytes follow.
        s[at] = static_cast<char>(h >> 8);
        s[at + 1] = static_cast<char>(h & 0xFF);
        s[at + 2] = static_cast<char>(w >> 8);
        s[at + 3] = static_cast<char>(w & 0xFF);
        return s;
    };
    // bytes still holds the JPEG here; its height starts five bytes after the FF C0 marker, past a
    // two-byte length and a one-byte precision. Without that marker no jpeg seed 1 is written.
    size_t sof = bytes.find("\xFF\xC0");
    // 44176 x 64816 is about 2.86 billion pixels.
    if (sof != std::string::npos) Put(dir, "jpeg", 1, big16(bytes, sof + 5, 44176, 64816));
    // Encoded anew because bytes held the JPEG.
    vx::EncodeImage(vx::kBitmapClass, bmp, bytes);
    bytes.replace(18, 8, std::string("\x88\x13\0\0\x78\xEC\xFF\xFF", 8));  // 5000 x -5000
    Put(dir, "bmp", 1, bytes);
    // Encoded anew as PNG; width and height in the header chunk are overwritten from offset 16.
    vx::EncodeImage(vx::kPngClass, bmp, bytes);
    bytes.replace(16, 8, std::string("\0\0\x0F\xA0\0\0\x0F\xA0", 8));  // 4000 x 4000
    // A PNG chunk's CRC covers its type and data, here 4 + 13 = 17 bytes from offset 12, so it is
    // computed again after the change and stored from offset 29, most significant byte first, for
    // the header to read as valid.
    uint32_t crc = vx::Crc32(std::string_view(bytes).substr(12, 17));
    for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    Put(dir, "png", 1, bytes);
    // ico seed 2 wraps the oversized PNG in the same one-entry directory.
    Put(dir, "ico", 2, icon(bytes));
    // Zero once every seed has been written.
    return 0;
}
