/*
 * Places the desk control icons on a wallpaper page, decides which controls a photo offers, and
 * paints the icons. DeskControlOffer reads a pack's photo for a home address and rights text.
 * DeskControls turns that offer into the ordered control list, with texts from DeskControlTexts.
 * AddControls paints each visible control with PaintDeskIcon and lines the controls up from the
 * page's "ControlSpacer" item. KeepControlsClear then lays the page out and moves that row off the
 * other items. The icons are drawn by a small antialiasing painter on a 16 × 16 design grid,
 * scaled to the icon size.
 */
#include "vexa/desk/XDeskControls.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "vexa/desk/XLivePagePreview.h"
#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"
#include "vexa/packs/XFotoPack.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/storage/XStreamObjects.h"

namespace vx {

// Below 32 the pair is 3 and (32 - s) / 2, so 24 gives 3 and 4. From 32 up it is 4 and 0, with -2
// in place of 0 for 48.
TXControlSpacing ControlSpacing(int s) {
    if (s >= 32) return {4, s == 48 ? -2 : 0};
    return {3, (32 - s) / 2};
}

// Returns how many controls were added; a page without "ControlSpacer" gets none. Each control
// copies the spacer's anchoring and is pushed along by the widths of the controls before it. The
// push runs from the left edge when the spacer is held left, otherwise from the right.
int AddControls(TXPageObject& page, const TXFotoDeskIconIniObject& icons,
                const std::vector<TXDeskControl>& controls) {
    TXDesignItem* spacer = page.FindItem("ControlSpacer");
    if (!spacer) return 0;
    // Only 24 and 48 are honoured; any other configured size paints at 32.
    const int s = icons.IconSize == 24 || icons.IconSize == 48 ? icons.IconSize : 32;
    const TXControlSpacing spacing = ControlSpacing(s);
    const bool fromLeft = spacer->AlLTo >= 0;
    int used = 0, added = 0;
    for (const TXDeskControl& control : controls) {
        bool visible = true;
        // A control missing from the settings is visible. When a name appears more than once, the
        // last entry decides.
        for (int i = 0; i < icons.Controls.Count(); ++i)
            if (icons.Controls.Item(i)->Name() == control.Name) visible = icons.Controls.Item(i)->Visible;
        if (!visible) continue;
        TXBitmap picture;
        // A control whose icon cannot be painted is skipped and takes no room in the row.
        if (!PaintDeskIcon(control.Name, s, picture)) continue;
        auto* item = page.AddItem<TXDLiveImageItem>();
        item->SetNameText("Control");
        item->Scaled = false;
        item->Width = s;
        item->Height = s;
        item->AXIdx = spacer->AXIdx;
        item->AYIdx = spacer->AYIdx;
        item->AlL = spacer->AlL;
        item->AlT = spacer->AlT;
        item->AlR = spacer->AlR;
        item->AlB = spacer->AlB + spacing.BottomShift;
        item->AlLTo = spacer->AlLTo;
        item->AlTTo = spacer->AlTTo;
        item->AlRTo = spacer->AlRTo;
        item->AlBTo = spacer->AlBTo;
        (fromLeft ? item->AlL : item->AlR) += used;
        item->BgColor = 0xFF00FF;
        item->TransparentColor = 0xFF00FF;
        item->ImageStyle = isFlat;
        item->ImagePosition = ipStretch;
        item->Alpha = icons.IconAlpha;
        item->Image->LoadFromBitmap(picture, kPngClass);
        item->Hit->SetHit(control.Hit);
        item->Hit->SetDisplayName(control.Name);
        // Only custom hits carry the control's name as their command. A web hit such as
        // active_home acts through Args, which holds the address.
        item->Hit->Command = control.Hit == xhtCustom ? control.Name : std::string();
        item->Hit->Args = control.Args;
        item->Hit->Caption = control.Caption;
        // Every control adds its gap, the last one included, so three 32-pixel controls make the
        // spacer 3 × (32 + gap) wide.
        used += s + spacing.Gap;
        ++added;
    }
    // The spacer and the video spacer are at least 32 high, so a row of small icons keeps the
    // height of 32-pixel ones. An empty row hides the spacer.
    spacer->Height = std::max(s, 32);
    spacer->Width = used;
    spacer->Visible = added > 0;
    if (TXDesignItem* video = page.FindItem("VideoSpacer")) video->Height = std::max(s, 32);
    return added;
}

const std::vector<std::pair<std::string, uint32_t>>& DeskControlTexts() {
    static const std::vector<std::pair<std::string, uint32_t>> texts = {
        {"menu", txt::CmdMenu},
        {"photo", txt::CmdPhoto},
        {"toggle_calendar", txt::CmdToggleCalendar},
        {"toggle_notes", txt::CmdToggleNotes},
        {"toggle_icons", txt::CmdToggleIcons},
        {"dpr", txt::CmdPhotoRecovery},
        {"next", txt::CmdNext},
        {"prev", txt::CmdPrevious},
        {"active_print", txt::CmdPrint},
    };
    return texts;
}

TXDeskControlOffer DeskControlOffer(const TXFotoPack* pack, const std::string& photo, uint32_t lgId) {
    TXDeskControlOffer offer;
    if (!pack || photo.empty()) return offer;
    const TXFotoItem& foto = pack->Foto();
    bool rights = false;
    if (const TXFotoDisplayObject* display = foto.Display())
        rights = !display->Copyright.GetText(lgId, true).empty();
    if (const TXFotoInfoObject* info = foto.Info()) {
        rights =
            rights || !info->Author.GetText(lgId, true).empty() || !info->License.GetText(lgId, true).empty();
        const std::string web = info->Web.GetText(lgId, true);
        if (SafeWebAddress(web)) offer.HomeAddress = web;
    }
    if (rights) offer.CopyrightPhoto = photo;
    return offer;
}

std::vector<TXDeskControl> DeskControls(const TXDeskControlOffer& offer) {
    std::vector<TXDeskControl> out;
    const TXLg& lg = TXLg::Current();
    for (const auto& [name, text] : DeskControlTexts()) {
        out.push_back({name, lg.Text(text), "", xhtCustom});
        // The radio control, when offered, comes right after dpr.
        if (name == "dpr" && offer.Radio) out.push_back({"radio", lg.Text(txt::CmdRadio), "", xhtCustom});
    }
    if (!offer.HomeAddress.empty())
        out.push_back({"active_home", lg.Text(txt::CmdHome), offer.HomeAddress, xhtWeb});
    if (!offer.CopyrightPhoto.empty())
        out.push_back({"copyright", lg.Text(txt::CmdCopyright), offer.CopyrightPhoto, xhtCustom});
    return out;
}

// Works on the items named "Control", as AddControls makes them. Each pass lays the page out,
// takes the row's bounding rectangle and moves the row by the deepest overlap plus 8 pixels. It
// stops once nothing overlaps, or after four passes.
void KeepControlsClear(TXPageObject& page) {
    std::vector<TXDesignItem*> controls;
    for (int i = 0; i < page.ItemCount(); ++i)
        if (page.Item(i)->Name() == "Control") controls.push_back(page.Item(i));
    if (controls.empty()) return;
    // The first control sets the direction for all of them. If it is held to the bottom, the row's
    // bottom margin grows and the row moves up; otherwise the top margin grows and the row moves
    // down.
    const bool fromBottom = controls[0]->AlBTo >= 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        page.SetNeedsLayout();
        page.Layout(page.DPI, page.DPI);
        TXRect row = controls[0]->GetBoundsRect();
        for (TXDesignItem* c : controls) {
            const TXRect r = c->GetBoundsRect();
            row = {std::min(row.Left, r.Left), std::min(row.Top, r.Top), std::max(row.Right, r.Right),
                   std::max(row.Bottom, r.Bottom)};
        }
        // The items in the row's way: what the page shows, apart from the photo and the places kept free.
        int move = 0;
        for (int i = 0; i < page.ItemCount(); ++i) {
            TXDesignItem* item = page.Item(i);
            const std::string& name = item->Name();
            if (!item->Visible || item->FullPage || name == "Control" || name == "Background" ||
                name.find("Spacer") != std::string::npos || name.rfind("Ad", 0) == 0)
                continue;
            const TXRect r = item->GetBoundsRect();
            if (r.Intersect(row).IsEmpty()) continue;
            // Held to the bottom, with the row's bottom at 700 and an item whose top is at 660,
            // the row moves 700 - 660 + 8 = 48.
            move = std::max(move, fromBottom ? row.Bottom - r.Top + 8 : r.Bottom - row.Top + 8);
        }
        if (move <= 0) return;
        for (TXDesignItem* c : controls) (fromBottom ? c->AlB : c->AlT) += move;
    }
}

// ---- the icons ----
namespace {

// A small painter: shapes in a 16 × 16 design grid, each pixel covered by 4 × 4 samples, laid "over" in
// the order they are painted.
class TXIconPainter {
public:
    // The scale maps design units to pixels: a 32-pixel icon has 2 pixels per unit.
    explicit TXIconPainter(TXBitmap& out) : m_out(out), m_scale(out.Width() / 16.0) {}
    using Inside = std::function<bool(double, double)>;
    // Coverage is counted on a 4 × 4 grid inside each pixel and turned into alpha as hits × 255 /
    // 16, so 8 hits give 127. Pixels that no sample touches are left as they are.
    void Fill(const Inside& inside, uint32_t rgb) {
        for (int y = 0; y < m_out.Height(); ++y)
            for (int x = 0; x < m_out.Width(); ++x) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        hits += inside((x + (sx + 0.5) / 4) / m_scale, (y + (sy + 0.5) / 4) / m_scale);
                if (hits) Over(x, y, rgb, hits * 255 / 16);
            }
    }
    // A point is measured against the rectangle shrunk by the radius, and it counts as inside
    // within the radius of it, which rounds the corners. Radius 0 gives a plain rectangle.
    static Inside RoundRect(double l, double t, double r, double b, double radius) {
        return [=](double x, double y) {
            if (x < l || x > r || y < t || y > b) return false;
            const double cx = std::clamp(x, l + radius, r - radius),
                         cy = std::clamp(y, t + radius, b - radius);
            return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
        };
    }
    static Inside Rect(double l, double t, double r, double b) { return RoundRect(l, t, r, b, 0); }
    static Inside Circle(double cx, double cy, double radius) {
        return
            [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; };
    }
    // The points between the two radii are inside, both radii included.
    static Inside Ring(double cx, double cy, double outer, double inner) {
        return [=](double x, double y) {
            const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            return d <= outer * outer && d >= inner * inner;
        };
    }
    // Even-odd rule: counts the edges crossed by a ray running right from the point, and an odd
    // count is inside. Horizontal edges fail the first test, so their zero height is never divided
    // by.
    static Inside Polygon(std::vector<std::pair<double, double>> p) {
        return [p](double x, double y) {
            bool in = false;
            for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
                if ((p[i].second > y) != (p[j].second > y) &&
                    x < (p[j].first - p[i].first) * (y - p[i].second) / (p[j].second - p[i].second) +
                            p[i].first)
                    in = !in;
            return in;
        };
    }
    // A stroke with round ends: the point's distance to the nearest point of the segment must be
    // at most half the width. A zero-length segment becomes a dot.
    static Inside Line(double x1, double y1, double x2, double y2, double width) {
        return [=](double x, double y) {
            const double dx = x2 - x1, dy = y2 - y1, len = dx * dx + dy * dy;
            const double t = len > 0 ? std::clamp(((x - x1) * dx + (y - y1) * dy) / len, 0.0, 1.0) : 0;
            const double px = x1 + t * dx - x, py = y1 + t * dy - y;
            return px * px + py * py <= width * width / 4;
        };
    }

private:
    // Source-over blend of straight (not premultiplied) colours, with alpha in the top byte. The
    // result alpha is a + b(255 - a) / 255. Each channel is weighted by those alphas and divided
    // by the result, so over alpha 0 the colour comes through unchanged at its own alpha.
    void Over(int x, int y, uint32_t rgb, int alpha) {
        const uint32_t below = m_out.Pixel(x, y);
        const int ba = static_cast<int>(below >> 24);
        const int oa = alpha + ba * (255 - alpha) / 255;
        // Guards the division, which would fail only when both alphas are 0.
        if (oa == 0) return;
        auto mix = [&](int shift) {
            const int c = static_cast<int>((rgb >> shift) & 0xFF),
                      b = static_cast<int>((below >> shift) & 0xFF);
            return static_cast<uint32_t>((c * alpha + b * ba * (255 - alpha) / 255) / oa) << shift;
        };
        m_out.SetPixel(x, y, static_cast<uint32_t>(oa) << 24 | mix(16) | mix(8) | mix(0));
    }
    TXBitmap& m_out;
    double m_scale;
};

// The program icon's colours.
constexpr uint32_t kPaper = 0xFAFAF7, kInk = 0x283440, kRed = 0xC83C32, kSky = 0x78B4E6, kSun = 0xFFCD3C,
                   kGrass = 0x3C8C46;

}  // namespace

// Returns false for a command outside the list, a size under 8, or a bitmap that cannot be sized.
// Every listed command, radio included, has a drawing below. Shapes are painted in order, each
// later one over the earlier ones.
bool PaintDeskIcon(const std::string& command, int size, TXBitmap& out) {
    using P = TXIconPainter;
    static const char* const kNames[] = {"menu",         "photo",        "toggle_calendar", "toggle_notes",
                                         "toggle_icons", "dpr",          "radio",           "next",
                                         "prev",         "active_print", "active_home",     "copyright"};
    if (std::find_if(std::begin(kNames), std::end(kNames), [&](const char* n) { return command == n; }) ==
            std::end(kNames) ||
        size < 8 || !out.SetSize(size, size, 32))
        return false;
    P p(out);
    // Every icon: a paper tile with the program icon's dark edge.
    p.Fill(P::RoundRect(0.5, 0.5, 15.5, 15.5, 3), kInk);
    p.Fill(P::RoundRect(1.5, 1.5, 14.5, 14.5, 2.2), kPaper);
    if (command == "menu") {
        for (double y : {5.0, 8.0, 11.0}) p.Fill(P::Line(4.5, y, 11.5, y, 1.4), kInk);
    } else if (command == "photo") {
        p.Fill(P::Rect(3.5, 4, 12.5, 12), kSky);
        p.Fill(P::Circle(10, 6.6, 1.4), kSun);
        p.Fill(P::Polygon({{3.5, 12}, {3.5, 10}, {6.5, 7.5}, {9, 10.2}, {10.5, 9}, {12.5, 10.5}, {12.5, 12}}),
               kGrass);
    } else if (command == "toggle_calendar") {
        p.Fill(P::Rect(3.5, 4, 12.5, 6.5), kRed);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                p.Fill(P::Rect(4 + c * 3, 7.8 + r * 2.4, 5.8 + c * 3, 9.3 + r * 2.4),
                       r == 1 && c == 2 ? kRed : kInk);
    } else if (command == "toggle_notes") {
        for (double y : {5.5, 8.0, 10.5}) p.Fill(P::Line(4.5, y, 11.5, y, 1.0), kInk);
        p.Fill(P::Line(4.5, 13, 8.5, 13, 1.0), kInk);
        p.Fill(P::Line(9.5, 12.5, 12, 10, 1.3), kRed);
    } else if (command == "toggle_icons") {
        // The two tiles on the diagonal are sky blue and the other two are dark.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                p.Fill(P::RoundRect(4 + c * 4.4, 4 + r * 4.4, 7.4 + c * 4.4, 7.4 + r * 4.4, 0.8),
                       c == r ? kSky : kInk);
    } else if (command == "dpr") {
        p.Fill(P::Ring(8, 8.5, 4.2, 2.8), kInk);
        p.Fill(P::Rect(8, 3.5, 12.5, 8.3), kPaper);  // the ring's gap
        // The arrowhead sits at the end of the ring next to its gap.
        p.Fill(P::Polygon({{7.2, 2.6}, {10.6, 4.3}, {7.2, 6.0}}), kInk);
        p.Fill(P::Circle(8, 8.5, 1.1), kRed);
    } else if (command == "radio") {
        p.Fill(P::Line(5, 6.2, 11.5, 3.2, 0.8), kInk);  // the aerial
        p.Fill(P::RoundRect(3.5, 6, 12.5, 12.8, 1.2), kInk);
        p.Fill(P::Circle(6.6, 9.4, 2.1), kSky);  // the speaker
        p.Fill(P::Circle(6.6, 9.4, 0.8), kInk);
        p.Fill(P::Rect(9.4, 7.8, 11.4, 8.6), kSun);  // the dial
        p.Fill(P::Circle(10.4, 10.8, 0.9), kRed);    // the knob
    } else if (command == "next") {
        p.Fill(P::Polygon({{5.5, 4}, {11.5, 8}, {5.5, 12}}), kInk);
    } else if (command == "prev") {
        p.Fill(P::Polygon({{10.5, 4}, {4.5, 8}, {10.5, 12}}), kInk);
    } else if (command == "active_print") {
        p.Fill(P::Rect(5, 3.5, 11, 7), kSky);
        p.Fill(P::RoundRect(3.5, 6.5, 12.5, 11, 1), kInk);
        p.Fill(P::Rect(5, 9.5, 11, 13), kPaper);
        p.Fill(P::Line(6, 11, 10, 11, 0.7), kInk);
        p.Fill(P::Circle(11.2, 8, 0.6), kSun);
    } else if (command == "active_home") {
        p.Fill(P::Polygon({{8, 3.2}, {13, 8}, {3, 8}}), kRed);
        p.Fill(P::Rect(4.5, 8, 11.5, 12.8), kInk);
        p.Fill(P::Rect(7, 9.8, 9, 12.8), kSun);
    } else if (command == "copyright") {
        // The photo's information: an "i" in a ring, its dot in the accent.
        p.Fill(P::Ring(8, 8, 5.0, 3.8), kInk);
        p.Fill(P::Rect(7.2, 7.4, 8.8, 10.9), kInk);
        p.Fill(P::Circle(8, 5.7, 0.95), kRed);
    }
    return true;
}

}  // namespace vx
