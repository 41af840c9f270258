// Photo pack files (".wfp", ".wfl", ".wft"): a labelled stream-filer container of identity 6000 / 6000 / 0 /
// 0 / 0 "FotoPack" with the groups "XXL", "Header", "Display", "Info", "Vexa" and "Images", of which a load
// kind picks a part: 0 everything, 1 the header, 2 the header and the thumbnails, 3 to 5 the header and
// pack-wide settings, 6 the header and each photo's info object (authors, rights texts) without any
// picture, 8 as 6 with each photo's display object (its calendar colours), 10 as 0 without photo info.
#pragma once

#include "vexa/packs/XFotoPack.h"
#include "vexa/storage/XStreamFiler.h"

namespace vx {

// The load kind of the photo credits: the header and the photos with their info objects only.
inline constexpr int kFotoPackInfoKind = 6;
// The load kind of a photo to be shown: the header and the pack-wide settings, and (LoadFoto) the one photo
// with all its objects; no other photo of the pack is read.
inline constexpr int kFotoPackShowKind = 5;
// The load kind of a pack's listing: the header and the photos with their display objects (their calendar
// colours) and info objects, without any picture.
inline constexpr int kFotoPackListingKind = 8;

// The pack-wide groups: the main object and its "AdvData" (item 2, the advertising container kept raw).
class TXFotoPackHeaderFilerGroup : public TXRStreamFilerGroup {
    VX_CLASS(TXFotoPackHeaderFilerGroup, TXRStreamFilerGroup)
public:
    TXFotoPackHeaderFilerGroup() { ElementVersion = 1000; }
    void RegisterData(TXObject* owner, bool isMain, TXDataIndexCollection& index) override;
    void BindData(TXObject* owner, bool isMain, TXDataIndexCollection& index) override;
};

class TXFotoAdvFilerGroup : public TXRStreamFilerGroup {
    VX_CLASS(TXFotoAdvFilerGroup, TXRStreamFilerGroup)
public:
    TXFotoAdvFilerGroup() { ElementVersion = 1000; }
    void RegisterData(TXObject* owner, bool isMain, TXDataIndexCollection& index) override;
    void BindData(TXObject* owner, bool isMain, TXDataIndexCollection& index) override;
    bool WriteOtherData(TXQStream& q, TXDataIndexItem& entry) override;

private:
    static TXAdvDataBytes* AdvDataOf(TXObject* owner);
    TXAdvDataBytes* m_writing = nullptr;
};
class TXFotoDisplayFilerGroup : public TXFotoAdvFilerGroup {
    VX_CLASS(TXFotoDisplayFilerGroup, TXFotoAdvFilerGroup)
};
class TXFotoInfoFilerGroup : public TXFotoAdvFilerGroup {
    VX_CLASS(TXFotoInfoFilerGroup, TXFotoAdvFilerGroup)
};
class TXFotoVexaFilerGroup : public TXFotoAdvFilerGroup {
    VX_CLASS(TXFotoVexaFilerGroup, TXFotoAdvFilerGroup)
};

// "Images": one element per photo; items 3 "Data", 4 "ThnData", 5–7 the display, info and Vexa objects
// (empty streams when absent), then their advertising data and the info object's "License" texts.
class TXFotoFilerGroup : public TXRThnImageFilerGroup {
    VX_CLASS(TXFotoFilerGroup, TXRThnImageFilerGroup)
public:
    int Kind = 0;
    void RegisterData(TXObject* owner, bool isMain, TXDataIndexCollection& index) override;
    bool WriteOtherData(TXQStream& q, TXDataIndexItem& entry) override;
    bool AfterReadElement(TXObject* element) override;

protected:
    bool ReadIndexedData(TXQStream& q, const TXRHeaderObject& header, int indexItem, TXObject* owner,
                         bool isMain) override;

private:
    TXFotoItem* m_writing = nullptr;
    TXMemoryStream m_empty;
};

class TXCustomFotoPackFiler : public TXRLStreamFiler {
    VX_CLASS(TXCustomFotoPackFiler, TXRLStreamFiler)
public:
    TXCustomFotoPackFiler() { Identity = TXQIdentity{6000, 6000, 0, 0, 0, "FotoPack"}; }
};

// Prepared with (TXFotoPack, kind); any other object or kind adds no groups. Loading clears the pack first
// and leaves the kind in its LoadKinds.
class TXFotoPackFiler : public TXCustomFotoPackFiler {
    VX_CLASS(TXFotoPackFiler, TXCustomFotoPackFiler)
public:
    void Prepare(TXObject* obj, int kind) override;
    bool LoadFromStream(TXStream& stream) override;
    uint32_t KindSet = 0;  // bit k = kind k requested
};

// Loads the one photo at TXtmpFotoCollection::FotoIndex into that (emptied) collection, with its image,
// thumbnail, display object, and info and Vexa objects when the photo has them; fails when it cannot.
class TXFotoPackImageFiler : public TXCustomFotoPackFiler {
    VX_CLASS(TXFotoPackImageFiler, TXCustomFotoPackFiler)
public:
    void Prepare(TXObject* obj, int kind) override;
    bool LoadFromStream(TXStream& stream) override;

protected:
    virtual int PhotoKind() const { return 0; }
    TXtmpFotoCollection* m_target = nullptr;
};

// As the image filer, without info and Vexa objects.
class TXFotoPackDisplayImageFiler : public TXFotoPackImageFiler {
    VX_CLASS(TXFotoPackDisplayImageFiler, TXFotoPackImageFiler)
protected:
    int PhotoKind() const override { return 3; }
};

}  // namespace vx
