#include "vexa/desk/XDesignValues.h"

#include <algorithm>

namespace vx::design_values {

namespace {
int Clamp(int v, int lo, int hi) {
    return std::clamp(v, lo, hi);
}
}  // namespace

int ContrastPosition(uint8_t blendContrast) {
    return blendContrast > 250 ? kTrackMax : blendContrast / 10;
}

uint8_t ContrastOfPosition(int position) {
    position = Clamp(position, 0, kTrackMax);
    return position == kTrackMax ? 255 : static_cast<uint8_t>(10 * position);
}

int TransparencyPosition(uint8_t alpha) {
    return Clamp((255 - alpha) / 10, 0, kTrackMax);
}

uint8_t AlphaOfTransparency(int position) {
    position = Clamp(position, 0, kTrackMax);
    return position == kTrackMax ? 0 : static_cast<uint8_t>(255 - 10 * position);
}

int IconAlphaPosition(uint8_t iconAlpha) {
    return Clamp(iconAlpha / 10, kIconTrackMin, kTrackMax);
}

uint8_t IconAlphaOfPosition(int position) {
    position = Clamp(position, kIconTrackMin, kTrackMax);
    return position == kTrackMax ? 255 : static_cast<uint8_t>(10 * position);
}

int IconSizeLine(int32_t iconSize) {
    return iconSize == 48 ? 0 : iconSize == 24 ? 2 : 1;
}

int32_t IconSizeOfLine(int line) {
    return line == 0 ? 48 : line == 2 ? 24 : 32;
}

int ImagePositionLine(TXImagePosition position) {
    return Clamp(static_cast<int>(position) - 1, 0, 7);
}

TXImagePosition ImagePositionOfLine(int line) {
    return static_cast<TXImagePosition>(Clamp(line, 0, 7) + 1);
}

int FrequencyLine(TXFotoChangeFrequency frequency) {
    // A custom interval (not offered by the page) shows as daily.
    return frequency <= wf5min ? static_cast<int>(frequency) : static_cast<int>(wfDaily);
}

TXFotoChangeFrequency FrequencyOfLine(int line) {
    return static_cast<TXFotoChangeFrequency>(Clamp(line, 0, 7));
}

int LeadingLine(int32_t daySpace) {
    return Clamp(daySpace, 0, 4);
}

TXThnExtent ThumbnailExtent(TXThnSize size) {
    switch (size) {
        case thnSmall:
            return {96, 64};
        case thnLarge:
            return {192, 128};
        default:
            return {128, 85};
    }
}

namespace {
void AddSorted(TXStrings& list, const std::string& name) {
    auto at = std::lower_bound(list.begin(), list.end(), name);
    if (at == list.end() || *at != name) list.insert(at, name);
}

TXFotoDeskIniItem* FotoItem(const TXFotoDeskIniObject& desktop, const std::string& photo) {
    return desktop.Fotos.FindByName(photo);
}
}  // namespace

void CaptureChecks(TXFotoDeskIniObject& desktop, int monitor, const std::vector<TXPackChecks>& groups) {
    const int first = monitor < 0 ? 0 : monitor;
    const int last = monitor < 0 ? desktop.Monitors.Count() - 1 : monitor;
    for (int m = first; m <= last && m < desktop.Monitors.Count(); ++m) {
        TXFotoPackIniObject& fp = *desktop.Monitors.Item(m)->FotoPack;
        fp.UnCheckedGroups.clear();
        fp.ClosedGroups.clear();
        for (const TXPackChecks& g : groups) {
            if (!g.Checked) AddSorted(fp.UnCheckedGroups, g.Pack);
            if (g.Collapsed) AddSorted(fp.ClosedGroups, g.Pack);
            if (m >= 8) continue;
            const uint8_t bit = static_cast<uint8_t>(1u << m);
            for (const auto& [photo, checked] : g.Photos) {
                TXFotoDeskIniItem* item = FotoItem(desktop, photo);
                if (!checked) {
                    if (!item) {
                        item = desktop.Fotos.Add();
                        item->SetName(photo);
                    }
                    item->Hidden |= bit;
                } else if (item) {
                    item->Hidden &= static_cast<uint8_t>(~bit);
                }
            }
        }
    }
}

bool PhotoHidden(const TXFotoDeskIniObject& desktop, int monitor, const std::string& photo) {
    if (monitor < 0 || monitor >= 8) return false;
    const TXFotoDeskIniItem* item = FotoItem(desktop, photo);
    return item && (item->Hidden & (1u << monitor)) != 0;
}

bool PackChecked(const TXFotoPackIniObject& fotoPack, const std::string& pack) {
    return !std::binary_search(fotoPack.UnCheckedGroups.begin(), fotoPack.UnCheckedGroups.end(), pack);
}

bool PackCollapsed(const TXFotoPackIniObject& fotoPack, const std::string& pack) {
    return std::binary_search(fotoPack.ClosedGroups.begin(), fotoPack.ClosedGroups.end(), pack);
}

}  // namespace vx::design_values
