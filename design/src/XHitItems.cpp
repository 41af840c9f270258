/*
 * Implements clickable hit items. Each one carries a hit type, a cursor and a command with its
 * arguments. Execute first offers the item to its collection's OnHandleHit, then to shared action
 * callbacks chosen by hit type, and calls OnHit when nothing handled it. SetHitActions replaces
 * those callbacks in one function-local static. Area items store their rectangle as
 * "Left,Top,Right,Bottom" text, and area collections copy items or bundle many areas into one
 * item.
 */
#include "vexa/design/XHitItems.h"

#include <charconv>

#include "vexa/core/XSystem.h"

namespace vx {

namespace {
// One shared instance, created on first use and replaced as a whole by SetHitActions.
TXHitActions& Actions() {
    static TXHitActions actions;
    return actions;
}
}  // namespace

// Hit types without a case of their own fall to default and get the hand-point cursor.
int32_t DefaultHitCursor(TXHitType hit) {
    switch (hit) {
        case xhtNone:
        case xhtClient:
        case xhtMenu:
        case xhtHScroll:
        case xhtVScroll:
        case xhtBorder:
            return crDefault;
        case xhtCaption:
            return crHandMove;
        case xhtSize:
        case xhtTopLeft:
        case xhtBottomRight:
            return crSizeNWSE;
        case xhtLeft:
        case xhtRight:
            return crSizeWE;
        case xhtTop:
        case xhtBottom:
            return crSizeNS;
        case xhtTopRight:
        case xhtBottomLeft:
            return crSizeNESW;
        default:
            return crHandPoint;
    }
}

void SetHitActions(TXHitActions actions) {
    Actions() = std::move(actions);
}

void TXHitItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXHitItem> b(p);
    // Hit is listed before Cursor. SetHit overwrites Cursor, so a cursor set before the hit type
    // is lost.
    b.Enum("Hit", &TXHitItem::Hit, &TXHitItem::SetHit, HitTypeInfo(), xhtNone);
    b.Integer("Cursor", &TXHitItem::Cursor);
    b.String("Caption", &TXHitItem::Caption);
    b.String("Command", &TXHitItem::Command);
    b.String("Args", &TXHitItem::Args);
    b.String("Hint", &TXHitItem::Hint);
}

void TXHitItem::SetHit(TXHitType hit) {
    // Values past the described hit types become xhtNone.
    if (static_cast<int>(hit) >= HitTypeInfo().Count()) hit = xhtNone;
    m_hit = hit;
    Cursor = DefaultHitCursor(hit);
    Changed();
}

TXHitCollection* TXHitItem::HitCollection() const {
    return dynamic_cast<TXHitCollection*>(Collection());
}

bool TXHitItem::Execute() {
    TXHitCollection* owner = HitCollection();
    // The owner's handler takes precedence, and the shared actions run only if it returns false.
    if (owner && owner->OnHandleHit && owner->OnHandleHit(this)) return true;
    const TXHitActions& a = Actions();
    bool handled = false;
    switch (m_hit) {
        case xhtMin:
        case xhtMax:
        case xhtClose:
            handled = a.WindowCommand && a.WindowCommand(m_hit);
            break;
        case xhtExe:
            // Command and Args go through ExpandMacros before they reach the opener.
            handled = a.Open && a.Open(ExpandMacros(Command), ExpandMacros(Args));
            break;
        case xhtMail:
            handled = a.Mail && a.Mail(Args);
            break;
        case xhtWeb:
            handled = a.Web && a.Web(Args);
            break;
        default:
            break;
    }
    // OnHit runs only for unhandled items, including every type without an action.
    if (!handled && owner && owner->OnHit) owner->OnHit(this);
    return handled;
}

void TXHitCollection::Update(TXPlatformCollectionItem* item) {
    typed::TXCollection<TXHitItem>::Update(item);
    if (OnChanged) OnChanged(this);
}

void TXHitAreaItem::DescribeProperties(TXPropertyList& p) {
    TXPropInfo area;
    area.name = "Area";
    area.kind = TXPropKind::String;
    area.owner = p.currentOwner;
    area.defStr = "0,0,0,0";
    // Area is described by hand as one string property, read through AreaText and written through
    // SetAreaText.
    area.getStr = [](const TXObject& o) { return static_cast<const TXHitAreaItem&>(o).AreaText(); };
    area.setStr = [](TXObject& o, const std::string& v) { static_cast<TXHitAreaItem&>(o).SetAreaText(v); };
    p.Add(std::move(area));
}

std::string TXHitAreaItem::AreaText() const {
    return std::to_string(Area.Left) + "," + std::to_string(Area.Top) + "," + std::to_string(Area.Right) +
           "," + std::to_string(Area.Bottom);
}

// Reads four comma-separated integers with spaces trimmed. A missing, empty or non-numeric part
// becomes 0, and parts past the fourth are ignored. "10, 20,x" gives 10, 20, 0, 0.
void TXHitAreaItem::SetAreaText(const std::string& text) {
    int32_t* parts[] = {&Area.Left, &Area.Top, &Area.Right, &Area.Bottom};
    size_t start = 0;
    for (int32_t* part : parts) {
        *part = 0;
        // Once the text is used up, start is set past its end and the remaining parts stay 0.
        if (start > text.size()) continue;
        size_t comma = text.find(',', start);
        std::string piece =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        size_t b = piece.find_first_not_of(' '), e = piece.find_last_not_of(' ');
        if (b != std::string::npos) {
            piece = piece.substr(b, e - b + 1);
            int32_t v = 0;
            auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
            if (ec == std::errc() && ptr == piece.data() + piece.size()) *part = v;
        }
        start = comma == std::string::npos ? text.size() + 1 : comma + 1;
    }
    Changed();
}

TXHitAreaItem* TXAreaCollection::AddCopy(const TXHitAreaItem& area) {
    // The copy has the item's own class. If that class cannot be created, nothing is added and
    // nullptr is returned.
    auto* copy = static_cast<TXHitAreaItem*>(area.ClassType().Create());
    if (!copy) return nullptr;
    copy->Assign(&area);
    AddItem(copy);
    return copy;
}

void TXAreaCollection::AddAll(const TXImageAreaCollection& areas, const TXRect& rect) {
    // Bundles copies of all areas into one custom hit item covering rect.
    auto* all = New<TXHitImageAreasItem>();
    all->Areas.Assign(&areas);
    all->SetHit(xhtCustom);
    all->Area = rect;
    AddItem(all);
}

void TXHitImageAreaItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXHitImageAreaItem> b(p);
    b.Object("Image", &TXHitImageAreaItem::Image);
}

void TXHitImageAreasItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXHitImageAreasItem> b(p);
    b.Collection("Areas", &TXHitImageAreasItem::Areas);
}

void RegisterHitClasses() {
    TXClassRegistry::RegisterClasses<TXHitItem, TXHitCollection, TXHitAreaItem, TXAreaCollection,
                                     TXHitImageAreaItem, TXImageAreaCollection, TXHitImageAreasItem>();
}

}  // namespace vx
