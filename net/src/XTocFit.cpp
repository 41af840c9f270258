/*
 * Trims a catalogue to the running program and to the screen, and sorts it into groups. Update
 * entries are kept or dropped by comparing four-part versions, with the third part ignored. Among
 * screen-specific actions, one is kept: the one whose ratio digit and size best fit the screen.
 * GroupToc turns "group" entries into dated groups, sorts the catalogue by date, applies the
 * hidden names, and then files the visible entries into groups or into one group that holds
 * everything.
 */
#include "vexa/net/XTocFit.h"

#include "XDecimal.h"
#include "vexa/core/XStrings.h"
#include "vexa/net/XNetParams.h"
#include "vexa/storage/XTagFiler.h"

namespace vx {

namespace {

bool Element(const std::string& text, const std::string& tag, std::string& value) {
    if (!TagContent(text, tag, value)) return false;
    // Unlike the trimming Element used for actions, this one only decodes entities.
    value = DecodeTagEntities(value);
    return true;
}

// "W" "x" "H"; false unless both are positive.
bool ReadSize(const std::string& text, int64_t& w, int64_t& h) {
    // The size splits at the first "x" or "X"; "1920x1080" gives w 1920 and h 1080.
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    w = DecimalOrZero<int64_t>(std::string_view(text).substr(0, x));
    h = DecimalOrZero<int64_t>(std::string_view(text).substr(x + 1));
    return w > 0 && h > 0;
}

}  // namespace

TXTocVersion ParseTocVersion(const std::string& text) {
    TXTocVersion v{0, 0, 0, 0};
    size_t start = 0;
    // At most four dot-separated parts are read; missing parts stay 0 and extra parts are ignored,
    // so "5.2" gives 5, 2, 0, 0.
    for (size_t part = 0; part < v.size() && start <= text.size(); ++part) {
        size_t dot = text.find('.', start);
        v[part] = DecimalOrZero<int64_t>(
            std::string_view(text).substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return v;
}

void FitTocToProgram(TXTocCollection& toc, const std::string& programVersion) {
    const TXTocVersion program = ParseTocVersion(programVersion);
    auto bound = [&](const std::string& text) {
        TXTocVersion v = ParseTocVersion(text);
        v[2] = program[2];
        return v;
    };
    toc.BeginUpdate();
    // Walking the catalogue backwards lets Delete(i) run without skipping an entry.
    for (int i = toc.Count() - 1; i >= 0; --i) {
        TXTocItem* item = toc.Item(i);
        // Only entries named "update", in any case, are checked; all others are kept.
        if (!SameTextAscii(item->GetName(), "update")) continue;
        std::string from, to, version;
        bool hasFrom = item->TocValue("fversion", from), hasTo = item->TocValue("tversion", to);
        bool keep = true;
        if (hasFrom || hasTo) {
            // With a range, the entry is dropped when the program is below fversion or above
            // tversion; an empty side does not limit.
            if (!from.empty() && program < bound(from)) keep = false;
            if (!to.empty() && program > bound(to)) keep = false;
        } else if (item->TocValue("version", version) && !version.empty()) {
            // With only a version, the update is kept when the program is older than that version.
            // With no version tag at all, it is kept.
            keep = program < bound(version);
        }
        if (!keep) toc.Delete(i);
    }
    toc.EndUpdate();
}

void FitTocToScreen(TXTocCollection& toc, int32_t width, int32_t height, uint32_t lgId) {
    const int ratio = ScreenRatioDigit(width, height);
    for (int i = 0; i < toc.Count(); ++i) {
        TXTocActionCollection& actions = toc.Item(i)->Actions;
        struct Marked {
            TXTocActionItem* action;
            int64_t w, h, ratio;
        };
        std::vector<Marked> marked;
        for (int k = 0; k < actions.Count(); ++k) {
            const std::string data = actions.Item(k)->ActionData.GetText(lgId, true);
            std::string scrr, scr;
            // Only actions whose "scrr" value for the language is positive take part; all other
            // actions are left as they are.
            if (!Element(data, "scrr", scrr) || DecimalOrZero<int64_t>(scrr) <= 0) continue;
            // The last decimal digit of scrr is compared with the screen's ratio digit.
            Marked m{actions.Item(k), 0, 0, DecimalOrZero<int64_t>(scrr) % 10};
            // Without a readable "scr" size, w and h stay 0, so the action covers only a screen of
            // zero or negative size.
            if (Element(data, "scr", scr)) ReadSize(scr, m.w, m.h);
            marked.push_back(m);
        }
        if (marked.empty()) continue;
        auto covers = [&](const Marked& m) { return m.w >= width && m.h >= height; };
        TXTocActionItem* chosen = nullptr;
        // The first action with the matching ratio that covers the screen wins. If there is none,
        // the first one that covers the screen wins. For a 1920x1080 screen, 2560x1440 covers and
        // 1280x720 does not.
        for (const Marked& m : marked)
            if (!chosen && m.ratio == ratio && covers(m)) chosen = m.action;
        for (const Marked& m : marked)
            if (!chosen && covers(m)) chosen = m.action;
        // The fallback is whatever action comes first, marked or not. If it is unmarked, every
        // marked action is deleted below.
        if (!chosen) chosen = actions.Item(0);
        actions.BeginUpdate();
        for (const Marked& m : marked)
            if (m.action != chosen) actions.Delete(actions.IndexOf(m.action));
        // The chosen action is moved to the front.
        actions.Move(actions.IndexOf(chosen), 0);
        actions.EndUpdate();
    }
}

void GroupToc(TXTocCollection& toc, TXTocGroupCollection& groups, bool grouped) {
    groups.Clear();
    toc.BeginUpdate();
    for (int i = toc.Count() - 1; i >= 0; --i) {
        TXTocItem* item = toc.Item(i);
        if (item->GroupName != "group") continue;
        // Inserting at 0 while walking backwards keeps the groups in catalogue order. Each group
        // item is then removed from the catalogue.
        TXTocGroupItem* g = static_cast<TXTocGroupItem*>(groups.Insert(0));
        g->SetName(item->GetName());
        g->GroupDate = item->TocDate;
        g->Caption.Assign(&item->Caption);
        toc.Delete(i);
    }
    toc.EndUpdate();
    // The catalogue is sorted and marked visible or hidden before it is split up. Only visible
    // entries are placed in groups.
    toc.SortByDate();
    toc.ApplyHidden();

    if (!grouped) {
        groups.Clear();
        TXTocGroupItem* all = groups.Add();
        for (int i = 0; i < toc.Count(); ++i)
            if (toc.Item(i)->Visible) all->Items.push_back(toc.Item(i));
        // When nothing is visible, no group is returned at all.
        if (all->Items.empty()) groups.Clear();
        return;
    }
    for (int i = 0; i < toc.Count(); ++i) {
        TXTocItem* item = toc.Item(i);
        TXTocGroupItem* g = nullptr;
        for (int k = 0; k < groups.Count() && !g; ++k)
            if (groups.Item(k)->Name() == item->GroupName) g = groups.Item(k);
        if (!g) {
            g = groups.Add();
            g->SetName(item->GroupName);
            // An entry whose GroupName matches no "group" entry gets a new group, captioned with
            // that name as language 0.
            g->Caption.SetText(0, item->GroupName);
        }
        if (item->Visible) g->Items.push_back(item);
    }
    for (int k = groups.Count() - 1; k >= 0; --k)
        if (groups.Item(k)->Items.empty()) groups.Delete(k);
    groups.SortByDate();
}

}  // namespace vx
