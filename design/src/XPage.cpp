#include "vexa/design/XPage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <queue>
#include <unordered_map>

#include "vexa/core/XClock.h"
#include "vexa/core/XTime.h"
#include "vexa/design/XDataDefaults.h"

namespace vx {

const TXEnumInfo& DocumentUnitsInfo() {
    static const TXEnumInfo info("TXDocumentUnits",
                                 {"muPixels", "muHiMetric", "muHiEnglish", "muMilimeters", "muCenimeters",
                                  "muInches", "muTwips", "muPoints", "muScreen"});
    return info;
}

namespace {
void AddOnce(std::vector<TXDesignItem*>& list, TXDesignItem* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
void Remove(std::vector<TXDesignItem*>& list, TXDesignItem* item) {
    std::erase(list, item);
}
bool Contains(const std::vector<TXDesignItem*>& list, const TXDesignItem* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

TXDateTime Today() {
    TXDateTime now = TXAPClock::Instance().LocalNow();
    if (now == 0) now = TXSystemTimeSource::Instance().LocalNow();
    return std::floor(now);
}
}  // namespace

TXPageObject::TXPageObject() : m_dataDefaults(std::make_unique<TXDDefaultList>()) {
    TXDateParts today = DecodeDateTime(Today());
    m_dataDefaults->Add<TXDDefaultDate>("Date");
    m_dataDefaults->Add<TXDDefaultFormat>("Format");
    m_dataDefaults->SetDate(today.day, today.month, today.year);
    BackgroundItem();
}

TXPageObject::~TXPageObject() {
    ClearItems();
}

void TXPageObject::DescribeProperties(TXPropertyList& p) {
    using P = TXPageObject;
    TXPropertyBuilder<P> b(p);
    b.Enum("Units", &P::Units, DocumentUnitsInfo(), TXDocumentUnits::muPixels);
    // Sizes and margins are kept within kMaxDesignExtent, the resolution within what printers offer.
    auto within = [](TXPropInfo& info, int32_t P::*field, int64_t lo, int64_t hi) {
        info.setOrd = [field, lo, hi](TXObject& o, int64_t v) {
            static_cast<P&>(o).*field = static_cast<int32_t>(std::clamp(v, lo, hi));
        };
        return &info;
    };
    within(b.Integer("DPI", &P::DPI), &P::DPI, 0, kMaxPageDpi);
    auto& printDpi = *within(b.Integer("PrintDPI", &P::DPI), &P::DPI, 0,
                             kMaxPageDpi);  // the same value under its other name: read, not written
    printDpi.alias = true;
    printDpi.stored = [](const TXObject&) { return false; };
    within(b.Integer("Width", &P::Width), &P::Width, 0, kMaxDesignExtent);
    within(b.Integer("Height", &P::Height), &P::Height, 0, kMaxDesignExtent);
    for (auto [name, field] :
         {std::pair{"LeftMargin", &P::LeftMargin}, std::pair{"TopMargin", &P::TopMargin},
          std::pair{"RightMargin", &P::RightMargin}, std::pair{"BottomMargin", &P::BottomMargin}})
        within(b.Integer(name, field), field, -int64_t{kMaxDesignExtent}, kMaxDesignExtent);
    b.Color("BgColor", &P::BgColor, 0xFFFFFF);
    b.Object("Thn", &P::Thn);
}

void TXPageObject::SetIntValue(int index, int32_t value) {
    int32_t* fields[] = {&DPI, &DPI, &Width, &Height, &LeftMargin, &TopMargin, &RightMargin, &BottomMargin};
    if (index < 0 || index > 7 || *fields[index] == value) return;
    *fields[index] = value;
    m_needsLayout = true;
    MarkAllDirty();
    if (index >= 2 && index <= 3) SizeChanged();
    ItemChanged();
}

// ---- lists ----

TXDesignItem* TXPageObject::AddItem(TXDesignItem* item) {
    if (item) item->AttachToPage(this);
    return item;
}

void TXPageObject::AddToLists(TXDesignItem* item) {
    if (m_items.IndexOf(item) < 0) m_items.Add(item);
    AddOnce(m_free, item);
}

void TXPageObject::FileItem(TXDesignItem* item) {
    if (m_clearing) return;
    m_anchorIndexStale = true;
    Remove(m_horz, item);
    if (item->AXIdx > 0) {
        m_horz.insert(m_horz.begin(), item);
        m_horzUnsorted = true;
    }
    Remove(m_vert, item);
    if (item->AYIdx > 0) {
        m_vert.insert(m_vert.begin(), item);
        m_vertUnsorted = true;
    }
    if (item->AXIdx <= 0 || item->AYIdx <= 0)
        AddOnce(m_free, item);
    else
        Remove(m_free, item);
}

void TXPageObject::RefileAnchors(TXDesignItem* item) {
    if (Contains(m_horz, item) || Contains(m_vert, item)) FileItem(item);
}

const std::vector<TXDesignItem*>& TXPageObject::HorzAnchored() const {
    if (m_horzUnsorted) {
        SortByAnchors(m_horz, true);
        m_anchorIndexStale = true;
    }
    m_horzUnsorted = false;
    return m_horz;
}

const std::vector<TXDesignItem*>& TXPageObject::VertAnchored() const {
    if (m_vertUnsorted) {
        SortByAnchors(m_vert, false);
        m_anchorIndexStale = true;
    }
    m_vertUnsorted = false;
    return m_vert;
}

// Orders an anchored list so that every item comes after the items its edges are anchored to (a stable
// topological order: of the items whose anchors are placed, the earliest in the list goes next; the items
// of a cycle keep their order among themselves). In O(n log n): every item waits for a count of anchors.
void TXPageObject::SortByAnchors(std::vector<TXDesignItem*>& list, bool horizontal) {
    const size_t n = list.size();
    auto identity = [horizontal](const TXDesignItem* it) { return horizontal ? it->AXIdx : it->AYIdx; };
    std::unordered_map<int32_t, size_t> first;  // identity → first item carrying it
    first.reserve(n);
    for (size_t j = n; j-- > 0;) first[identity(list[j])] = j;
    std::vector<size_t> waiting(n, 0);          // anchors of the item not placed yet
    std::vector<std::vector<size_t>> users(n);  // the items anchored to each item
    for (size_t i = 0; i < n; ++i) {
        const TXDesignItem* it = list[i];
        const int32_t anchors[] = {horizontal ? it->AlLTo : it->AlTTo, horizontal ? it->AlRTo : it->AlBTo};
        for (int32_t a : anchors)
            if (auto f = first.find(a); a > 0 && f != first.end() && f->second != i) {
                users[f->second].push_back(i);
                ++waiting[i];
            }
    }
    std::priority_queue<size_t, std::vector<size_t>, std::greater<>> ready;
    for (size_t i = 0; i < n; ++i)
        if (waiting[i] == 0) ready.push(i);
    std::vector<TXDesignItem*> out;
    out.reserve(n);
    std::vector<bool> placed(n, false);
    size_t firstLeft = 0;  // no item before it is left
    while (out.size() < n) {
        size_t pick = n;
        while (!ready.empty() && pick == n) {
            if (!placed[ready.top()]) pick = ready.top();
            ready.pop();
        }
        if (pick == n) {  // a cycle: take the first item left
            while (placed[firstLeft]) ++firstLeft;
            pick = firstLeft;
        }
        placed[pick] = true;
        out.push_back(list[pick]);
        for (size_t u : users[pick])
            if (--waiting[u] == 0 && !placed[u]) ready.push(u);
    }
    list = std::move(out);
}

// The first item of a sorted anchored list with the identity, through an index of the list.
const TXDesignItem* TXPageObject::FindAnchor(int32_t id, bool horizontal) const {
    const std::vector<TXDesignItem*>& list = horizontal ? HorzAnchored() : VertAnchored();
    if (m_anchorIndexStale) {
        for (auto [index, items] : {std::pair{&m_horzIndex, &m_horz}, std::pair{&m_vertIndex, &m_vert}}) {
            const bool h = index == &m_horzIndex;
            index->clear();
            for (const TXDesignItem* it : *items) index->try_emplace(h ? it->AXIdx : it->AYIdx, it);
        }
        m_anchorIndexStale = false;
    }
    auto identity = [horizontal](const TXDesignItem* it) { return horizontal ? it->AXIdx : it->AYIdx; };
    const auto& index = horizontal ? m_horzIndex : m_vertIndex;
    if (auto f = index.find(id); f != index.end() && identity(f->second) == id) return f->second;
    // An identity changed behind the lists' back: the list itself is the truth.
    for (const TXDesignItem* it : list)
        if (identity(it) == id) return it;
    return nullptr;
}

void TXPageObject::Unlist(TXDesignItem* item) {
    if (m_clearing) return;
    m_anchorIndexStale = true;
    Remove(m_horz, item);
    Remove(m_vert, item);
    Remove(m_free, item);
    Remove(m_selection, item);
    int i = m_items.IndexOf(item);
    if (i >= 0) m_items.Extract(i);
    m_needsLayout = true;
}

void TXPageObject::ClearItems() {
    m_clearing = true;
    m_anchorIndexStale = true;
    m_horz.clear();
    m_vert.clear();
    m_free.clear();
    m_selection.clear();
    for (int i = 0; i < m_items.Count(); ++i) {
        m_items.Item(i)->m_page = nullptr;
        m_items.Item(i)->OnChange = nullptr;
    }
    m_items.Clear();
    m_clearing = false;
}

void TXPageObject::Clear() {
    ClearItems();
    LeftMargin = TopMargin = RightMargin = BottomMargin = 0;
    m_lengthScale = 1.0;
    m_needsLayout = true;
}

TXDBgItem* TXPageObject::BackgroundItem() {
    if (m_items.Count() > 0)
        if (auto* bg = dynamic_cast<TXDBgItem*>(m_items.Item(0))) return bg;
    auto* bg = New<TXDBgItem>();
    bg->BgColor = 0xFFFFFF;
    bg->Width = Width;
    bg->Height = Height;
    m_items.Insert(0, bg);
    bg->AttachToPage(this);
    return bg;
}

TXDesignItem* TXPageObject::FindItem(const std::string& name) const {
    for (int i = 0; i < m_items.Count(); ++i)
        if (m_items.Item(i)->Name() == name) return m_items.Item(i);
    return nullptr;
}

void TXPageObject::ItemChanged() {
    if (OnChanged) OnChanged(this);
}

void TXPageObject::SizeChanged() {
    if (OnSizeChanged) OnSizeChanged(this);
}

// ---- page operations ----

void TXPageObject::Assign(const TXObject* source) {
    auto* src = dynamic_cast<const TXPageObject*>(source);
    if (!src) {
        TXChangeableObject::Assign(source);
        return;
    }
    if (src == this) return;
    BeginUpdate();
    props::Copy(*this, *src, false);
    ShowPictures = src->ShowPictures;
    TransparentDesign = src->TransparentDesign;
    ResampleQuality = src->ResampleQuality;
    m_keepBuffers = src->m_keepBuffers;
    m_zoom = src->m_zoom;
    m_lengthScale = src->m_lengthScale;
    ClearItems();
    for (int i = 0; i < src->ItemCount(); ++i) {
        const TXDesignItem* from = src->Item(i);
        auto* copy = dynamic_cast<TXDesignItem*>(from->ClassType().Create());
        if (!copy) continue;
        copy->Assign(from);
        copy->AttachToPage(this);
    }
    for (int i = 0; i < ItemCount(); ++i)
        if (auto* g = dynamic_cast<TXDGroupItem*>(Item(i))) g->RebuildMembers();
    m_needsLayout = true;
    MarkAllDirty();
    EndUpdate();
    SizeChanged();
}

void TXPageObject::Layout(int dpi, int sourceDpi) {
    if (m_dataDefaults->Changed()) {
        for (int i = 0; i < m_items.Count(); ++i) m_items.Item(i)->ApplyDataDefaults();
        m_dataDefaults->SetChanged(false);
    }
    m_layoutDpi = dpi;
    m_anchorIndexStale = true;  // identities may have been set on the items directly
    m_pxWidth = DesignToPixels(Width, dpi);
    m_pxHeight = DesignToPixels(Height, dpi);
    const int32_t margins[] = {LeftMargin, TopMargin, RightMargin, BottomMargin};
    for (int i = 0; i < 4; ++i) m_pxMargins[i] = DesignToPixels(margins[i], dpi);
    for (int i = 0; i < m_items.Count(); ++i) m_items.Item(i)->ScaleTo(dpi, sourceDpi);
    // Every layout positions every item: ScaleTo has just reset the sizes that stretching between anchors
    // gave, so positions of an earlier layout would no longer fit them.
    for (auto* list :
         {&HorzAnchored(), &VertAnchored(), static_cast<const std::vector<TXDesignItem*>*>(&m_free)})
        for (TXDesignItem* item : *list) {
            item->ScaleTo(dpi, sourceDpi);
            item->Position();
        }
    m_needsLayout = false;
}

void TXPageObject::ResizePage(int32_t width, int32_t height, int32_t left, int32_t top, int32_t right,
                              int32_t bottom) {
    Width = width;
    Height = height;
    LeftMargin = left;
    TopMargin = top;
    RightMargin = right;
    BottomMargin = bottom;
    if (TXDBgItem* bg = BackgroundItem()) {
        bg->Width = std::max(0, width);
        bg->Height = std::max(0, height);
    }
    m_needsLayout = true;
    MarkAllDirty();
    SizeChanged();
    ItemChanged();
}

void TXPageObject::RescaleToPage(int32_t width, int32_t height, int32_t left, int32_t top, int32_t right,
                                 int32_t bottom) {
    const double fx = Width != 0 ? static_cast<double>(width) / Width : 1.0;
    const double fy = Height != 0 ? static_cast<double>(height) / Height : 1.0;
    // Items that keep their proportions grow by the shorter side of the work area: a grid is as large on a
    // portrait monitor as on a landscape one of the same short side, and every length keeps its ratio.
    const int64_t areaW = std::max<int64_t>(1, int64_t{width} - left - right),
                  areaH = std::max<int64_t>(1, int64_t{height} - top - bottom);
    const int32_t shortSide = std::min(Width, Height);
    double f = shortSide > 0 ? static_cast<double>(std::min(areaW, areaH)) / shortSide : std::min(fx, fy);
    // An item stretched between two anchors takes the room it is given; any other must fit the work area.
    for (int i = 0; i < m_items.Count(); ++i) {
        const TXDesignItem* item = m_items.Item(i);
        if (!item->ProportionalScale || !item->Scaled) continue;
        if (!(item->AlLTo >= 0 && item->AlRTo >= 0) && item->Width > 0)
            f = std::min(f, static_cast<double>(areaW) / item->Width);
        if (!(item->AlTTo >= 0 && item->AlBTo >= 0) && item->Height > 0)
            f = std::min(f, static_cast<double>(areaH) / item->Height);
    }
    if (!(f > 0)) f = std::min(fx, fy);
    for (int i = 0; i < m_items.Count(); ++i) {
        TXDesignItem* item = m_items.Item(i);
        if (item->ProportionalScale)
            item->Rescale(f, f);
        else
            item->Rescale(fx, fy);
    }
    m_lengthScale *= f;
    ResizePage(width, height, left, top, right, bottom);
}

void TXPageObject::ApplyDefaults(const TXDDefaultList& list) {
    for (int i = 0; i < m_items.Count(); ++i) {
        TXDesignItem* item = m_items.Item(i);
        for (int d = 0; d < list.Count(); ++d)
            if (item->NamesDefault(list.Item(d)->Name())) item->ApplyDefault(*list.Item(d));
    }
}

void TXPageObject::ApplyDefault(const TXDDefaultItem& def) {
    for (int i = 0; i < m_items.Count(); ++i)
        if (m_items.Item(i)->NamesDefault(def.Name())) m_items.Item(i)->ApplyDefault(def);
}

void TXPageObject::SetZoom(float zoom) {
    m_zoom = zoom;
    for (int i = 0; i < m_items.Count(); ++i) m_items.Item(i)->SetFloatValue(0, zoom);
}

void TXPageObject::SetKeepBuffers(bool on) {
    if (on && !m_keepBuffers) MarkAllDirty();
    m_keepBuffers = on;
}

void TXPageObject::MarkAllDirty() {
    for (int i = 0; i < m_items.Count(); ++i) m_items.Item(i)->MarkDirty();
}

TXRect TXPageObject::MarginRect() const {
    return {m_pxMargins[0], m_pxMargins[1], m_pxWidth - m_pxMargins[2], m_pxHeight - m_pxMargins[3]};
}

void TXPageObject::CollectHits(TXAreaCollection& hits) {
    hits.Clear();
    for (int i = 0; i < m_items.Count(); ++i)
        if (m_items.Item(i)->Visible) m_items.Item(i)->CollectHits(hits);
}

void TXPageObject::LoadFrom(TXStoredPageObject& stored, const TXDDefaultList* defaults) {
    BeginUpdate();
    ClearItems();
    props::Copy(*this, static_cast<const TXPageObject&>(stored), false);
    for (int i = 0; i < stored.StoredItems.Count(); ++i) {
        auto* entry = static_cast<TXObjectItem*>(stored.StoredItems.Item(i));
        TXObject* obj = entry->ReleaseObj();
        if (auto* item = dynamic_cast<TXDesignItem*>(obj))
            item->AttachToPage(this);
        else
            delete obj;
    }
    stored.StoredItems.Clear();
    BackgroundItem();
    for (int i = 0; i < ItemCount(); ++i)
        if (auto* g = dynamic_cast<TXDGroupItem*>(Item(i))) g->RebuildMembers();
    if (defaults) ApplyDefaults(*defaults);
    m_dataDefaults->SetChanged(true);
    m_needsLayout = true;
    EndUpdate();
    SizeChanged();
}

// ---- edges ----

// The walks follow invisible targets to their own anchors; a walk longer than the list has come back to an
// item it passed, and ends at the page like a walk to an identity that no item carries.
int32_t TXPageObject::LeftEdge(int32_t n, const TXDesignItem& item) const {
    for (size_t steps = 0; n > 0 && steps <= m_horz.size(); ++steps) {
        const TXDesignItem* t = FindAnchor(n, true);
        if (!t) break;
        if (t->Visible) return t->X() + t->LaidWidth();
        n = t->AlLTo;
    }
    return item.FullPage ? 0 : m_pxMargins[0];
}

int32_t TXPageObject::RightEdge(int32_t n, const TXDesignItem& item) const {
    for (size_t steps = 0; n != 0 && steps <= m_horz.size(); ++steps) {
        if (n < 0) {
            const TXDesignItem* bg = m_items.Count() ? m_items.Item(0) : nullptr;
            return bg ? bg->ScaledWidth() : m_pxWidth;
        }
        const TXDesignItem* t = FindAnchor(n, true);
        if (!t) break;
        if (t->Visible) return t->X();
        n = t->AlRTo;
    }
    return item.FullPage ? m_pxWidth : m_pxWidth - m_pxMargins[2];
}

int32_t TXPageObject::TopEdge(int32_t n, const TXDesignItem& item) const {
    for (size_t steps = 0; n > 0 && steps <= m_vert.size(); ++steps) {
        const TXDesignItem* t = FindAnchor(n, false);
        if (!t) break;
        if (t->Visible) return t->Y() + t->LaidHeight();
        n = t->AlTTo;
    }
    return item.FullPage ? 0 : m_pxMargins[1];
}

int32_t TXPageObject::BottomEdge(int32_t n, const TXDesignItem& item) const {
    for (size_t steps = 0; n != 0 && steps <= m_vert.size(); ++steps) {
        if (n < 0) {
            const TXDesignItem* bg = m_items.Count() ? m_items.Item(0) : nullptr;
            return bg ? bg->ScaledHeight() : m_pxHeight;
        }
        const TXDesignItem* t = FindAnchor(n, false);
        if (!t) break;
        if (t->Visible) return t->Y();
        n = t->AlBTo;
    }
    return item.FullPage ? m_pxHeight : m_pxHeight - m_pxMargins[3];
}

// ---- stored form ----

void TXStoredPageObject::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXStoredPageObject> b(p);
    b.Collection("Items", &TXStoredPageObject::StoredItems);
}

void TXStoredPage::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXStoredPage> b(p);
    b.Object("Page", &TXStoredPage::Page);
}

namespace {

// The lines of a stored page's items: every "item" that starts a line, and apart the ones of the page's own
// collection (the first level of "< … >", quoted texts skipped).
struct ItemLines {
    int all = 0;           // items at any level
    int firstTooMany = 0;  // the line of item kMaxDesignItems + 1, 0 when there is none
    std::vector<int> top;  // the page's items, by line
};

ItemLines FindItemLines(const std::string& plain) {
    ItemLines found;
    int depth = 0, line = 1;
    for (size_t at = 0; at < plain.size(); ++line) {
        size_t end = plain.find('\n', at);
        if (end == std::string::npos) end = plain.size();
        const size_t word = plain.find_first_not_of(" \t", at);
        if (word < end && plain.compare(word, 4, "item") == 0 &&
            (word + 4 == end || std::isspace(static_cast<unsigned char>(plain[word + 4])))) {
            if (++found.all == kMaxDesignItems + 1) found.firstTooMany = line;
            if (depth == 1 && found.top.size() <= static_cast<size_t>(kMaxDesignItems))
                found.top.push_back(line);
        }
        bool quoted = false;
        for (size_t i = at; i < end; ++i) {
            const char c = plain[i];
            if (c == '\'')
                quoted = !quoted;  // a doubled quote inside a text turns it off and on again
            else if (!quoted && c == '<')
                ++depth;
            else if (!quoted && c == '>')
                --depth;
        }
        at = end + 1;
    }
    return found;
}

// The share of the page an item covers at most, in pages: its stored size, the page's size across an axis it
// is stretched over (anchored on both sides, or a full-page item), at most twice the page's on each axis.
double PagesCovered(const TXDesignItem& item, double pageW, double pageH) {
    const bool acrossW = item.FullPage || (item.AlLTo >= 0 && item.AlRTo >= 0);
    const bool acrossH = item.FullPage || (item.AlTTo >= 0 && item.AlBTo >= 0);
    const double w = acrossW ? pageW : std::min<double>(item.Width, 2 * pageW);
    const double h = acrossH ? pageH : std::min<double>(item.Height, 2 * pageH);
    return w * h / (pageW * pageH);
}

}  // namespace

bool LoadDesignText(const std::string& text, TXPageObject& page, const TXDDefaultList* defaults,
                    int* errorLine, std::string* problem) {
    if (errorLine) *errorLine = 1;
    if (problem) *problem = "unreadable";
    std::string plain = PlainSerialisedText(text);
    size_t start = plain.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return false;
    size_t eol = plain.find_first_of("\r\n", start);
    std::string first = plain.substr(start, eol == std::string::npos ? std::string::npos : eol - start);
    if (first.rfind("object", 0) != 0 || first.find("TXStoredPage") == std::string::npos) return false;
    // Every item costs its layout and its paint (and keeps its picture for the next one): a design of more
    // items, or of items covering more pages together, than any real one is refused, at the line of the
    // first item too many. The count is known before the design is read.
    const ItemLines lines = FindItemLines(plain);
    auto refuse = [&](int line, const std::string& why) {
        if (errorLine) *errorLine = line;
        if (problem) *problem = why;
        return false;
    };
    if (lines.firstTooMany > 0)
        return refuse(lines.firstTooMany, "more than " + std::to_string(kMaxDesignItems) + " items");
    TXStoredPage stored;
    if (!ReadComponentText(plain, stored, errorLine)) return false;
    const double pageW = stored.Page->Width > 0 ? stored.Page->Width : 1024;
    const double pageH = stored.Page->Height > 0 ? stored.Page->Height : 768;
    double covered = 0;
    for (int i = 0; i < stored.Page->StoredItems.Count(); ++i) {
        const auto* entry = static_cast<const TXObjectItem*>(stored.Page->StoredItems.Item(i));
        if (const auto* item = dynamic_cast<const TXDesignItem*>(entry->Obj());
            item && (covered += PagesCovered(*item, pageW, pageH)) > kMaxDesignPages)
            return refuse(static_cast<size_t>(i) < lines.top.size() ? lines.top[static_cast<size_t>(i)] : 1,
                          "items covering more than " + std::to_string(kMaxDesignPages) + " pages");
    }
    page.LoadFrom(*stored.Page, defaults);
    if (problem) problem->clear();
    return true;
}

std::string SaveDesignText(const TXPageObject& page) {
    TXStoredPage stored;
    props::Copy(*stored.Page, page, false);
    // The stored collection refers to the page's own items (an item handed in is never freed by it).
    for (int i = 0; i < page.ItemCount(); ++i) stored.Page->StoredItems.AddObject(page.Item(i));
    std::string text = WriteComponentText(stored);
    stored.Page->StoredItems.Clear();
    return text;
}

}  // namespace vx
