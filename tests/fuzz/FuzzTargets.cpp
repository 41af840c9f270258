// libFuzzer targets for every reader of untrusted bytes, compiled once; each fuzz program names its target
// (FuzzMain.cpp).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzTargets.h"

#include "mock/AllKinds.h"
#include "vexa/calendar/XVDataFiler.h"
#include "vexa/calendar/XVRecurrence.h"
#include "vexa/calendar/XVTree.h"
#if defined(VEXA_FUZZ_ICS)
#include "vexa/calendar/XVICalendar.h"
#endif
#include "vexa/design/XDesign.h"
#include "vexa/design/XFixedMetricsCanvas.h"
#include "vexa/design/XPage.h"
#include "vexa/design/XRenderers.h"
#include "vexa/importer/XImport.h"
#include "vexa/importer/XOldFormats.h"
#include "vexa/lang/XLanguageList.h"
#include "vexa/media/XBitmap.h"
#include "vexa/media/XResample.h"
#include "vexa/net/XAdv.h"
#include "vexa/net/XAdvFilers.h"
#include "vexa/net/XAdvMerge.h"
#include "vexa/net/XNetData.h"
#include "vexa/net/XNetNames.h"
#include "vexa/net/XServers.h"
#include "vexa/net/XTocActions.h"
#include "vexa/net/XTocFilers.h"
#include "vexa/net/XTocFit.h"
#include "vexa/net/XUrl.h"
#include "vexa/packs/XFotoPackFiler.h"
#include "vexa/rtf/XRichText.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/storage/XObjectForm.h"
#include "vexa/storage/XQStream.h"
#include "vexa/storage/XRegistryText.h"
#include "vexa/storage/XStreamFiler.h"
#include "vexa/storage/XTagFiler.h"

namespace {

void Register() {
    static bool done = [] {
        vx::RegisterFotoPackClasses();
        vx::RegisterLanguageClasses();
        vx::RegisterSettingsClasses();
        vx::RegisterCalendarClasses();
        vx::RegisterDesignClasses();
        vx::test::TXTestAll::Register();
        vx::RegisterTocClasses();
        vx::RegisterAdvClasses();
        vx::RegisterShownAdFormat(vx::adfSimpleMap);
        vx::RegisterShownAdFormat(vx::adfMap);
        return true;
    }();
    (void)done;
}

void Container(const std::string& bytes) {
    vx::TXMemoryStream s(bytes);
    vx::TXQStream q;
    if (!q.Open(vx::qfReadable, &s)) return;
    for (int g = 0; g < q.GroupCount(); ++g)
        for (const auto& h : q.Group(g)->Headers)
            for (int k = 0; k < h->Count(); ++k) {
                std::string item;
                q.ReadItem(*h, k, item);
            }
    vx::TXMemoryStream compacted;
    q.Compact(compacted);
}

// A downloaded pack is untrusted: every load kind and the single-photo filer.
void FotoPack(const std::string& bytes) {
    for (int kind : {0, 1, 2, vx::kFotoPackInfoKind, vx::kFotoPackListingKind}) {
        vx::TXFotoPack pack;
        vx::TXMemoryStream s(bytes);
        vx::LoadObjectFromStream(pack, vx::FilerOf<vx::TXFotoPackFiler>(), kind, s);
    }
    vx::TXtmpFotoCollection one;
    one.FotoIndex = 0;
    vx::TXMemoryStream s(bytes);
    vx::LoadObjectFromStream(one, vx::FilerOf<vx::TXFotoPackImageFiler>(), 0, s);
}

// A language file from disk: the offered list's header read, the full read, and every lookup.
void Language(const std::string& bytes) {
    vx::TXLanguageList list;
    if (list.AddLanguageStream(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()))
        list.LanguageName(0);
    vx::TXLgProject project;
    vx::TXMemoryStream s(bytes);
    if (!vx::LoadObjectFromStream(project, vx::FilerOf<vx::TXLgFiler>(), 0, s)) return;
    vx::TXLg lg;
    lg.Fill(project);
    for (uint32_t key : lg.Keys()) lg.Text(key);
    lg.LanguageIDHex();
    lg.Binary("help");
}

// A settings file as found in the data folder: zlib-compressed XML, plain XML (with or without a byte order
// mark) or the textual form; then the checks that run before every save.
void Settings(const std::string& bytes) {
    auto ini = vx::MakeComponent<vx::TXFotoDeskIni>();
    vx::TXMemoryStream s(bytes);
    ini->LoadFromStream(s);
    vx::TXMemoryStream out;
    ini->SaveToStream(out, 0);
}

// A calendar file of every kind, fully and header only, as the store reads them.
void CalendarItem(const std::string& bytes) {
    std::unique_ptr<vx::TXCustomVDataObject> nodes[] = {
        vx::MakeOwned<vx::TXVHolidayObject>(), vx::MakeOwned<vx::TXVEventObject>(),
        vx::MakeOwned<vx::TXVJournalObject>(), vx::MakeOwned<vx::TXVQuickNoteObject>(),
        vx::MakeOwned<vx::TXVTabObject>(),     vx::MakeOwned<vx::TXVNotebookObject>(),
        vx::MakeOwned<vx::TXVVolumeObject>()};
    for (auto& node : nodes)
        for (int kind : {vx::vlkFull, vx::vlkHeader}) {
            vx::TXMemoryStream s(bytes);
            if (!vx::LoadObjectFromStream(*node, vx::FilerOf<vx::TXVDataObjectFiler>(), kind, s)) continue;
            node->DisplayText();
            // The months the wallpaper would ask for: the event's own first month and a few fixed ones.
            if (auto* e = dynamic_cast<vx::TXCustomVEventObject*>(node.get())) {
                const vx::TXDateParts first = vx::DecodeDateTime(e->DTStart->DDate);
                if (first.year >= 1 && first.year <= 9999) vx::EvaluateMonth(*e, first.year, first.month);
                for (int year : {1, 2026, 9999}) vx::EvaluateMonth(*e, year, 12);
            }
        }
}

void ObjectXml(const std::string& text) {
    auto o = vx::MakeOwned<vx::test::TXTestAll>();
    vx::ReadObjectXml(text, *o);
    vx::SerialisedClassName(text);
}

void ObjectText(const std::string& text) {
    auto o = vx::MakeOwned<vx::test::TXTestAll>();
    vx::ReadObjectText(text, *o);
    vx::CreateSerialisedObject(text);
}

class NamedGroup : public vx::TXTagFilerGroup {
public:
    NamedGroup() {
        MainTag = "info";
        ElementTag = "item";
    }
    bool ReadElementContent(vx::TXObject* el, const std::string& block) override {
        // Object-list elements are of whatever registered class the text names.
        std::string t;
        if (auto* item = dynamic_cast<vx::TXNameValueItem*>(el); item && vx::TagContent(block, "title", t))
            item->Value = vx::DecodeTagEntities(t);
        return true;
    }
};

void TagText(const std::string& text) {
    vx::TXNameValueCollection items;
    vx::TXObjectList list;
    vx::TXTagFiler filer;
    filer.RootTag = "toc";
    filer.Prepare(nullptr, 0);
    filer.Groups.Add<NamedGroup>(&filer, nullptr, "items", &items);
    filer.Groups.Add<NamedGroup>(&filer, nullptr, "objects", nullptr, &list);
    filer.LoadFromText(text);
}

void DesignPage(const std::string& text) {
    auto page = vx::MakeOwned<vx::TXPageObject>();
    if (!vx::LoadDesignText(text, *page)) {
        if (page->ItemCount() != 1) __builtin_trap();  // a refused text leaves the new page as it was
        return;
    }
    page->Layout(0, 0);
    page->RescaleToPage(1920, 1080, 0, 0, 0, 40);
    page->Layout(0, 0);
    page->Layout(96, 254);
    vx::TXAreaCollection hits;
    page->CollectHits(hits);
    auto copy = vx::MakeOwned<vx::TXPageObject>();
    copy->Assign(page.get());
    copy->Layout(0, 0);
    vx::SaveDesignText(*page);
}

// A layout file a pack or a user brings: read, fitted to a small monitor of each orientation and painted
// through the fixed-metrics canvas (the fuzz build has no fonts). Every value it can hold must lay out and
// paint in bounded time; a refused one leaves the page as it was.
void LayoutRender(const std::string& text) {
    static const bool canvas = [] {
        vx::SetCanvasFactory(
            [](vx::TXBitmap& b) { return std::make_unique<vx::TXFixedMetricsCanvas>(b, 0, 0); });
        return true;
    }();
    (void)canvas;
    auto layout = vx::MakeOwned<vx::TXPageObject>();
    int line = 0;
    if (!vx::LoadDesignText(text, *layout, nullptr, &line)) {
        if (layout->ItemCount() != 1 || line < 1) __builtin_trap();
        return;
    }
    for (const auto [w, h] : {std::pair{192, 108}, std::pair{72, 128}}) {
        auto page = vx::MakeOwned<vx::TXPageObject>();
        page->Assign(layout.get());
        page->TransparentDesign = true;
        page->RescaleToPage(w, h, 0, 0, 0, 8);
        page->DPI = 0;
        vx::TXBitmap picture;
        if (vx::RenderPreview(*page, picture) && (picture.Width() != w || picture.Height() != h))
            __builtin_trap();
    }
}

void Image(const char* cls, const std::string& bytes) {
    // Forged headers may claim pictures of hundreds of megabytes. The decoders run with a cap of 4
    // megapixels, so such inputs go through the header parsing and the size checks, which must refuse
    // them before any pixel memory is taken, and the fuzzer keeps its pace.
    constexpr int64_t kMaxPixels = int64_t{1} << 22;
    int w = 0, h = 0;
    vx::ImageSize(cls, bytes, w, h);
    auto decode = [&](int scaleDenom) {
        vx::TXBitmap b;
        if (!vx::DecodeImage(cls, bytes, b, scaleDenom, kMaxPixels)) {
            if (!b.Empty()) __builtin_trap();  // a refusal leaves nothing behind
            return;
        }
        if (b.Empty() || int64_t{b.Width()} * b.Height() > kMaxPixels) __builtin_trap();
    };
    decode(1);
    if (std::string(cls) != vx::kJpegClass) return;
    decode(4);
    // The row reports of the decoder that photos are filtered behind: in order, never past the picture, and
    // all rows reported when it succeeds.
    struct Rows {
        const vx::TXBitmap* bitmap;
        int last = 0;
    };
    vx::TXBitmap b;
    Rows rows{&b};
    auto done = [](void* context, int n) {
        auto* r = static_cast<Rows*>(context);
        if (n < r->last || n > r->bitmap->Height()) __builtin_trap();
        r->last = n;
    };
    if (vx::DecodeJpegRows(bytes, b, 2, done, &rows, kMaxPixels) && rows.last != b.Height()) __builtin_trap();

    // Decoding for a size filters the rows band by band as they come: a result has the part's size, a
    // refusal leaves nothing, and a photo the plain way decodes gives exactly the plain way's pixels.
    if (w > 0 && h > 0 && int64_t{w} * h <= kMaxPixels) {
        auto kernel = vx::MakeOwned<vx::TXLanczosKernel>();
        const int tw = std::max(4, w * 2 / 3), th = std::max(4, h * 3 / 4);
        for (const vx::TXRect& part :
             {vx::TXRect{0, 0, tw, th}, vx::TXRect{tw / 4, th / 3, tw, th / 2 + 1}}) {
            vx::TXBitmap banded;
            if (!vx::DecodePartForSize(cls, bytes, tw, th, part, kernel.get(), banded)) {
                if (!banded.Empty()) __builtin_trap();
                continue;
            }
            if (banded.Width() != part.Width() || banded.Height() != part.Height()) __builtin_trap();
            vx::TXBitmap full, plain;
            if (vx::JpegScaleForTarget(w, h, tw, th) == 1 &&
                vx::DecodeImage(cls, bytes, full, 1, kMaxPixels) &&
                vx::ResampleBitmapPart(full, plain, tw, th, part, kernel.get()) && !(plain == banded))
                __builtin_trap();
        }
    }

    // The Exif orientation is read from the bytes alone; the picture comes out upright, at the size the
    // header promises, and a truncated one is kept only when asked for, and always reported.
    const int orientation = vx::JpegOrientation(bytes);
    if (orientation < 1 || orientation > 8) __builtin_trap();
    vx::TXDecodeNotes notes;
    notes.KeepTruncated = true;
    vx::TXBitmap kept;
    if (vx::DecodeImage(cls, bytes, kept, notes, 1, kMaxPixels)) {
        if (notes.Orientation != orientation || !notes.Problem.empty()) __builtin_trap();
        if (kept.Width() != w || kept.Height() != h) __builtin_trap();
        vx::TXBitmap strict;
        if (vx::DecodeImage(cls, bytes, strict, 1, kMaxPixels) == notes.Truncated) __builtin_trap();
    } else if (!kept.Empty() || notes.Problem.empty()) {
        __builtin_trap();
    }
}

// A note body, the text of a rich-text item or a help text: rich text or plain text. The model holds only
// valid UTF-8, no empty runs and no picture without bytes; the pictures' headers are read.
bool ValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80             ? 1
                         : (c & 0xE0) == 0xC0 ? 2
                         : (c & 0xF0) == 0xE0 ? 3
                         : (c & 0xF8) == 0xF0 ? 4
                                              : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

void RichText(const std::string& bytes) {
    const vx::TXRichDocument doc = vx::ReadRichText(bytes);
    for (const vx::TXRichParagraph& para : doc.Paragraphs)
        for (const vx::TXRichRun& run : para.Runs) {
            if (run.IsPicture()) {
                if (run.Picture.Bytes.empty() || !run.Text.empty()) __builtin_trap();
                int w = 0, h = 0;
                vx::ImageSize(run.Picture.DataClass, run.Picture.Bytes, w, h);
            } else if (run.Text.empty() || !ValidUtf8(run.Text) || !ValidUtf8(run.Format.FontName) ||
                       !ValidUtf8(run.Link)) {
                __builtin_trap();
            }
        }
    if (!ValidUtf8(doc.PlainText())) __builtin_trap();
}

#if defined(VEXA_FUZZ_ICS)
// An .ics file someone imports: read into holidays and events, each evaluated for a few months.
void ICalendar(const std::string& bytes) {
    vx::TXVICalendarImportOptions options;
    options.localZone = "Europe/Berlin";
    options.windowFrom = 2025;
    options.windowTo = 2026;
    options.maxOccurrences = 200;
    options.zoneResolver = [](const std::string& name) {
        return name == "W. Europe Standard Time" ? std::string("Europe/Berlin") : std::string();
    };
    // Series kept in their own zone are evaluated through the library's zones.
    vx::TXVClocks::Instance().ZoneToLocal = [](const std::string& zone, vx::TXDateTime wall,
                                               vx::TXDateTime& local) {
        return vx::ICalendarZoneToLocal(zone, wall, "Europe/Berlin", local);
    };
    // Kept rules and zones the file defined are evaluated through the library too.
    vx::UseICalendarEvaluation([] { return std::string("Europe/Berlin"); });
    std::vector<std::unique_ptr<vx::TXCustomVEventObject>> items;
    vx::TXVICalendarImportReport r = vx::ReadICalendar(bytes, options, items);
    if (r.refused && (!items.empty() || r.line < 1)) __builtin_trap();
    for (const auto& item : items) {
        if (!item->RuleText.empty()) {
            // A month's starts are those of its year that fall in it: the library's jump to a month's
            // beginning finds what going from the first occurrence finds.
            std::vector<vx::TXDateTime> year, months;
            const bool ok = vx::ICalendarKeptRuleStarts(*item, vx::EncodeDate(2025, 1, 1),
                                                        vx::EncodeDate(2026, 1, 1), "Europe/Berlin", year);
            for (int m = 1; m <= 12; ++m)
                if (ok != vx::ICalendarKeptRuleStarts(
                              *item, vx::EncodeDate(2025, m, 1),
                              m == 12 ? vx::EncodeDate(2026, 1, 1) : vx::EncodeDate(2025, m + 1, 1),
                              "Europe/Berlin", months))
                    __builtin_trap();
            std::sort(months.begin(), months.end());
            months.erase(std::unique(months.begin(), months.end()), months.end());
            // A rule that stops at its cap of starts in a year may have more in its months.
            if (year.size() < 50000 && year != months) __builtin_trap();
        }
        for (int month : {1, 6, 12}) {
            const vx::TXVMonthMask mask = vx::EvaluateMonth(*item, 2025, month);
            // A marked day has its minutes within the day, or the event's own.
            for (size_t d = 0; d < mask.days.size(); ++d)
                if (mask.startMinute[d] != vx::kVNoMinute &&
                    (mask.startMinute[d] < 0 || mask.startMinute[d] >= 1440))
                    __builtin_trap();
        }
    }
}
#endif

// The previous generation's diary, holiday and quick-note files: the first byte picks the reader. A refused
// file leaves its reader empty; every record's key is read as the import reads it.
void OldFormats(const std::string& bytes) {
    if (bytes.empty()) return;
    const std::string file = bytes.substr(1);
    const auto dates = [](const std::string& idx) {
        vx::TXDateTime day = 0;
        vx::OldDiaryDay(idx, day);
        vx::OldHolidayDate(idx, 45361, day);
    };
    switch (static_cast<unsigned char>(bytes[0]) % 3) {
        case 0: {
            auto r = vx::MakeOwned<vx::TAPXSkinDiaryBase>();
            if (!r->LoadBytes(file) && r->Data.Count() != 0) __builtin_trap();
            for (int i = 0; i < r->Data.Count(); ++i) dates(r->Data.Item(i)->idx);
            break;
        }
        case 1: {
            auto r = vx::MakeOwned<vx::TAPXSkinHolidayBase>();
            if (!r->LoadBytes(file) && r->Data.Count() != 0) __builtin_trap();
            for (int i = 0; i < r->Data.Count(); ++i) dates(r->Data.Item(i)->idx);
            break;
        }
        default: {
            auto r = vx::MakeOwned<vx::TWNotesBase>();
            if (!r->LoadBytes(file) && !r->QuickNote.empty()) __builtin_trap();
            break;
        }
    }
}

// A script's answer from a server: the envelope, and what its data feed (the server list, the catalogue).
void CgiAnswer(const std::string& bytes) {
    vx::TXNetDataFiler answer;
    std::string response = bytes;
    bool ok = answer.Parse(response);
    if (!response.empty()) __builtin_trap();  // the buffer is always emptied
    if (!ok) {
        if (answer.Code != 3 && (answer.Code != 0 || !answer.Data.empty())) __builtin_trap();
        return;
    }
    auto servers = vx::MakeOwned<vx::TXServerCollection>();
    if (vx::ReadServerListData(answer.Data, *servers))
        for (int i = 0; i < servers->Count(); ++i)
            if (!vx::IsValidServerEntry(servers->Item(i)->Domain)) __builtin_trap();
}

// The encoded text form: decoding never fails quietly, and whatever decodes encodes and decodes back.
void CgiText(const std::string& bytes) {
    std::string decoded, again;
    if (!vx::DecodeCgiText(bytes, decoded)) {
        if (!decoded.empty()) __builtin_trap();
        return;
    }
    if (!vx::DecodeCgiText(vx::EncodeCgiText(decoded), again) || again != decoded) __builtin_trap();
}

// A catalogue in an answer: every item that survives has a safe name; fitting, grouping and the action rules
// run over it; it writes and reads back to as many items.
void TocTag(const std::string& bytes) {
    vx::TXTocItemTagFiler filer;
    vx::TXTocCollection toc;
    filer.Prepare(&toc, 0);
    filer.LoadFromText(bytes);
    for (int i = 0; i < toc.Count(); ++i)
        if (!vx::IsSafeFileName(toc.Item(i)->GetName() + ".toc")) __builtin_trap();
    vx::RefuseUnsafeTocActions(toc, "/nonexistent/vexa-fuzz/data");
    for (int i = 0; i < toc.Count(); ++i)
        for (int k = 0; k < toc.Item(i)->Actions.Count(); ++k)
            if (toc.Item(i)->Actions.Item(k)->Hit() == vx::xhtExe) __builtin_trap();
    vx::FitTocToProgram(toc, "1.2.3.4");
    vx::FitTocToScreen(toc, 1920, 1080);
    vx::TXTocCollection copy;
    vx::TXTocItemTagFiler back;
    back.Prepare(&copy, 0);
    back.LoadFromText(vx::WriteTocAnswerData(toc));
    if (copy.Count() != toc.Count()) __builtin_trap();
    vx::TXTocGroupCollection groups;
    vx::GroupToc(toc, groups, true);
    vx::GroupToc(copy, groups, false);
}

// A photo-pack list in an answer, read without writing any file: only safe names survive.
void WfpTag(const std::string& bytes) {
    vx::TXWfpItemTagFiler filer;
    filer.DataFolder = "/nonexistent/vexa-fuzz/data";
    filer.WriteFiles = false;
    vx::TXWfpCollection files;
    filer.Prepare(&files, 0);
    filer.LoadFromText(bytes);
    for (int i = 0; i < files.Count(); ++i)
        if (!vx::IsSafeFileName(files.Item(i)->Name() + ".wft")) __builtin_trap();
}

// A user's registry file of a Wine installation, read for the old program's folder: a value found is valid
// UTF-8 when the text is; keys and names are looked up as given.
void RegistryText(const std::string& bytes) {
    std::string value;
    for (const char* name : {"Tarvel Desk Almanac 5.x", ""})
        if (vx::FindRegistryString(bytes, "Software\\Tarvel\\Install", name, value) && ValidUtf8(bytes) &&
            !ValidUtf8(value))
            __builtin_trap();
}

// A ".toc" file: what loads saves and loads again.
void TocFile(const std::string& bytes) {
    vx::TXTocCollection toc;
    vx::TXTocItem* item = toc.Add();
    if (!vx::LoadTocItemFromBytes(*item, bytes)) return;
    std::string saved;
    if (!vx::SaveTocItemToBytes(*item, saved)) __builtin_trap();
    vx::TXTocItem* again = toc.Add();
    if (!vx::LoadTocItemFromBytes(*again, saved)) __builtin_trap();
}

// Advertising data as a photo pack or a server carries it: what loads is selected from, disarmed, saved and
// loads again.
void AdvFile(const std::string& bytes) {
    auto data = vx::MakeOwned<vx::TXAdvData>();
    if (!vx::LoadAdvDataFromBytes(*data, bytes, vx::FilerOf<vx::TXAdvFiler>())) return;
    vx::TXAdEnvironment env;
    env.Now = 46150.5;
    env.Locale = 0x407;
    env.Random = [](int n) { return n / 2; };
    for (int b = 0; b < data->Billboards.Count(); ++b)
        for (int i = 0; i < data->Billboards.Item(b)->Ads.Count(); ++i) {
            const vx::TXAdItem* ad = data->Billboards.Item(b)->Ads.Item(i);
            for (vx::TXAdPart* part : ad->AllParts())
                if (auto* map = dynamic_cast<vx::TXSimpleMapObject*>(part->Content()))
                    if (map->Hit->Hit() == vx::xhtExe) __builtin_trap();  // nothing from outside runs
        }
    vx::PostProcessAdvData(*data, nullptr, env);
    for (int b = 0; b < data->Billboards.Count(); ++b)
        vx::SelectRandomAd(data->Billboards.Item(b)->Ads, "", vx::kShownAdCategories,
                           vx::kDesktopAdSubCategories, env);
    std::string saved;
    if (!vx::SaveAdvDataToBytes(*data, saved, vx::FilerOf<vx::TXAdvFiler>())) __builtin_trap();
    auto again = vx::MakeOwned<vx::TXAdvData>();
    if (!vx::LoadAdvDataFromBytes(*again, saved, vx::FilerOf<vx::TXAdvFiler>())) __builtin_trap();
}

// A server's answer to the advertising request, merged into local data with every part fetched as the
// answer's own bytes: nothing the merge adds runs a program, and the merged data saves and loads again.
void AdvAnswer(const std::string& bytes) {
    auto answer = vx::MakeOwned<vx::TXMLAdvData>();
    if (!vx::ReadAdvAnswerData(*answer, bytes)) return;
    auto local = vx::MakeOwned<vx::TXAdvData>();
    local->AddDefaultBillboards();
    bool changed = false;
    const std::vector<std::string> addresses =
        vx::PrepareAdvMerge(*local, *answer, "http://127.0.0.1:8080/cgi-bin/vexa/adv.cgi", changed);
    for (const std::string& a : addresses)
        if (!vx::IsWebUrl(a)) __builtin_trap();
    vx::CompleteAdvMerge(
        *local, *answer, "http://127.0.0.1:8080/cgi-bin/vexa/adv.cgi",
        [&bytes](const std::string&, bool& done) {
            done = true;
            return &bytes;
        },
        changed);
    for (int b = 0; b < local->Billboards.Count(); ++b)
        for (int i = 0; i < local->Billboards.Item(b)->Ads.Count(); ++i)
            for (vx::TXAdPart* part : local->Billboards.Item(b)->Ads.Item(i)->AllParts())
                if (auto* map = dynamic_cast<vx::TXSimpleMapObject*>(part->Content()))
                    if (map->Hit->Hit() == vx::xhtExe) __builtin_trap();
    std::string saved;
    if (!vx::SaveAdvDataToBytes(*local, saved, vx::FilerOf<vx::TXAdvFiler>())) __builtin_trap();
}

// An address from a server, resolved against a base: a result taken as a web address has no blank or control
// character in it.
void Url(const std::string& bytes) {
    const size_t cut = bytes.find('\n');
    const std::string base =
        cut == std::string::npos ? "http://127.0.0.1:8080/cgi-bin/adv" : bytes.substr(0, cut);
    const std::string reference = cut == std::string::npos ? bytes : bytes.substr(cut + 1);
    const std::string target = vx::ResolveUrl(base, reference);
    if (vx::IsWebUrl(target))
        for (unsigned char c : target)
            if (c <= ' ') __builtin_trap();
    vx::RemoveDotSegments(reference);
}

}  // namespace

namespace vx::fuzz {

TXFuzzTarget Target(std::string_view name) {
    static const std::pair<std::string_view, TXFuzzTarget> kTargets[] = {
        {"container", Container},
        {"foto_pack", FotoPack},
        {"language", Language},
        {"settings", Settings},
        {"calendar_item", CalendarItem},
        {"object_xml", ObjectXml},
        {"object_text", ObjectText},
        {"design_page", DesignPage},
        {"layout_render", LayoutRender},
        {"tag_text", TagText},
        {"bmp", [](const std::string& b) { Image(vx::kBitmapClass, b); }},
        {"png", [](const std::string& b) { Image(vx::kPngClass, b); }},
        {"jpeg", [](const std::string& b) { Image(vx::kJpegClass, b); }},
        {"ico", [](const std::string& b) { Image(vx::kIconClass, b); }},
        {"rtf", RichText},
        {"old_formats", OldFormats},
#if defined(VEXA_FUZZ_ICS)
        {"ics", ICalendar},
#endif
        {"cgi_answer", CgiAnswer},
        {"cgi_text", CgiText},
        {"toc_tag", TocTag},
        {"wfp_tag", WfpTag},
        {"toc_file", TocFile},
        {"registry_text", RegistryText},
        {"adv_file", AdvFile},
        {"adv_answer", AdvAnswer},
        {"url", Url},
    };
    for (const auto& [targetName, target] : kTargets)
        if (targetName == name) return target;
    __builtin_trap();  // a fuzz program built for a target that does not exist
}

int Run(TXFuzzTarget target, const uint8_t* data, size_t size) {
    Register();
    target(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}

}  // namespace vx::fuzz
