// vexa-tool pack create | info
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <set>

#include "XJson.h"
#include "XToolCommon.h"
#include "vexa/core/XAPApp.h"
#include "vexa/core/XErrors.h"
#include "vexa/core/XSystem.h"
#include "vexa/packs/XFotoPackFiler.h"
#include "vexa/packs/XFotoPackHeaders.h"
#include "vexa/platform/XPlatformServices.h"

namespace vx::tool {

namespace {

// "[#####.....] 3/12 name" on stderr, redrawn in place; only on a terminal.
class TXProgressBar {
public:
    // Whether to draw is decided once, at construction, from whether stderr is a terminal, so
    // output redirected to a file gets neither the bar nor the closing newline.
    explicit TXProgressBar(int total) : m_total(total), m_on(StderrIsTerminal()) {}
    // Ends the bar's line, so that whatever is printed afterwards starts on a fresh line.
    ~TXProgressBar() {
        if (m_on) std::fputs("\n", stderr);
    }
    void Show(int done, const std::string& what) {
        if (!m_on) return;
        constexpr int kWidth = 30;
        // The bar fills in proportion to done out of m_total: 3 of 12 gives 3 * 30 / 12 = 7 marks
        // and 23 dots. A total of zero draws a full bar rather than dividing by zero.
        const int filled = m_total ? done * kWidth / m_total : kWidth;
        // The leading carriage return overwrites the previous drawing. The %-40.40s pads or cuts
        // the name to exactly 40 columns, so a short name leaves nothing of a longer one behind.
        std::fprintf(stderr, "\r[%s%s] %d/%d %-40.40s", std::string(static_cast<size_t>(filled), '#').c_str(),
                     std::string(static_cast<size_t>(kWidth - filled), '.').c_str(), done, m_total,
                     what.c_str());
        // Flushed because the line never ends in a newline.
        std::fflush(stderr);
    }

    // Wipes the bar's line, so that a message can take it.
    void Clear() {
        // The bar, with its counts and the 40-column name, fits in the 80 blanks written here. The
        // final carriage return leaves the cursor at the line's start.
        if (m_on) std::fprintf(stderr, "\r%*s\r", 80, "");
    }

private:
    int m_total;
    bool m_on;
};

// Takes the local time now, splits it into parts and rebuilds it from year, month and day only, so
// the time of day is dropped.
TXDateTime Today() {
    const TXDateParts now = DecodeDateTime(TXSystemTimeSource::Instance().LocalNow());
    return EncodeDate(now.year, now.month, now.day);
}

// The file name without its folder and its last extension, e.g. "trips/beach.jpg" gives "beach".
// It goes through a path so the platform's separators are understood.
std::string Stem(const std::string& file) {
    return Utf8FromPath(PathFromUtf8(file).stem());
}

// A 1920 × 1200 picture of soft diagonal colour bands, different for every index, for a machine without
// photos.
void GeneratePhoto(int index, TXFotoItem& foto, TXBitmap& thumbnail) {
    constexpr int kW = 1920, kH = 1200;
    static const uint32_t kHues[][2] = {{0x1D3557, 0xA8DADC}, {0x264653, 0xE9C46A}, {0x3D405B, 0xF2CC8F},
                                        {0x2B2D42, 0x8D99AE}, {0x355070, 0xEAAC8B}, {0x22577A, 0x80ED99}};
    // The index picks one of the six colour pairs by remainder, e.g. index 7 uses the second pair.
    const uint32_t* hue = kHues[static_cast<size_t>(index) % std::size(kHues)];
    TXBitmap picture(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // t is the pixel's place along the diagonal, scaled over x + 2y's full range of 4320
            // to 0..255. Alternating 240 × 150 tiles add 12, giving a faint checker, and % 256
            // wraps any overflow. Example: (0,0) gives 0, (1919,1199) gives 4317 * 255 / 4320 =
            // 254 plus 0.
            const int t = ((x + y * 2) * 255 / (kW + kH * 2) + ((x / 240 + y / 150) % 2) * 12) % 256;
            uint32_t c = 0;
            // Each of the three 8-bit channels is blended on its own from the first hue toward the
            // second, so t = 0 gives the first colour and t = 255 the second.
            for (int shift = 0; shift < 24; shift += 8) {
                const int a = (hue[0] >> shift) & 0xFF, b = (hue[1] >> shift) & 0xFF;
                c |= static_cast<uint32_t>(a + (b - a) * t / 255) << shift;
            }
            picture.SetPixel(x, y, c);
        }
    // The full picture is stored at quality 90. The thumbnail is scaled to the size FitWithin
    // returns and is both stored on the item and handed back to the caller.
    foto.Data().LoadFromBitmap(picture, kJpegClass, 90);
    int tw = 0, th = 0;
    FitWithin(kW, kH, kFotoThnWidth, kFotoThnHeight, tw, th);
    ScaleDownArea(picture, tw, th, thumbnail);
    foto.Thn().LoadFromBitmap(thumbnail, kJpegClass, kFotoThnQuality);
}

int Create(const Args& args) {
    std::string out, title, id, publisher, author, license;
    TXDateTime date = Today();
    int generated = 0;
    bool colors = false;
    // Each source keeps the author and license in force when it was named on the command line.
    struct Source {
        std::string file, author, license;  // no file: a generated picture
    };
    std::vector<Source> images;
    // Order matters: --author and --license apply only to images and --generated pictures named
    // after them.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Consumes the following argument as this option's value, advancing i past it; false when
        // none is left.
        auto value = [&](std::string& target) {
            if (i + 1 >= args.size()) return false;
            target = args[++i];
            return true;
        };
        if (a == "--title" || a == "--id" || a == "--publisher" || a == "--author" || a == "--license" ||
            a == "--date" || a == "--generated") {
            std::string v;
            if (!value(v)) return Usage(a + " needs a value");
            if (a == "--generated") {
                // A non-number reads as 0 and is refused by the range check. Repeated --generated
                // options add their counts together.
                generated = std::atoi(v.c_str());
                if (generated < 1 || generated > 100) return Usage("--generated takes 1 to 100 pictures");
                for (int n = 0; n < generated; ++n) images.push_back({{}, author, license});
            } else if (a == "--title")
                title = v;
            else if (a == "--id")
                id = v;
            else if (a == "--publisher")
                publisher = v;
            else if (a == "--author")
                author = v;
            else if (a == "--license")
                license = v;
            else if (!ParseDateTime(v, date))
                return Usage("--date must look like 2026-12-25");
        } else if (a == "--colors") {
            colors = true;
        } else if (a.rfind("--", 0) == 0) {
            return Usage("unknown option '" + a + "'");
        } else if (out.empty()) {
            out = a;
        } else {
            images.push_back({a, author, license});
        }
    }
    if (out.empty() || images.empty())
        return Usage("pack create needs OUT.wfp and at least one IMAGE (or --generated N)");

    TXFotoPack pack;
    pack.Clear();
    TXFotoPackHeader& h = pack.Header;
    // ID and title fall back to the output file's stem, e.g. "summer" for "out/summer.wfp". Title,
    // author and license text all go under the same key 9.
    h.ID = id.empty() ? Stem(out) : id;
    if (!publisher.empty()) h.Publisher = publisher;
    h.PackDate = date;
    h.Title.SetText(9, title.empty() ? Stem(out) : title);

    std::set<std::string> names;
    TXProgressBar bar(static_cast<int>(images.size()));
    int skipped = 0;
    for (size_t i = 0; i < images.size(); ++i) {
        const Source& source = images[i];
        const std::string base = source.file.empty() ? "Generated" : Stem(source.file);
        // The bar shows i items done, before item i is worked on.
        bar.Show(static_cast<int>(i), source.file.empty() ? base : source.file);
        // The item is added before loading so the loaders fill it in place. On failure it is still
        // the last item, which is why deleting Count() - 1 removes exactly it.
        TXFotoItem* foto = pack.Fotos.AddFoto();
        TXBitmap thumbnail;
        std::string why;
        std::string bytes;
        if (source.file.empty())
            GeneratePhoto(static_cast<int>(i), *foto, thumbnail);
        else if (!ReadFileBytes(source.file, bytes))
            why = "cannot read the file: " + RecordReason(source.file);
        else
            LoadFotoFromPicture(bytes, *foto, thumbnail, why);
        if (!why.empty()) {
            // One bad picture does not cost the others: it is left out, and said.
            pack.Fotos.Delete(pack.Fotos.Count() - 1);
            // Wiped first, so the message does not land in the middle of the bar.
            bar.Clear();
            std::fprintf(stderr, "vexa-tool: %s: %s; skipped\n", source.file.c_str(), why.c_str());
            ++skipped;
            continue;
        }
        std::string name = base;
        // insert fails on a name already used, so equal stems become beach, beach-2, beach-3 in
        // order.
        for (int n = 2; !names.insert(name).second; ++n) name = base + "-" + std::to_string(n);
        foto->SetName(name);
        // From the thumbnail: the same colours as from the whole picture, at a fraction of the work.
        if (colors) SetPhotoColors(*foto, thumbnail);
        // An info object is created only when there is an author or a license to put in it.
        if (!source.author.empty() || !source.license.empty()) {
            foto->UseInfo = true;
            TXFotoInfoObject* info = foto->CreateInfo();
            if (!source.author.empty()) info->Author.SetText(9, source.author);
            if (!source.license.empty()) info->License.SetText(9, source.license);
        }
        // The pack's own thumbnail is taken from the first picture actually used.
        if (h.FotoNames.empty()) h.Thn->LoadFromBitmap(thumbnail, kJpegClass, kFotoThnQuality);
        h.FotoNames.push_back(name);
    }
    // When every picture was skipped, nothing is written and the output file is left as it was.
    if (h.FotoNames.empty())
        return Fail(
            out,
            "no picture could be used (" + std::to_string(skipped) + " skipped); the pack was not written",
            errRead);
    h.FotoCount = static_cast<int32_t>(h.FotoNames.size());
    bar.Show(h.FotoCount, "saving " + out);
    if (!SafeSaveObjectToFile(pack, FilerOf<TXFotoPackFiler>(), 0, out))
        return FailWithRecord(out, "cannot write the pack");
    return kExitOk;
}

// Maps each entry's language id, as text, to its string, e.g. {"9": "Summer"}.
template <class Collection>
TXJson Titles(const Collection& c) {
    TXJson titles = TXJson::object();
    for (int i = 0; i < c.Count(); ++i) titles[std::to_string(c.Item(i)->LgID())] = c.Item(i)->s;
    return titles;
}

TXJson Date(TXDateTime dt) {
    // A zero date becomes JSON null; any other date becomes ISO text.
    return dt == 0 ? TXJson(nullptr) : TXJson(IsoDateTime(dt));
}

// The prefix lets the thumbnail's fields sit beside the photo's as thn_width and so on.
void Image(TXJson& j, const std::string& prefix, const TXImageObject& image) {
    j[prefix + "data_class"] = image.DataClass;
    j[prefix + "width"] = image.Width;
    j[prefix + "height"] = image.Height;
}

int Info(const Args& args) {
    if (args.size() != 1) return Usage("pack info needs one FILE");
    const std::string& file = args[0];
    TXFotoPack pack, credits;
    ClearError();
    // The file is read twice with different kinds: pack supplies the header and photos, and
    // credits is searched for each photo's info and display. Clearing the error first catches
    // errors that are recorded without the call returning false.
    if (!LoadObjectFromFile(pack, FilerOf<TXFotoPackFiler>(), 2, file) || GetErrorCode() != 0 ||
        !LoadObjectFromFile(credits, FilerOf<TXFotoPackFiler>(), kFotoPackListingKind, file) ||
        GetErrorCode() != 0)
        return FailWithRecord(file, "cannot read the pack");
    const TXFotoPackHeader& h = pack.Header;
    TXJson j;
    j["FotoPackType"] = FotoPackTypeInfo().Identifier(h.FotoPackType);
    j["ID"] = h.ID;
    j["PublisherID"] = h.PublisherID;
    j["Publisher"] = h.Publisher;
    j["Edition"] = h.Edition;
    j["GroupName"] = h.GroupName;
    j["Folder"] = h.Folder;
    j["ForceCopyright"] = h.ForceCopyright;
    j["PackDate"] = Date(h.PackDate);
    j["GroupDate"] = Date(h.GroupDate);
    j["Expires"] = Date(h.Expires);
    j["FotoCount"] = h.FotoCount;
    j["FotoNames"] = TXJson::array();
    for (const std::string& n : h.FotoNames) j["FotoNames"].push_back(n);
    j["UseAdv"] = h.UseAdvText();
    j["GroupTitle"] = Titles(h.GroupTitle);
    j["Title"] = Titles(h.Title);
    j["Description"] = Titles(h.Description);
    // The assignment yields the new empty object, which Image then fills.
    Image(j["Thn"] = TXJson::object(), "", *h.Thn);
    j["photos"] = TXJson::array();
    for (int i = 0; i < pack.Fotos.Count(); ++i) {
        const TXFotoItem& f = *pack.Fotos.Foto(i);
        TXJson photo;
        photo["name"] = f.GetName();
        Image(photo, "", f.Data());
        Image(photo, "thn_", f.Thn());
        // Author and rights text by language, empty when the photo names none.
        const TXFotoInfoObject* info = nullptr;
        const TXFotoDisplayObject* display = nullptr;
        // Photos are matched by name, first match first. With no match, both stay null and the
        // photo gets empty author and license.
        for (int k = 0; k < credits.Fotos.Count(); ++k)
            if (credits.Fotos.Foto(k)->GetName() == f.GetName()) {
                info = credits.Fotos.Foto(k)->Info();
                display = credits.Fotos.Foto(k)->Display();
                break;
            }
        // The photo's own calendar colours as #RRGGBB, when it brings a complete set.
        if (display && !display->Colors->AnyNone()) {
            const TXCalendarColors& c = *display->Colors;
            TXJson colors = TXJson::object();
            for (const auto& [key, color] : {std::pair{"BgColor", c.BgColor},
                                             {"SaturdayBgColor", c.SaturdayBgColor},
                                             {"SundayBgColor", c.SundayBgColor},
                                             {"HolidayBgColor", c.HolidayBgColor},
                                             {"DayColor", c.DayColor},
                                             {"SaturdayColor", c.SaturdayColor},
                                             {"SundayColor", c.SundayColor},
                                             {"HolidayColor", c.HolidayColor},
                                             {"TodayColor", c.TodayColor},
                                             {"DayShadowColor", c.DayShadowColor},
                                             {"GridColor", c.GridColor}}) {
                char hex[8];
                // The low byte prints first: 0x00336699 gives "#996633". Eight bytes hold "#", six
                // digits and the terminator.
                std::snprintf(hex, sizeof hex, "#%02X%02X%02X", static_cast<unsigned>(color & 0xFF),
                              static_cast<unsigned>((color >> 8) & 0xFF),
                              static_cast<unsigned>((color >> 16) & 0xFF));
                colors[key] = hex;
            }
            photo["colors"] = std::move(colors);
        }
        photo["author"] = info ? Titles(info->Author) : TXJson::object();
        photo["license"] = info ? Titles(info->License) : TXJson::object();
        j["photos"].push_back(std::move(photo));
    }
    std::printf("%s\n", JsonText(j).c_str());
    return kExitOk;
}

int List(const Args& args) {
    std::string data;
    if (args.size() == 2 && args[0] == "--data")
        data = args[1];
    else if (!args.empty())
        return Usage("pack list takes only --data DIR");
    TXAPApp& app = TXAPApp::Instance();
    // Both folders must be set on the app before Refresh, which searches from them.
    app.ExeFolder = ProgramFolder();
    TXFotoPackHeaders headers;
    if (data.empty()) {
        headers.SearchFolders.resize(1);  // "<exe>Pictures/" only
    } else {
        std::error_code ec;
        // The error-code overload reports a missing or unreadable folder as false instead of
        // throwing.
        if (!std::filesystem::is_directory(PathFromUtf8(data), ec))
            return Fail(data, "no such folder", errFileOpen);
        app.DataFolder = WithDelimiter(data);
    }
    // Every type bit is set except fpNone's, so packs of all real types are listed.
    headers.Types = ~TXFotoPackTypes{0} & ~FotoPackTypeBit(fpNone);
    headers.Refresh();
    TXJson j = TXJson::array();
    for (int i = 0; i < headers.Count(); ++i) {
        const TXFotoPackHeader& h = headers.Header(i);
        TXJson pack;
        pack["name"] = h.RelativeName;
        pack["title"] = h.TitleText;
        pack["date"] = Date(h.PackDate);
        pack["photos"] = h.FotoCount;
        j.push_back(std::move(pack));
    }
    std::printf("%s\n", JsonText(j).c_str());
    return kExitOk;
}

}  // namespace

int PackCommand(const Args& args) {
    if (args.empty()) return Usage("pack needs a subcommand: create, info or list");
    // The subcommand name is dropped, and the remaining arguments go to the chosen handler.
    const Args rest(args.begin() + 1, args.end());
    if (args[0] == "create") return Create(rest);
    if (args[0] == "info") return Info(rest);
    if (args[0] == "list") return List(rest);
    return Usage("unknown pack subcommand '" + args[0] + "'");
}

}  // namespace vx::tool
