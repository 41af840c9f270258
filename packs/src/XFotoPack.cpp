/*
 * Holds the enum name tables, the splitter for "pack!photo" names, and the property lists and copy
 * rules for a photo pack's header, its pack-wide settings, its per-photo settings, its photo items
 * and the pack itself. Property builders declare which fields are persisted and with what
 * defaults. Advertising bytes are not properties, so every settings AssignFrom copies them before
 * calling the base copy. A TXFotoItem creates its display, info and Vexa objects only on demand,
 * and creates info and Vexa only while UseInfo or UseVexa is set. Free helpers load a picture and
 * its thumbnail into a photo, derive calendar colors from a photo palette, and register the
 * classes.
 */
#include "vexa/packs/XFotoPack.h"

#include "vexa/core/XProperties.h"

namespace vx {

// Built once, on first call, and shared by every caller afterwards.
const TXEnumInfo& FotoPackTypeInfo() {
    static const TXEnumInfo info("TXFotoPackType",
                                 {"fpNone", "fpFolder", "fpList", "fpDFoto", "fpDFotoP", "fpFoto", "fpFotoP",
                                  "fpVexa", "fpVexaP", "fpCustomVexa", "fpCustomVexaP"});
    return info;
}
const TXEnumInfo& FotoPackSponsorInfo() {
    static const TXEnumInfo info(
        "TXFotoPackSponsor", {"fpsDefault", "fpsForceDefault", "fpsFotoPack", "fpsForceFotoPack", "fpsNone"});
    return info;
}
// SetUseAdvText casts the ordinal found here straight to TXFotoPackUseAdv, so these names must
// stay in the enum's order.
const TXEnumInfo& FotoPackUseAdvInfo() {
    static const TXEnumInfo info(
        "TXFotoPackUseAdv",
        {"fpaUnknown", "fpaNone", "fpaDefault", "fpaForceDefault", "fpaFotoPack", "fpaForceFotoPack",
         "fpaClient", "fpaForceClient", "fpaClientXX", "fpaForceClientXX"});
    return info;
}

// Splits at the first '!', so "<data>Pictures/a.wfp!x.jpg" gives Pack "<data>Pictures/a.wfp" and
// Foto "x.jpg". A later '!' stays in Foto, and "!x" gives an empty Pack. Without any '!' the call
// returns false and leaves out untouched.
bool TXFotoName::Parse(const std::string& text, TXFotoName& out) {
    const auto bang = text.find('!');
    if (bang == std::string::npos) return false;
    out.Pack = text.substr(0, bang);
    out.Foto = text.substr(bang + 1);
    return true;
}

// ---- header ----

void TXFotoPackHeader::DescribeProperties(TXPropertyList& p) {
    using H = TXFotoPackHeader;
    TXPropertyBuilder<H> b(p);
    // When the stored data has no value, the type defaults to fpFoto and the publisher fields
    // default to the kDefault constants.
    b.Enum("FotoPackType", &H::FotoPackType, FotoPackTypeInfo(), fpFoto);
    b.String("ID", &H::ID);
    b.String("PublisherID", &H::PublisherID, kDefaultPublisherID);
    b.String("Publisher", &H::Publisher, kDefaultPublisher);
    b.String("Edition", &H::Edition);
    b.String("GroupName", &H::GroupName);
    b.String("Folder", &H::Folder);
    b.Boolean("ForceCopyright", &H::ForceCopyright);
    b.DateTime("PackDate", &H::PackDate);
    b.DateTime("GroupDate", &H::GroupDate);
    b.DateTime("Expires", &H::Expires);
    b.Integer("FotoCount", &H::FotoCount);
    b.Strings("FotoNames", &H::FotoNames);
    // UseAdv is persisted as text through a getter and setter pair, so fpaUnknown is written as an
    // empty string and reads back as fpaUnknown.
    b.String("UseAdv", &H::UseAdvText, &H::SetUseAdvText);
    b.Collection("GroupTitle", &H::GroupTitle);
    b.Collection("Title", &H::Title);
    b.Collection("Description", &H::Description);
    // Only the thumbnail's properties go through this list; its image bytes are bound separately
    // as "ThnData" by the header filer group.
    b.Object("Thn", &H::Thn);
}

void TXFotoPackHeader::SetDefaults() {
    TXLocalizedPersistent::SetDefaults();
    // The base reset runs first, and then the thumbnail and the fields outside the property list
    // are cleared by hand.
    Thn->Clear();
    for (auto* c : {&GroupTitle, &Title, &Description}) c->Language().SetLgID(9);
    RelativeName.clear();
    FileName.clear();
    GroupTitleText.clear();
    TitleText.clear();
    DescriptionText.clear();
    Flags = 0;
}

// The result is a reference, so fpaUnknown needs a static empty string to refer to.
const std::string& TXFotoPackHeader::UseAdvText() const {
    static const std::string none;
    return UseAdv == fpaUnknown ? none : FotoPackUseAdvInfo().Identifier(UseAdv);
}

void TXFotoPackHeader::SetUseAdvText(const std::string& name) {
    // An empty name skips the lookup. An unknown name makes Ordinal return a negative value, so it
    // also ends as fpaUnknown, while "fpaClient" gives ordinal 6 and so fpaClient.
    const int v = name.empty() ? -1 : FotoPackUseAdvInfo().Ordinal(name);
    UseAdv = v < 0 ? fpaUnknown : static_cast<TXFotoPackUseAdv>(v);
}

// Caches the texts for one language in the *Text fields. Sort orders headers by TitleText, and
// DeletablePackOf uses it as the title, so this must run before either.
void TXFotoPackHeader::ResolveTexts(uint32_t lgId) {
    GroupTitleText = GroupTitle.GetText(lgId, true);
    TitleText = Title.GetText(lgId, true);
    DescriptionText = Description.GetText(lgId, true);
}

std::string TXFotoPackHeader::FullFotoName(int i) const {
    // An index outside FotoNames gives an empty name instead of throwing.
    if (i < 0 || i >= static_cast<int>(FotoNames.size())) return {};
    return TXFotoName{RelativeName, FotoNames[static_cast<size_t>(i)]}.Text();
}

// ---- pack-wide and per-photo settings ----

namespace {
// The advertising bytes are not properties: every settings object copies them itself.
template <class T>
void CopyAdvData(TXAdvDataBytes& target, const TXObject* source) {
    // When source is not a T, the cast yields null and target keeps its bytes.
    if (auto* s = dynamic_cast<const T*>(source)) target.Assign(s->AdvData);
}
}  // namespace

void TXFotoDisplay::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXFotoDisplay> b(p);
    b.Object("Colors", &TXFotoDisplay::Colors);
    b.Enum("Sponsor", &TXFotoDisplay::Sponsor, FotoPackSponsorInfo(), fpsDefault);
}
// Copies the advertising bytes first, then the properties; the result comes only from the base
// copy.
bool TXFotoDisplay::AssignFrom(const TXObject* source) {
    CopyAdvData<TXFotoDisplay>(AdvData, source);
    return TXLocalizedPersistent::AssignFrom(source);
}
bool TXFotoInfo::AssignFrom(const TXObject* source) {
    CopyAdvData<TXFotoInfo>(AdvData, source);
    return TXLocalizedPersistent::AssignFrom(source);
}
bool TXFotoVexa::AssignFrom(const TXObject* source) {
    CopyAdvData<TXFotoVexa>(AdvData, source);
    return TXLocalizedPersistent::AssignFrom(source);
}

void TXFotoDisplayObject::DescribeProperties(TXPropertyList& p) {
    using D = TXFotoDisplayObject;
    TXPropertyBuilder<D> b(p);
    b.Object("Colors", &D::Colors);
    b.Boolean("ImageCopyright", &D::ImageCopyright);
    b.Collection("Copyright", &D::Copyright);
    b.Collection("AdditionalLink", &D::AdditionalLink);
    b.Boolean("AdvEmpty", &D::AdvEmpty);
}
// This per-photo object, like the info and Vexa objects, copies through TXPersistent, not
// TXLocalizedPersistent.
bool TXFotoDisplayObject::AssignFrom(const TXObject* source) {
    CopyAdvData<TXFotoDisplayObject>(AdvData, source);
    return TXPersistent::AssignFrom(source);
}

void TXFotoInfoObject::DescribeProperties(TXPropertyList& p) {
    using I = TXFotoInfoObject;
    TXPropertyBuilder<I> b(p);
    b.Collection("ImageName", &I::ImageName);
    b.Collection("Author", &I::Author);
    b.Collection("AuthorWeb", &I::AuthorWeb);
    b.Collection("AuthorWebCaption", &I::AuthorWebCaption);
    b.Collection("Web", &I::Web);
    b.Collection("WebCaption", &I::WebCaption);
    b.Collection("License", &I::License);
    b.Collection("PrintLink", &I::PrintLink);
    b.Collection("CommercialLink", &I::CommercialLink);
    b.Boolean("PrintEmpty", &I::PrintEmpty);
    b.Boolean("CommercialEmpty", &I::CommercialEmpty);
    // Unlike the display and Vexa objects, the info object's AdvEmpty defaults to true.
    b.Boolean("AdvEmpty", &I::AdvEmpty, true);
}
bool TXFotoInfoObject::AssignFrom(const TXObject* source) {
    CopyAdvData<TXFotoInfoObject>(AdvData, source);
    return TXPersistent::AssignFrom(source);
}
// The photo filer group switches this off while it writes the info object, so the license texts go
// out as separate "License" items, and then switches it back on.
void TXFotoInfoObject::SetLicenseInline(bool v) {
    for (int i = 0; i < License.Count(); ++i) License.Item(i)->SetDataInline(v);
}

void TXFotoVexaObject::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXFotoVexaObject> b(p);
    b.Boolean("AdvEmpty", &TXFotoVexaObject::AdvEmpty);
}
bool TXFotoVexaObject::AssignFrom(const TXObject* source) {
    CopyAdvData<TXFotoVexaObject>(AdvData, source);
    return TXPersistent::AssignFrom(source);
}

void TXFotoItemPrjObject::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXFotoItemPrjObject> b(p);
    b.Boolean("UseDefaultImageData", &TXFotoItemPrjObject::UseDefaultImageData);
}

// ---- photo ----

void TXFotoItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXFotoItem> b(p);
    // Prj is written only when this item's StorePrj is set. After each photo is read, the filer
    // group copies StorePrj from the collection.
    b.Object("Prj", &TXFotoItem::Prj).stored = [](const TXObject& o) {
        return static_cast<const TXFotoItem&>(o).StorePrj;
    };
    b.Boolean("UseInfo", &TXFotoItem::UseInfo);
    b.Boolean("UseVexa", &TXFotoItem::UseVexa);
}

TXFotoDisplayObject* TXFotoItem::CreateDisplay() {
    // The display object is always available on request. Info and Vexa return null while their
    // flag is clear, even if an object already exists.
    if (!m_display) m_display = MakeOwned<TXFotoDisplayObject>();
    return m_display.get();
}
TXFotoInfoObject* TXFotoItem::CreateInfo() {
    if (!UseInfo) return nullptr;
    if (!m_info) m_info = MakeOwned<TXFotoInfoObject>();
    return m_info.get();
}
TXFotoVexaObject* TXFotoItem::CreateVexa() {
    if (!UseVexa) return nullptr;
    if (!m_vexa) m_vexa = MakeOwned<TXFotoVexaObject>();
    return m_vexa.get();
}

namespace {
// A null source drops the target part. Otherwise an existing target is reused, or a new one is
// made, and then assigned.
template <class T>
void CopyPart(std::unique_ptr<T>& target, const T* source) {
    if (!source) {
        target.reset();
        return;
    }
    if (!target) target = MakeOwned<T>();
    target->Assign(source);
}
}  // namespace

bool TXFotoItem::AssignFrom(const TXObject* source) {
    // The image part is copied first, and if that fails nothing else is touched. A source that is
    // not a TXFotoItem still returns true after the image copy alone.
    if (!TXThnImageItem::AssignFrom(source)) return false;
    if (auto* f = dynamic_cast<const TXFotoItem*>(source)) {
        Prj->Assign(f->Prj.get());
        UseInfo = f->UseInfo;
        UseVexa = f->UseVexa;
        CopyPart(m_display, f->Display());
        CopyPart(m_info, f->Info());
        CopyPart(m_vexa, f->Vexa());
    }
    return true;
}

// ---- pack ----

void TXFotoPack::Clear() {
    // Reset does not touch the advertising bytes because they are not properties, so each one is
    // cleared explicitly. LoadKinds 0 stops SelectPack from reusing this pack.
    Label().Reset();
    Header.Reset();
    Display.Reset();
    Display.AdvData.Clear();
    Info.Reset();
    Info.AdvData.Clear();
    Vexa.Reset();
    Vexa.AdvData.Clear();
    Fotos.Clear();
    m_foto = MakeOwned<TXFotoItem>();
    LoadKinds = 0;
    AdvMode = 0;
}

// Copies only the header and the three settings objects; the photos and LoadKinds stay as they
// are. OpenPosition uses this to seed a new pack from a type template.
void TXFotoPack::CopyFrom(const TXFotoPack& other) {
    Header.Assign(&other.Header);
    Display.Assign(&other.Display);
    Info.Assign(&other.Info);
    Vexa.Assign(&other.Vexa);
}

// An explicit header value wins, so fpaClient stays fpaClient. Otherwise the sponsor decides:
// fpsForceFotoPack gives fpaForceFotoPack, and fpsNone or any other value gives fpaNone.
TXFotoPackUseAdv TXFotoPack::AdvertisingMode() const {
    if (Header.UseAdv != fpaUnknown) return Header.UseAdv;
    switch (Display.Sponsor) {
        case fpsDefault:
            return fpaDefault;
        case fpsForceDefault:
            return fpaForceDefault;
        case fpsFotoPack:
            return fpaFotoPack;
        case fpsForceFotoPack:
            return fpaForceFotoPack;
        default:
            return fpaNone;
    }
}

bool LoadFotoFromPicture(const std::string& bytes, TXFotoItem& foto, TXBitmap& thumbnail, std::string& why) {
    const std::string cls = DetectGraphicClass(bytes);
    // Icons are rejected along with unrecognised data.
    if (cls.empty() || cls == kIconClass) {
        why = "not a JPEG, PNG or BMP picture";
        return false;
    }
    int w = 0, h = 0;
    TXDecodeNotes notes;
    if (!ImageSize(cls, bytes, w, h)) {
        why = "the picture's header is damaged";
        return false;
    }
    // Every check runs before the photo is changed, so a damaged picture leaves foto as it was and
    // puts the reason in why.
    if (!DecodeThumbnail(cls, bytes, kFotoThnWidth, kFotoThnHeight, thumbnail, notes)) {
        why = notes.Problem.empty() ? "the picture is damaged" : notes.Problem;
        return false;
    }
    // The original bytes are kept unchanged, together with their class and pixel size.
    TXImageObject& data = foto.Data();
    data.Clear();
    data.DataClass = cls;
    data.SetBytes(bytes);
    data.Width = w;
    data.Height = h;
    // The thumbnail is stored as JPEG. If encoding fails here, Data has already been replaced.
    if (!foto.Thn().LoadFromBitmap(thumbnail, kJpegClass, kFotoThnQuality)) {
        why = "cannot encode the thumbnail";
        return false;
    }
    return true;
}

void CalendarColorsFromPalette(const TXPhotoPalette& palette, TXCalendarColors& colors) {
    // Eleven color slots are filled in this order; the weekend band, the weekend text and the
    // accent each fill two adjacent slots.
    colors.Set({palette.Panel, palette.WeekendBand, palette.WeekendBand, palette.HolidayBand, palette.Text,
                palette.WeekendText, palette.WeekendText, palette.Accent, palette.Accent, palette.Shadow,
                palette.Grid});
}

void SetPhotoColors(TXFotoItem& foto, const TXBitmap& picture) {
    // Reuses the photo's display object or creates one, so the colors always have a place to land.
    TXFotoDisplayObject* display = foto.Display() ? foto.Display() : foto.CreateDisplay();
    CalendarColorsFromPalette(PhotoPalette(picture), *display->Colors);
}

void RegisterFotoPackClasses() {
    // The stream filer and design default classes are registered before this file's nine classes.
    RegisterStreamFilerClasses();
    RegisterDesignDefaultClasses();
    TXClassRegistry::RegisterClasses<TXFotoPackHeader, TXFotoDisplay, TXFotoInfo, TXFotoVexa,
                                     TXFotoDisplayObject, TXFotoInfoObject, TXFotoVexaObject,
                                     TXFotoItemPrjObject, TXFotoItem>();
}

}  // namespace vx
