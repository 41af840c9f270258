#include "vexa/desk/XFotoDeskEngine.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>

#include "vexa/core/XErrors.h"
#include "vexa/core/XStrings.h"
#include "vexa/core/XSystem.h"
#include "vexa/core/XTime.h"
#include "vexa/design/XRenderers.h"
#include "vexa/desk/XDeskControls.h"
#include "vexa/desk/XWallpaper.h"
#include "vexa/packs/XFotoPackEngine.h"
#include "vexa/packs/XFotoPackFiler.h"
#include "vexa/packs/XFotoPackHeaders.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/storage/XFiler.h"
#include "vexa/storage/XStreamFiler.h"
#include "vexa/storage/XStreamObjects.h"

namespace fs = std::filesystem;

namespace vx {

namespace {

// A pack's identity in the monitor's pack choice: its identifier, or its name when it has none.
std::string PackIdentity(const TXFotoPackHeader& h) {
    if (!h.ID.empty()) return h.ID;
    return !h.GroupName.empty() ? h.GroupName : h.RelativeName;
}

std::string RectKey(const TXRect& r) {
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom);
}

// Whether a file name is one the engine gives a picture for a desktop that caches by name:
// "wallpaper-" or a monitor index and "-", then the time stamp digits, "-", a serial number and ".bmp".
bool NumberedPicture(const std::string& name) {
    if (!name.ends_with(".bmp")) return false;
    size_t at = name.starts_with("wallpaper-") ? 10 : 0;
    if (at == 0) {
        while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at]))) ++at;
        if (at == 0 || at >= name.size() || name[at] != '-') return false;
        ++at;
    }
    int dashes = 0, digits = 0;
    for (; at < name.size() - 4; ++at) {
        if (name[at] == '-' && digits > 0) {
            ++dashes;
            digits = 0;
        } else if (std::isdigit(static_cast<unsigned char>(name[at]))) {
            ++digits;
        } else {
            return false;
        }
    }
    return dashes == 1 && digits > 0;
}

// Where a monitor's picture lies in the desktop picture of W × H pixels.
struct TXPiece {
    const TXBitmap* Picture;
    int X, Y;
};

// The desktop picture's row Y (blue, green, red): black where no picture lies, later pieces over earlier
// ones.
void DesktopRow(const std::vector<TXPiece>& pieces, int width, int y, uint8_t* row) {
    std::memset(row, 0, static_cast<size_t>(width) * 3);
    for (const TXPiece& p : pieces) {
        const TXBitmap& b = *p.Picture;
        const int sy = y - p.Y;
        if (sy < 0 || sy >= b.Height()) continue;
        const int x0 = std::max(0, p.X), x1 = std::min(width, p.X + b.Width());
        if (x0 >= x1) continue;
        const int bpp = b.BytesPerPixel();
        const uint8_t* s = b.ScanLine(sy) + static_cast<ptrdiff_t>(x0 - p.X) * bpp;
        uint8_t* t = row + static_cast<ptrdiff_t>(x0) * 3;
        for (int x = x0; x < x1; ++x, s += bpp, t += 3) t[0] = s[0], t[1] = s[1], t[2] = s[2];
    }
}

}  // namespace

TXCustomFotoDeskEngine::TXCustomFotoDeskEngine(TXFotoDeskIni& settings, TXFotoPackHeaders& headers,
                                               const TXTemplatesBox& layouts)
    : m_settings(settings),
      m_headers(headers),
      m_layouts(layouts),
      m_packs(MakeComponent<TXCustomFotoPackEngine>()) {
    m_packs->SetHeaders(&m_headers);
    m_now = [] { return TXSystemTimeSource::Instance().LocalNow(); };
    m_random = [](int below) {
        static std::mt19937 engine{std::random_device{}()};
        return below > 0 ? static_cast<int>(engine() % static_cast<unsigned>(below)) : 0;
    };
}

TXCustomFotoDeskEngine::~TXCustomFotoDeskEngine() = default;

void TXCustomFotoDeskEngine::Report(const std::string& line) {
    if (OnReport) OnReport(line);
}

// ---- monitors and layouts ----

void TXCustomFotoDeskEngine::RebuildMonitors() {
    std::vector<TXMonitorInfo> infos = m_desktop ? m_desktop->Monitors() : std::vector<TXMonitorInfo>{};
    if (m_desktop) m_mapping = m_desktop->Mapping();
    const size_t n = infos.size();
    for (size_t i = 0; i < n; ++i) m_settings.Desktop->Monitor(static_cast<int>(i));
    m_monitors.resize(std::min(m_monitors.size(), n));
    while (m_monitors.size() < n) m_monitors.push_back(std::make_unique<TXFotoDeskMonitor>());
    m_checkedDay.assign(n, 0);
    bool anyPrimary =
        std::any_of(infos.begin(), infos.end(), [](const TXMonitorInfo& m) { return m.Primary; });
    for (size_t i = 0; i < n; ++i) {
        TXFotoDeskMonitor& m = *m_monitors[i];
        const TXMonitorInfo& info = infos[i];
        m.Name = info.Name.empty() ? std::to_string(i + 1) : info.Name;
        m.Bounds = info.Bounds;
        m.WorkArea = info.WorkArea.IsEmpty() ? info.Bounds : info.WorkArea.Intersect(info.Bounds);
        m.WorkAreaRel = m.WorkArea.Offset(-m.Bounds.Left, -m.Bounds.Top);
        m.Primary = anyPrimary ? info.Primary : i == 0;
        m.ComposedKey.clear();
        LoadLayout(static_cast<int>(i));
        // A monitor that arrives in design mode gets its working copy too.
        TXFotoDesignIniObject& design = *m_settings.Desktop->Monitor(static_cast<int>(i))->Design;
        if (m_designMode && !design.HasWorkingCopy()) design.Backup();
    }
    if (OnMonitorsChanged) OnMonitorsChanged();
}

void TXCustomFotoDeskEngine::LoadLayout(int index) {
    TXFotoDeskMonitor& m = Monitor(index);
    const std::string& wanted = m_settings.Desktop->Monitor(index)->Design->LayoutID;
    auto named = [this](const std::string& name) -> const TXTemplateItem* {
        for (int i = 0; i < m_layouts.Items.Count(); ++i) {
            auto* item = static_cast<const TXTemplateItem*>(m_layouts.Items.Item(i));
            if (item->GetName() == name) return item;
        }
        return nullptr;
    };
    const TXTemplateItem* found = named(wanted);
    if (!found) {
        // An unknown layout (a settings file from elsewhere, a layout no longer built in): the default one,
        // else the first there is.
        found = named(kDefaultLayout);
        if (!found && m_layouts.Items.Count() > 0)
            found = static_cast<const TXTemplateItem*>(m_layouts.Items.Item(0));
        if (found && m_missingLayouts.insert(wanted).second)
            Report("there is no layout \"" + wanted + "\"; the layout \"" + found->GetName() +
                   "\" is shown instead");
    }
    m.Layout = MakeOwned<TXPageObject>();
    m.LayoutName.clear();
    m.ComposedKey.clear();
    if (!found) return;
    int line = 0;
    if (!LoadDesignText(found->TemplateData().Bytes(), *m.Layout, nullptr, &line)) {
        Report("the layout \"" + found->GetName() + "\" cannot be read (line " + std::to_string(line) + ")");
        m.Layout = MakeOwned<TXPageObject>();
        return;
    }
    m.LayoutName = found->GetName();
}

bool TXCustomFotoDeskEngine::DisplayChanged() {
    SuspendRefresh();
    RebuildMonitors();
    ResumeRefresh();
    return RefreshWallpaper();
}

// ---- photos ----

std::string TXCustomFotoDeskEngine::CurrentPhoto(int monitor) const {
    return m_settings.Desktop->Monitor(monitor)->FotoPack->ActiveImage;
}

bool TXCustomFotoDeskEngine::SelectedPack(int monitor, const std::string& photo) const {
    const TXFotoPackHeader* h = m_headers.HeaderOfFoto(photo);
    if (!h) return false;
    const TXStrings& off = m_settings.Desktop->Monitor(monitor)->FotoPack->UnCheckedGroups;
    return !std::binary_search(off.begin(), off.end(), PackIdentity(*h));
}

bool TXCustomFotoDeskEngine::Acceptable(int monitor, const std::string& photo) const {
    const TXFotoPackHeader* h = m_headers.HeaderOfFoto(photo);
    std::error_code ec;
    if (!h || !fs::exists(PathFromUtf8(h->FileName), ec) || !SelectedPack(monitor, photo)) return false;
    if (const TXFotoDeskIniItem* entry = m_settings.Desktop->Fotos.FindByName(photo))
        if (monitor < 8 && (entry->Hidden & (1u << monitor))) return false;
    return true;
}

std::string TXCustomFotoDeskEngine::WalkToAcceptable(int monitor, const std::string& start,
                                                     bool forward) const {
    if (m_headers.Count() == 0) return {};
    const std::string first = m_headers.NameOf(m_headers.PositionOf(start));
    if (first.empty()) return {};
    size_t photos = 0;
    for (int i = 0; i < m_headers.Count(); ++i) photos += m_headers.Header(i).FotoNames.size();
    std::string name = first;
    for (size_t step = 0; step <= photos; ++step) {
        if (Acceptable(monitor, name)) return name;
        name = forward ? m_headers.NextFotoName(name) : m_headers.PriorFotoName(name);
        if (name.empty() || name == first) break;
    }
    return {};
}

bool TXCustomFotoDeskEngine::StepPhoto(int monitor, bool forward) {
    const std::string current = CurrentPhoto(monitor);
    const std::string start = current.empty() ? current
                              : forward       ? m_headers.NextFotoName(current)
                                              : m_headers.PriorFotoName(current);
    const std::string photo = WalkToAcceptable(monitor, start, forward);
    if (photo.empty() || photo == current) return false;
    m_settings.Desktop->Monitor(monitor)->FotoPack->ActiveImage = photo;
    return true;
}

bool TXCustomFotoDeskEngine::RandomPhoto(int monitor) {
    const std::string current = CurrentPhoto(monitor);
    std::string photo;
    for (int attempt = 0; attempt < 2 && (photo.empty() || photo == current); ++attempt)
        photo = WalkToAcceptable(monitor, m_headers.NameOf(m_headers.RandomPosition(m_random)), true);
    if (photo.empty() || photo == current) return false;
    m_settings.Desktop->Monitor(monitor)->FotoPack->ActiveImage = photo;
    return true;
}

bool TXCustomFotoDeskEngine::LoadPhoto(int monitor, std::string& photo) {
    // A photo whose picture cannot be read (a folder pack's missing file) is passed over.
    for (int attempt = 0; attempt < 16 && !photo.empty(); ++attempt) {
        // Only this photo of its pack is read (a pack of large photos holds hundreds of megabytes).
        if (m_packs->LoadFotoByName(photo, kFotoPackShowKind)) return true;
        const std::string next = WalkToAcceptable(monitor, m_headers.NextFotoName(photo), true);
        Report("the photo \"" + photo + "\" cannot be read; " +
               (next.empty() || next == photo ? "none is shown" : "\"" + next + "\" is shown instead"));
        if (next == photo) break;
        photo = next;
        m_settings.Desktop->Monitor(monitor)->FotoPack->ActiveImage = photo;
    }
    return false;
}

bool TXCustomFotoDeskEngine::CheckPhotoChange(bool dayChanged) {
    const TXDateParts now = DecodeDateTime(m_now());
    bool changed = false;
    for (int i = 0; i < MonitorCount(); ++i) {
        TXFotoPackIniObject& fp = *m_settings.Desktop->Monitor(i)->FotoPack;
        uint64_t store = 0;
        const bool due = fp.ChangeDue(now, 1, store);
        if (!due && !dayChanged && now.day == m_checkedDay[static_cast<size_t>(i)]) continue;
        const std::string old = CurrentPhoto(i);
        bool moved = false;
        if (!due)
            fp.ActiveImage = WalkToAcceptable(i, old, true);
        else if (fp.RandomImages)
            moved = RandomPhoto(i);
        else
            moved = StepPhoto(i, true);
        if (due) fp.LastChange = store;
        m_checkedDay[static_cast<size_t>(i)] = now.day;
        changed = changed || moved || fp.ActiveImage != old;
    }
    return changed;
}

void TXCustomFotoDeskEngine::MinuteTick() {
    if (CheckPhotoChange(false)) RefreshWallpaper();
}

void TXCustomFotoDeskEngine::DayTick() {
    CheckPhotoChange(true);
    ReleasePendingPacks();
    RefreshWallpaper();  // the new day's calendar
}

int TXCustomFotoDeskEngine::ReleasePendingPacks() {
    const std::string folder = m_folder + "Pictures" + PathDelimiter();
    const int64_t today = static_cast<int64_t>(std::floor(m_now()));
    std::error_code ec;
    std::vector<fs::path> pending;
    for (fs::directory_iterator it(PathFromUtf8(folder), ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && SameTextAscii(Utf8FromPath(it->path().extension()), ".wft"))
            pending.push_back(it->path());
    std::sort(pending.begin(), pending.end());
    int released = 0;
    for (const fs::path& file : pending) {
        TXFotoPack pack;
        ClearError();
        if (!LoadObjectFromFile(pack, FilerOf<TXFotoPackFiler>(), 1, Utf8FromPath(file)) ||
            GetErrorCode() != 0) {
            Report("the pending pack " + Utf8FromPath(file) + " cannot be read; it stays pending");
            continue;
        }
        if (static_cast<int64_t>(std::floor(pack.Header.PackDate)) > today) continue;
        fs::path target = file;
        target.replace_extension(".wfp");
        if (fs::exists(target, ec)) {
            Report("the pack " + Utf8FromPath(file) + " is due, but " + Utf8FromPath(target) + " exists");
            continue;
        }
        fs::rename(file, target, ec);
        if (ec) {
            Report("the pack " + Utf8FromPath(file) + " cannot be renamed: " + ec.message());
            continue;
        }
        Report("the pack " + Utf8FromPath(target) + " is released");
        ++released;
    }
    ClearError();
    if (released > 0) {
        m_headers.Refresh();
        PacksChanged();
    }
    return released;
}

// ---- rendering ----

bool TXCustomFotoDeskEngine::RenderMonitor(int index, TXBitmap& bitmap) {
    TXFotoDeskMonitor& m = Monitor(index);
    TXFotoDeskMonitorIniItem& settings = *m_settings.Desktop->Monitor(index);
    std::string photo = WalkToAcceptable(index, CurrentPhoto(index), true);
    if (photo != settings.FotoPack->ActiveImage) settings.FotoPack->ActiveImage = photo;
    const TXDateTime now = m_now();
    auto keyOf = [&](const std::string& shown) {
        return m.LayoutName + "|" + shown + "|" + RectKey(m.Bounds) + "|" + RectKey(m.WorkAreaRel) + "|" +
               std::to_string(m_generation);
    };
    if (!m.Page || keyOf(photo) != m.ComposedKey) {
        const bool loaded = LoadPhoto(index, photo);
        TXWallpaperInput in;
        in.Width = m.Bounds.Width();
        in.Height = m.Bounds.Height();
        in.WorkArea = m.WorkAreaRel;
        in.Today = now;
        in.Format = m_format;
        in.Calendar = m_calendar;
        in.Pack = loaded ? m_packs->Pack() : nullptr;
        in.Design = settings.Design.get();
        in.LgID = m_headers.LgID;
        in.Ads = OnAdDefaults;
        m.Page = MakeOwned<TXPageObject>();
        m.PhotoDefaults.Clear();
        ComposeWallpaperPage(*m.Page, *m.Layout, in, m.PhotoDefaults);
        // The desk controls: the commands as icons in the row of the page's "ControlSpacer", with those the
        // photo offers.
        m.Offer = DeskControlOffer(in.Pack, photo, m_headers.LgID);
        m.Offer.Radio = RadioAvailable();
        if (AddControls(*m.Page, *settings.DeskIcons, DeskControls(m.Offer)) > 0) {
            KeepControlsClear(*m.Page);
            KeepAdsClear(*m.Page, m.WorkAreaRel);  // off the controls' row too
        }
        // The page keeps no pictures between renders: the photo is decoded band by band straight into the
        // monitor's picture, and nothing of it stays in memory while the program rests (the one render
        // that could use it, at the change of day, decodes it again).
        m.Page->SetKeepBuffers(false);
        // A photo that could not be read is tried again at the next render.
        m.ComposedKey = loaded || photo.empty() ? keyOf(photo) : std::string();
    } else {
        // The same page on another day or with other calendar data: only the data changes, and the photo's
        // scaled picture is kept.
        const TXDateParts today = DecodeDateTime(now);
        TXDDefaultList& data = m.Page->DataDefaults();
        data.SetDate(today.day, today.month, today.year);
        if (m_format) data.SetFormat(*m_format);
        data.SetCalendar(m_calendar);
        m.Page->MarkAllDirty();
    }
    if (!RenderPreview(*m.Page, bitmap)) return false;
    m.Page->CollectHits(m.Hits);
    return true;
}

bool TXCustomFotoDeskEngine::WritePictures(
    const std::vector<TXBitmap>& pictures, TXWallpaperPictures& out,
    const std::function<void(const TXWallpaperPictures&)>& beforeFiles) {
    TXRect virt = m_monitors[0]->Bounds;
    const TXFotoDeskMonitor* primary = m_monitors[0].get();
    for (const auto& m : m_monitors) {
        virt = {std::min(virt.Left, m->Bounds.Left), std::min(virt.Top, m->Bounds.Top),
                std::max(virt.Right, m->Bounds.Right), std::max(virt.Bottom, m->Bounds.Bottom)};
        if (m->Primary) primary = m.get();
    }
    const int W = virt.Width(), H = virt.Height();
    if (!BitmapSizeAllowed(W, H, 24)) {
        m_error = "the desktop of " + std::to_string(W) + " × " + std::to_string(H) +
                  " pixels is too large for one picture";
        return false;
    }
    // The desktop picture is made row by row from the monitors' pictures as it is written (no copy of the
    // whole desktop in memory). Tiled from the primary monitor's corner, a monitor left of or above it
    // reaches its place through the wrap: each picture is placed four times, shifted by the picture's size.
    const bool tiled = m_mapping == TXWallpaperMapping::TiledFromPrimary;
    std::vector<TXPiece> pieces;
    for (size_t i = 0; i < m_monitors.size(); ++i) {
        const TXRect& b = m_monitors[i]->Bounds;
        if (!tiled) {
            pieces.push_back({&pictures[i], b.Left - virt.Left, b.Top - virt.Top});
            continue;
        }
        const int x = (((b.Left - primary->Bounds.Left) % W) + W) % W;
        const int y = (((b.Top - primary->Bounds.Top) % H) + H) % H;
        for (int dy : {0, -H})
            for (int dx : {0, -W}) pieces.push_back({&pictures[i], x + dx, y + dy});
    }
    // Each file is written under a temporary name and renamed, so a desktop never reads half a picture; the
    // rows go into the file as they are encoded (no copy of a whole file in memory).
    // The pictures are made again from the settings and the photos at every start: they are replaced in
    // one step, but not forced onto the disk (writing tens of megabytes through to the disk at every refresh
    // would cost more than the composing).
    auto write = [&](const TXBitmap& bitmap, const std::string& file) {
        return WriteDerivedFileWith(file, [&](const TXByteSink& sink) { return WriteBmp(bitmap, sink, 24); });
    };
    TXWallpaperPictures files;
    files.Desktop = m_folder + "wallpaper.bmp";
    for (size_t i = 0; i < m_monitors.size(); ++i)
        files.Monitors.push_back(m_folder + std::to_string(i) + ".bmp");
    if (!tiled) {
        files.DesktopSize = {W, H};
        for (const TXPiece& p : pieces) files.Placed.push_back({p.Picture, {p.X, p.Y}});
    }
    if (beforeFiles) beforeFiles(files);
    if (!WriteDerivedFileWith(files.Desktop, [&](const TXByteSink& sink) {
            return WriteBmpRows(
                W, H, [&](int y, uint8_t* row) { DesktopRow(pieces, W, y, row); }, sink);
        })) {
        m_error = files.Desktop + " cannot be written (" + GetErrorMessage() + ")";
        return false;
    }
    for (size_t i = 0; i < m_monitors.size(); ++i) {
        if (!write(pictures[i], files.Monitors[i])) {
            m_error = files.Monitors[i] + " cannot be written (" + GetErrorMessage() + ")";
            return false;
        }
    }
    m_wallpaperFile = files.Desktop;
    if (m_desktop && m_desktop->CachesByFileName()) {
        // A desktop that keeps pictures by name gets each new picture under a new name; the older names go.
        const std::string stamp = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                     std::chrono::system_clock::now().time_since_epoch())
                                                     .count()) +
                                  "-" + std::to_string(++m_serial);
        auto named = [&](const std::string& file, const std::string& base) {
            const std::string fresh = m_folder + base + "-" + stamp + ".bmp";
            std::error_code ec;
            fs::create_hard_link(PathFromUtf8(file), PathFromUtf8(fresh), ec);
            if (ec) fs::copy_file(PathFromUtf8(file), PathFromUtf8(fresh), ec);
            return ec ? file : fresh;
        };
        out.Desktop = named(files.Desktop, "wallpaper");
        for (size_t i = 0; i < files.Monitors.size(); ++i)
            out.Monitors.push_back(named(files.Monitors[i], std::to_string(i)));
        out.DesktopSize = files.DesktopSize;
        out.Placed = files.Placed;
    } else {
        out = files;
    }
    RemoveStalePictures(out);
    return true;
}

// The pictures of monitors that are gone ("2.bmp" after going from three monitors to two), and older names
// of a desktop that caches by name; files of the user's that only look a little like ours stay.
void TXCustomFotoDeskEngine::RemoveStalePictures(const TXWallpaperPictures& shown) {
    std::error_code ec;
    for (fs::directory_iterator it(PathFromUtf8(m_folder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = Utf8FromPath(it->path().filename());
        const std::string full = Utf8FromPath(it->path());
        if (full == shown.Desktop ||
            std::find(shown.Monitors.begin(), shown.Monitors.end(), full) != shown.Monitors.end())
            continue;
        const std::string stem = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
        const bool goneMonitor =
            name.ends_with(".bmp") && !stem.empty() && stem.size() < 6 &&
            std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
            std::stoi(stem) >= static_cast<int>(m_monitors.size());
        if (goneMonitor || NumberedPicture(name)) {
            std::error_code rec;
            fs::remove(it->path(), rec);
        }
    }
}

bool TXCustomFotoDeskEngine::RefreshWallpaper() {
    if (m_suspended || m_busy) return false;
    m_busy = true;
    // The pack the photos came from (all its photos' data, megabytes) is let go with the refresh: the pages
    // keep their own photo, and nothing of the pack stays while the program rests.
    struct Done {
        bool& busy;
        TXCustomFotoPackEngine& packs;
        ~Done() {
            busy = false;
            packs.ClosePack();
        }
    } done{m_busy, *m_packs};
    m_error.clear();
    if (m_monitors.empty()) {
        m_error = "the desktop reports no monitor";
        Report("the wallpaper was not refreshed: " + m_error);
        return false;
    }
    // The pictures kept from the last refresh lend their memory (the same monitors need the same sizes).
    std::vector<TXBitmap> pictures = std::move(m_shown);
    ReleasePictures();
    pictures.resize(m_monitors.size());
    for (size_t i = 0; i < m_monitors.size(); ++i) {
        const TXFotoDeskMonitor& m = *m_monitors[i];
        if (!pictures[i].SetSize(m.Bounds.Width(), m.Bounds.Height(), 32) ||
            !RenderMonitor(static_cast<int>(i), pictures[i])) {
            m_error = "monitor " + m.Name + " (" + std::to_string(m.Bounds.Width()) + " × " +
                      std::to_string(m.Bounds.Height()) + ") gives no picture";
            Report("the wallpaper was not refreshed, the previous one stays: " + m_error);
            return false;
        }
    }
    // A desktop that draws the pictures from memory shows them before the files are written: the files are
    // for the desktops that read them and for the user, and writing them takes as long as drawing.
    std::string why;
    bool shown = false, taken = true;
    std::function<void(const TXWallpaperPictures&)> showFirst;
    if (m_desktop && m_desktop->ShowsFromMemory() && m_mapping != TXWallpaperMapping::TiledFromPrimary &&
        !m_desktop->CachesByFileName())
        showFirst = [&](const TXWallpaperPictures& p) {
            shown = true;
            taken = m_desktop->SetWallpaper(p, why);
        };
    TXWallpaperPictures out;
    if (!WritePictures(pictures, out, showFirst)) {
        if (!shown || !taken) {
            Report("the wallpaper was not refreshed, the previous one stays: " + m_error);
            return false;
        }
        // On the desktop already: its pictures are kept for the owner's windows like any other.
        Report("the wallpaper is shown, but its files were not written: " + m_error);
    }
    // Kept for the desktop and the owner's windows until the owner lets them go (the elements keep their
    // places when the vector is moved).
    m_shown = std::move(pictures);
    m_pictures = out;
    ++m_refreshes;
    if (m_desktop && !shown) taken = m_desktop->SetWallpaper(out, why);
    if (!taken) {
        m_error = "the " + m_desktop->Name() + " desktop did not take the picture: " + why;
        Report(m_error + " (the picture is " + out.Desktop + ")");
        return false;
    }
    return m_error.empty();
}

const TXBitmap* TXCustomFotoDeskEngine::ShownPicture(int monitor) const {
    return monitor >= 0 && static_cast<size_t>(monitor) < m_shown.size() &&
                   !m_shown[static_cast<size_t>(monitor)].Empty()
               ? &m_shown[static_cast<size_t>(monitor)]
               : nullptr;
}

void TXCustomFotoDeskEngine::ReleasePictures() {
    m_shown.clear();
    m_pictures.Placed.clear();
    m_pictures.DesktopSize = {};
}

// ---- design mode ----

bool TXCustomFotoDeskEngine::BeginDesignMode() {
    if (m_designMode || m_busy) return false;
    m_designMode = true;
    for (int i = 0; i < MonitorCount(); ++i) m_settings.Desktop->Monitor(i);
    m_settings.Desktop->Backup();
    return true;
}

bool TXCustomFotoDeskEngine::EndDesignMode() {
    if (!m_designMode) return false;
    m_designMode = false;
    m_settings.Desktop->Restore();
    for (int i = 0; i < m_settings.Desktop->Monitors.Count(); ++i)
        m_settings.Desktop->Monitors.Item(i)->Design->DropWorkingCopy();
    for (int i = 0; i < MonitorCount(); ++i) {
        LoadLayout(i);
        Monitor(i).DesignPhotoDefaults.Clear();
    }
    SettingsChanged();
    return RefreshWallpaper();
}

bool TXCustomFotoDeskEngine::ComposeDesignPage(int monitor, TXPageObject& page) {
    if (!ValidMonitor(monitor)) return false;
    TXFotoDeskMonitor& m = Monitor(monitor);
    TXFotoDeskMonitorIniItem& settings = *m_settings.Desktop->Monitor(monitor);
    std::string photo = WalkToAcceptable(monitor, CurrentPhoto(monitor), true);
    if (photo != settings.FotoPack->ActiveImage) settings.FotoPack->ActiveImage = photo;
    const bool loaded = LoadPhoto(monitor, photo);
    auto design = MakeOwned<TXFotoDesignIniObject>();
    settings.Design->AssignWorkingTo(*design);
    TXWallpaperInput in;
    in.Width = m.Bounds.Width();
    in.Height = m.Bounds.Height();
    in.WorkArea = m.WorkAreaRel;
    in.Today = m_now();
    in.Format = m_format;
    in.Calendar = m_calendar;
    in.Pack = loaded ? m_packs->Pack() : nullptr;
    in.Design = design.get();
    in.LgID = m_headers.LgID;
    in.Ads = OnAdDefaults;
    m.DesignPhotoDefaults.Clear();
    ComposeWallpaperPage(page, *m.Layout, in, m.DesignPhotoDefaults);
    return true;
}

void TXCustomFotoDeskEngine::PacksChanged() {
    SettingsChanged();
    if (OnPacksChanged) OnPacksChanged();
}

void TXCustomFotoDeskEngine::Recompose(int monitor) {
    SettingsChanged();
    if (m_designMode) {
        if (OnDesignPreview) OnDesignPreview(monitor);
    } else {
        RefreshWallpaper();
    }
}

// ---- commands ----

void TXCustomFotoDeskEngine::Command(int monitor, TXHitType hit, const std::string& args,
                                     const std::string& command, const std::string& name) {
    if (hit == xhtCustom && monitor >= 0 && monitor < MonitorCount()) {
        TXFotoDesignIniObject& design = *m_settings.Desktop->Monitor(monitor)->Design;
        if (command == "next" || command == "prev") {
            if (StepPhoto(monitor, command == "next")) Recompose(monitor);
        } else if (command == "random") {
            if (RandomPhoto(monitor)) Recompose(monitor);
        } else if (command == "refresh") {
            m_headers.Refresh();
            PacksChanged();
            Recompose(monitor);
        } else if (command == "toggle_calendar" || command == "toggle_notes") {
            TXDDefaultVisible& v = command == "toggle_calendar" ? *design.ShowCalendar : *design.ShowNotes;
            v.Visible = !v.Visible;
            Recompose(monitor);
        } else if (command == "image") {
            if (!args.empty() && m_headers.HeaderOfFoto(args)) {
                // The photo's pack is switched on for the monitor first.
                TXStrings& off = m_settings.Desktop->Monitor(monitor)->FotoPack->UnCheckedGroups;
                std::erase(off, PackIdentity(*m_headers.HeaderOfFoto(args)));
                if (Acceptable(monitor, args))
                    m_settings.Desktop->Monitor(monitor)->FotoPack->ActiveImage = args;
            }
            Recompose(monitor);
        } else if (command == "radio") {
            if (m_radio) m_radio(monitor);
        } else if (m_designMode && command == "layout") {
            LoadLayout(monitor);
            Recompose(monitor);
        } else if (m_designMode && (command == "style" || command == "color" || command == "image_style")) {
            Recompose(monitor);
        }
    }
    if (OnCommand) OnCommand(monitor, hit, args, command, name);
}

void TXCustomFotoDeskEngine::IntCommand(int monitor, TXHitType hit, const std::string& args, int command,
                                        const std::string& name) {
    if (hit == xhtCustom && ValidMonitor(monitor) && command == kCmdColorDefaults && m_designMode)
        Recompose(monitor);
    if (OnIntCommand) OnIntCommand(monitor, hit, args, command, name);
}

void TXCustomFotoDeskEngine::SetRadio(std::function<void(int monitor)> action) {
    m_radio = std::move(action);
    SettingsChanged();  // the controls' row changes
}

}  // namespace vx
