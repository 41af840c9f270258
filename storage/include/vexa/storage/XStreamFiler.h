// Stream filers: each filer group becomes a container group; its main object is header 0 (item 0 its XML,
// item 1 its data index, then the indexed data), every element one further header (item 0 its item text,
// item 1 its XML, item 2 its data index, then the indexed data).
#pragma once

#include "vexa/storage/XFiler.h"
#include "vexa/storage/XQStream.h"
#include "vexa/storage/XStreamObjects.h"

namespace vx {

// Item ids of the stream filer (negative ids are stored compressed).
enum TXStreamItemId : int32_t {
    siText = -1,
    siStream = -2,
    siObject = -3,
    siCollectionItem = -4,
    siComponent = -5,
    siDataIndex = -6,
};

class TXRStreamFilerGroup : public TXFilerGroup {
    VX_CLASS(TXRStreamFilerGroup, TXFilerGroup)
public:
    TXRStreamFilerGroup() { WriteOptions = FilerOptions({1, 2, 4}); }
    int32_t MainVersion = 3;
    int32_t ElementVersion = 4;
    int MainBaseCount = 2;
    int ElementBaseCount = 3;
    TXDataIndex Index;
    int OnlyHeader = -1;  // when set, the one element header read

    // Adds the named data of the main object or of an element to the index, with their targets; here the
    // stored data of the part that StoredDataOf names, as "Data".
    virtual void RegisterData(TXObject* owner, bool isMain, TXDataIndexCollection& index);
    // Binds the entries of a read index that this group knows.
    virtual void BindData(TXObject* owner, bool isMain, TXDataIndexCollection& index);
    // Writes an entry whose target is of no known kind; an empty item here.
    virtual bool WriteOtherData(TXQStream& q, TXDataIndexItem& entry);

    // Progress, when a node is given: one step for the main object and one per element; an object and its
    // data take half a step each when reading, the data 30 % (main) or 20 % (element) when writing.
    bool WriteTo(TXQStream& q, TXProgress* progress = nullptr);
    bool ReadFrom(TXQStream& q, TXProgress* progress = nullptr);

protected:
    // Which part's stored object (a TXStreamObject or a TXCustomStreamItem) is indexed as "Data".
    enum class TXStoredData { None, Main, Elements } StoredDataOf = TXStoredData::None;
    // Adds (or finds) "Name" and binds it to a stream.
    static void BindStream(TXDataIndexCollection& index, const std::string& name, TXStream& stream, bool add);
    void IndexStoredData(TXObject* owner, bool isMain, TXDataIndexCollection& index, bool add);
    // Reads the data index at item indexItem of a header into Index; true (and an empty index) when there is
    // none.
    bool ReadIndex(TXQStream& q, const TXRHeaderObject& header, int indexItem);
    // Reads the index and the data bound by BindData.
    virtual bool ReadIndexedData(TXQStream& q, const TXRHeaderObject& header, int indexItem, TXObject* owner,
                                 bool isMain);

private:
    bool WriteHeader(TXQStream& q, int32_t groupId, TXObject* obj, bool isMain, TXProgress* step);
    bool ReadElement(TXQStream& q, TXRGroupObject& g, int h, TXProgress* step);
};

class TXRStreamFiler : public TXFiler {
    VX_CLASS(TXRStreamFiler, TXFiler)
public:
    TXQIdentity Identity;
    int64_t BaseOffset = 0;

    bool LoadFromStream(TXStream& stream) override;
    bool SaveToStream(TXStream& stream) override;
    // Appends every group's headers to an existing file (to the groups of the same names).
    bool SaveIntoFile(const std::string& fileName) override;
    // Appends every group as new container groups, without walking the file.
    bool AppendToFile(const std::string& fileName);

    template <class G = TXRStreamFilerGroup>
    G* AddGroup(TXObject* main, const std::string& name, TXPlatformCollection* collection = nullptr,
                TXObjectList* list = nullptr) {
        return Groups.Add<G>(this, main, name, collection, list);
    }

private:
    // Every group, one progress step each (80 % of the whole when loading, after the open's 20 %).
    bool WriteGroups(TXQStream& q);
};

// The filerable counterpart of TXLocalizedPersistent: a stored position and an item text.
class TXFilerablePersistent : public TXLocalizedPersistent {
    VX_CLASS(TXFilerablePersistent, TXLocalizedPersistent)
public:
    int32_t Idx = -1;
    std::string ItemText;
};

// A label record: a name/value list that tells a file's class and identity.
class TXL : public TXFilerablePersistent {
    VX_CLASS(TXL, TXFilerablePersistent)
public:
    static void DescribeProperties(TXPropertyList& p);
    TXNameValueCollection Info;
};

// A component that owns one label record for its whole life.
class TXLC : public TXComponent {
    VX_CLASS(TXLC, TXComponent)
public:
    using TXComponent::TXComponent;
    TXL& Label() const { return *m_label; }

private:
    std::unique_ptr<TXL> m_label = MakeOwned<TXL>();
};

class TXRLStreamFilerGroup : public TXRStreamFilerGroup {
    VX_CLASS(TXRLStreamFilerGroup, TXRStreamFilerGroup)
public:
    TXRLStreamFilerGroup() {
        Name = "XXL";
        ElementVersion = 200;
    }
};

// The stream filer of objects that carry a label: "XXL" is the first group of every file it writes.
class TXRLStreamFiler : public TXRStreamFiler {
    VX_CLASS(TXRLStreamFiler, TXRStreamFiler)
public:
    void Prepare(TXObject* obj, int kind) override;
    TXL* Label() const { return m_label; }

protected:
    TXL* m_label = nullptr;
};

// Each element (a TXStreamItem): "Data" = its stored data.
class TXRStreamItemsFilerGroup : public TXRStreamFilerGroup {
    VX_CLASS(TXRStreamItemsFilerGroup, TXRStreamFilerGroup)
public:
    TXRStreamItemsFilerGroup() {
        Name = "Streams";
        ElementVersion = 2;
        StoredDataOf = TXStoredData::Elements;
    }
};

// The main object (a TXStreamObject): "Data" = its stored data.
class TXRStreamObjectFilerGroup : public TXRStreamFilerGroup {
    VX_CLASS(TXRStreamObjectFilerGroup, TXRStreamFilerGroup)
public:
    TXRStreamObjectFilerGroup() {
        Name = "Data";
        ElementVersion = 3;
        StoredDataOf = TXStoredData::Main;
    }
};

// Each element (a TXImageItem): "Data" = its image data.
class TXRImageFilerGroup : public TXRStreamFilerGroup {
    VX_CLASS(TXRImageFilerGroup, TXRStreamFilerGroup)
public:
    TXRImageFilerGroup() {
        Name = "Images";
        ElementVersion = 1000;
        StoredDataOf = TXStoredData::Elements;
    }
};

// As the image group, plus "ThnData" = the thumbnail of a TXThnImageItem.
class TXRThnImageFilerGroup : public TXRImageFilerGroup {
    VX_CLASS(TXRThnImageFilerGroup, TXRImageFilerGroup)
public:
    void RegisterData(TXObject* owner, bool isMain, TXDataIndexCollection& index) override;
    void BindData(TXObject* owner, bool isMain, TXDataIndexCollection& index) override;
};

// The main object (a TXImageItem): "Data" = its image data.
class TXRImageItemFilerGroup : public TXRStreamFilerGroup {
    VX_CLASS(TXRImageItemFilerGroup, TXRStreamFilerGroup)
public:
    TXRImageItemFilerGroup() {
        Name = "Data";
        ElementVersion = 3;
        StoredDataOf = TXStoredData::Main;
    }
};

// Saves and loads one TXStreamObject (identity 3000 / 0 / 0 / 0 / 0, "Data").
class TXRStreamObjectFiler : public TXRStreamFiler {
    VX_CLASS(TXRStreamObjectFiler, TXRStreamFiler)
public:
    TXRStreamObjectFiler() { Identity = TXQIdentity{3000, 0, 0, 0, 0, "Data"}; }
    void Prepare(TXObject* obj, int kind) override;
};

void RegisterStreamFilerClasses();

}  // namespace vx
