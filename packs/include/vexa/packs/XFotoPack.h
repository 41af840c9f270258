// The photo pack in memory: a header (what the pack is, its titles, thumbnail and photo names), pack-wide
// display, info and Vexa settings, and the photos with their optional per-photo settings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vexa/core/XCollections.h"
#include "vexa/core/XTime.h"
#include "vexa/media/XPhotoColors.h"
#include "vexa/settings/XDesignDefaults.h"
#include "vexa/storage/XStreamFiler.h"
#include "vexa/storage/XStreamObjects.h"

namespace vx {

enum TXFotoPackType : uint8_t {
    fpNone,
    fpFolder,
    fpList,
    fpDFoto,
    fpDFotoP,
    fpFoto,
    fpFotoP,
    fpVexa,
    fpVexaP,
    fpCustomVexa,
    fpCustomVexaP
};
using TXFotoPackTypes = uint32_t;  // bit n = TXFotoPackType n
constexpr TXFotoPackTypes FotoPackTypeBit(TXFotoPackType t) {
    return 1u << t;
}

enum TXFotoPackSponsor : uint8_t { fpsDefault, fpsForceDefault, fpsFotoPack, fpsForceFotoPack, fpsNone };

enum TXFotoPackUseAdv : uint8_t {
    fpaUnknown,
    fpaNone,
    fpaDefault,
    fpaForceDefault,
    fpaFotoPack,
    fpaForceFotoPack,
    fpaClient,
    fpaForceClient,
    fpaClientXX,
    fpaForceClientXX
};

const TXEnumInfo& FotoPackTypeInfo();
const TXEnumInfo& FotoPackSponsorInfo();
const TXEnumInfo& FotoPackUseAdvInfo();

// The publisher a cleared header names.
inline constexpr const char* kDefaultPublisher = "Vexa";
inline constexpr const char* kDefaultPublisherID = "VX";

// "pack!photo": the pack's relative name (with its folder macro) and the photo's name.
struct TXFotoName {
    std::string Pack;
    std::string Foto;
    std::string Text() const { return Pack + "!" + Foto; }
    // Splits at the first "!"; false when there is none.
    static bool Parse(const std::string& text, TXFotoName& out);
};

// Advertising data carried through a pack unchanged: a nested container kept as its bytes.
class TXAdvDataBytes {
public:
    TXMemoryStream& Stream() { return m_bytes; }
    const std::string& Bytes() const { return m_bytes.Bytes(); }
    bool Empty() const { return m_bytes.Bytes().empty(); }
    void Clear() { m_bytes.Clear(); }
    void Assign(const TXAdvDataBytes& other) { m_bytes = TXMemoryStream(other.m_bytes.Bytes()); }

private:
    TXMemoryStream m_bytes;
};

class TXFotoPackHeader : public TXLocalizedPersistent {
    VX_CLASS(TXFotoPackHeader, TXLocalizedPersistent)
public:
    static void DescribeProperties(TXPropertyList& p);
    void SetDefaults() override;

    TXFotoPackType FotoPackType = fpFoto;
    std::string ID;
    std::string PublisherID = kDefaultPublisherID;
    std::string Publisher = kDefaultPublisher;
    std::string Edition;
    std::string GroupName;
    std::string Folder;
    bool ForceCopyright = false;
    TXDateTime PackDate = 0;
    TXDateTime GroupDate = 0;
    TXDateTime Expires = 0;
    int32_t FotoCount = 0;
    TXStrings FotoNames;
    TXFotoPackUseAdv UseAdv = fpaUnknown;
    TXColorStringCollection GroupTitle;
    TXColorStringCollection Title;
    TXColorStringCollection Description;
    std::unique_ptr<TXImageObject> Thn = MakeOwned<TXImageObject>();

    const std::string& UseAdvText() const;
    void SetUseAdvText(const std::string& name);

    // Run-time.
    std::string RelativeName;  // with the search folder's macro
    std::string FileName;
    std::string GroupTitleText, TitleText, DescriptionText;
    uint8_t Flags = 0;

    void ResolveTexts(uint32_t lgId);
    int PriorFoto(int i) const { return i > 0 && i < FotoCount ? i - 1 : -1; }
    int NextFoto(int i) const { return i >= 0 && i + 1 < FotoCount ? i + 1 : -1; }
    std::string FullFotoName(int i) const;
};

class TXFotoDisplay : public TXLocalizedPersistent {
    VX_CLASS(TXFotoDisplay, TXLocalizedPersistent)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool AssignFrom(const TXObject* source) override;
    std::unique_ptr<TXCalendarColors> Colors = MakeOwned<TXCalendarColors>();
    TXFotoPackSponsor Sponsor = fpsDefault;
    TXAdvDataBytes AdvData;
};

class TXFotoInfo : public TXLocalizedPersistent {
    VX_CLASS(TXFotoInfo, TXLocalizedPersistent)
public:
    bool AssignFrom(const TXObject* source) override;
    TXAdvDataBytes AdvData;
};

class TXFotoVexa : public TXLocalizedPersistent {
    VX_CLASS(TXFotoVexa, TXLocalizedPersistent)
public:
    bool AssignFrom(const TXObject* source) override;
    TXAdvDataBytes AdvData;
};

class TXFotoDisplayObject : public TXPersistent {
    VX_CLASS(TXFotoDisplayObject, TXPersistent)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool AssignFrom(const TXObject* source) override;
    std::unique_ptr<TXCalendarColors> Colors = MakeOwned<TXCalendarColors>();
    bool ImageCopyright = false;
    TXColorStringCollection Copyright;
    TXStringCollection AdditionalLink;
    bool AdvEmpty = false;
    TXAdvDataBytes AdvData;
};

// A photo's rights text in one language; stored as a separate text item in a pack.
using TXLicenseCollection = TXStringCollectionT<TXStorableColorStringItem>;

class TXFotoInfoObject : public TXPersistent {
    VX_CLASS(TXFotoInfoObject, TXPersistent)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool AssignFrom(const TXObject* source) override;
    TXColorStringCollection ImageName, Author, AuthorWeb, AuthorWebCaption, Web, WebCaption;
    TXLicenseCollection License{TXStorableColorStringItem::StaticClass()};
    TXStringCollection PrintLink, CommercialLink;
    bool PrintEmpty = false;
    bool CommercialEmpty = false;
    bool AdvEmpty = true;
    TXAdvDataBytes AdvData;
    // Whether the rights texts are written inside the object's XML.
    void SetLicenseInline(bool v);
};

class TXFotoVexaObject : public TXPersistent {
    VX_CLASS(TXFotoVexaObject, TXPersistent)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool AssignFrom(const TXObject* source) override;
    bool AdvEmpty = false;
    TXAdvDataBytes AdvData;
};

class TXFotoItemPrjObject : public TXPersistent {
    VX_CLASS(TXFotoItemPrjObject, TXPersistent)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool UseDefaultImageData = false;
};

class TXFotoItem : public TXThnImageItem {
    VX_CLASS(TXFotoItem, TXThnImageItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    bool AssignFrom(const TXObject* source) override;

    std::unique_ptr<TXFotoItemPrjObject> Prj = MakeOwned<TXFotoItemPrjObject>();
    bool UseInfo = false;
    bool UseVexa = false;
    bool StorePrj = false;  // copied from the owning collection

    TXFotoDisplayObject* Display() const { return m_display.get(); }
    TXFotoInfoObject* Info() const { return m_info.get(); }
    TXFotoVexaObject* Vexa() const { return m_vexa.get(); }
    TXFotoDisplayObject* CreateDisplay();
    TXFotoInfoObject* CreateInfo();  // null unless UseInfo
    TXFotoVexaObject* CreateVexa();  // null unless UseVexa
    void DropDisplay() { m_display.reset(); }
    void DropInfo() { m_info.reset(); }
    void DropVexa() { m_vexa.reset(); }

private:
    std::unique_ptr<TXFotoDisplayObject> m_display;
    std::unique_ptr<TXFotoInfoObject> m_info;
    std::unique_ptr<TXFotoVexaObject> m_vexa;
};

class TXFotoCollection : public TXStreamCollection {
    VX_CLASS(TXFotoCollection, TXStreamCollection)
public:
    TXFotoCollection() : TXStreamCollection(TXFotoItem::StaticClass()) {}
    TXFotoItem* Foto(int i) const { return static_cast<TXFotoItem*>(Item(i)); }
    TXFotoItem* AddFoto() { return static_cast<TXFotoItem*>(Add()); }
    bool StorePrj = false;
};

// The collection single photos are loaded into; remembers which photo to load.
class TXtmpFotoCollection : public TXFotoCollection {
    VX_CLASS(TXtmpFotoCollection, TXFotoCollection)
public:
    int FotoIndex = -1;
};

class TXFotoPack : public TXLC {
    VX_CLASS(TXFotoPack, TXLC)
public:
    using TXLC::TXLC;
    TXFotoPackHeader Header;
    TXFotoDisplay Display;
    TXFotoInfo Info;
    TXFotoVexa Vexa;
    TXFotoCollection Fotos;
    TXFotoItem& Foto() const { return *m_foto; }
    uint32_t LoadKinds = 0;  // bit k = load kind k was requested
    uint8_t AdvMode = 0;

    void Clear();
    // The header and the pack-wide settings of another pack (a template); not its photos.
    void CopyFrom(const TXFotoPack& other);
    // The header's UseAdv when set, else derived from the display's Sponsor.
    TXFotoPackUseAdv AdvertisingMode() const;

private:
    std::unique_ptr<TXFotoItem> m_foto = MakeOwned<TXFotoItem>();
};

// The largest thumbnails the photo browser shows; pack thumbnails are made to fit them.
inline constexpr int kFotoThnWidth = 192, kFotoThnHeight = 128;
inline constexpr int kFotoThnQuality = 85;

// Fills a photo from a picture's encoded bytes: the bytes kept as they are (JPEG, PNG or BMP), the size from
// the header (for a JPEG the size its Exif orientation shows it at), and a JPEG thumbnail made by area
// averaging (returned decoded in Thumbnail too). False with the reason in Why, in words for a message, for
// other, damaged or truncated data.
bool LoadFotoFromPicture(const std::string& bytes, TXFotoItem& foto, TXBitmap& thumbnail, std::string& why);

// The eleven calendar colours of a photo's palette: the panel as the background, the weekend band behind
// weekends and the header rows (the caption row included), the text on weekdays, its calmer tone on
// weekends, the accent for holidays and today.
void CalendarColorsFromPalette(const TXPhotoPalette& palette, TXCalendarColors& colors);
// Gives the photo calendar colours of its own, computed from Picture (its thumbnail will do): the photo's
// display object is made when missing and its colours set.
void SetPhotoColors(TXFotoItem& foto, const TXBitmap& picture);

void RegisterFotoPackClasses();

}  // namespace vx
