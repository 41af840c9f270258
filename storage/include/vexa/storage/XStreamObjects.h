// Stored objects: named blocks of bytes with a data class, version, size and time stamp; image objects
// that know their picture's size and decode into bitmaps; items, collections and boxes that carry them.
#pragma once

#include <string>

#include "vexa/core/XCollections.h"
#include "vexa/core/XComponent.h"
#include "vexa/media/XBitmap.h"
#include "vexa/storage/XStreams.h"

namespace vx {

class TXStreamObject : public TXLocalizedPersistent, public IXDataStorable {
    VX_CLASS(TXStreamObject, TXLocalizedPersistent)
public:
    static void DescribeProperties(TXPropertyList& p);

    bool Compressed = false;
    std::string DataClass;
    std::string FileName;
    std::string Version;
    int64_t Size = 0;
    TXDateTime TimeStamp = 0;

    const std::string& Bytes() const { return m_data.Bytes(); }
    // Replaces the bytes and refreshes Size.
    void SetBytes(const std::string& bytes);
    // The stream itself, to be filled directly: counts as a change of the bytes.
    TXMemoryStream& DataStream() {
        Touched();
        return m_data;
    }
    // Size from the bytes (after the stream was filled directly).
    void SyncSize() {
        Touched();
        Size = m_data.GetSize();
    }
    // A number that is new (in the whole process) whenever the bytes may have changed, so that what is made
    // from them can be kept until then without comparing them. 0 before the first change.
    uint64_t ContentStamp() const { return m_stamp; }

    void SetDataInline(bool v) override { m_inline = v; }
    bool DataInline() const { return m_inline; }
    bool IsEmpty() const override { return m_data.Bytes().empty(); }

    // Empties the text fields and the bytes, zeroes Size and TimeStamp.
    virtual void Clear();
    // DataClass, bytes, FileName, Version, TimeStamp and Compressed from another stored object.
    virtual void CopyFrom(const TXStreamObject& other);
    // Clears, then copies a stored object; false for anything else.
    virtual bool LoadFromObject(const TXObject* source);
    // Clears, then takes the whole stream under the data class.
    virtual bool LoadFromStream(const std::string& dataClass, TXStream& stream);
    // Clears, then reads a file; DataClass is the lower-case extension with its dot. False (and cleared)
    // on any failure.
    virtual bool LoadFromFile(const std::string& fileName);
    bool AssignFrom(const TXObject* source) override;

protected:
    std::string GetData() const;
    void SetData(const std::string& bytes) { SetBytes(bytes); }
    std::string GetCData() const;
    // Inflates in 64 KiB chunks; a damaged tail silently ends with what was produced.
    void SetCData(const std::string& compressed);

    // After every change of m_data.
    void Touched();

    TXMemoryStream m_data;
    bool m_inline = true;

private:
    uint64_t m_stamp = 0;
};

class TXCustomSizeStreamObject : public TXStreamObject {
    VX_CLASS(TXCustomSizeStreamObject, TXStreamObject)
public:
    static void DescribeProperties(TXPropertyList& p);
    int32_t Width = 0;
    int32_t Height = 0;
    void Clear() override;
};

class TXImageItem;

// The encoded bytes of a picture in the format its DataClass names.
class TXImageObject : public TXCustomSizeStreamObject {
    VX_CLASS(TXImageObject, TXCustomSizeStreamObject)
public:
    // An image object, an image item's data, or a bitmap (encoded as TBitmap).
    bool LoadFromObject(const TXObject* source) override;
    bool LoadFromBitmap(const TXBitmap& bitmap, const std::string& dataClass = kBitmapClass,
                        int quality = 90);
    // Decodes once to learn the size, then stores as the base does.
    bool LoadFromStream(const std::string& dataClass, TXStream& stream) override;
    // DataClass is the picture's graphic class (not the extension).
    bool LoadFromFile(const std::string& fileName) override;
    bool HasTransparency() const { return DataClass == kIconClass || DataClass == kPngClass; }
    bool IsIcon() const { return DataClass == kIconClass; }
};

// Image object → decoded picture; a decoding failure leaves the picture empty.
class TXImageObjectToPictureConverter {
public:
    static bool Convert(const TXImageObject& image, TXBitmap& picture, int scaleDenom = 1);
};

// Image object → bitmap of the object's Width × Height with the picture at (0, 0); 0 × 0 on a failure.
class TXImageObjectToBitmapConverter {
public:
    static bool Convert(const TXImageObject& image, TXBitmap& bitmap);
};

// A collection item that owns one stored object (created by CreateData).
class TXCustomStreamItem : public TXLocalizedCollectionItem, public IXDataStorable {
    VX_CLASS(TXCustomStreamItem, TXLocalizedCollectionItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    void Initialize() override;
    void SetDataInline(bool v) override;
    TXStreamObject* DataObject() const { return m_dataObject.get(); }
    bool IsEmpty() const override {
        return props::AllAtDefaults(*this) && (!m_dataObject || m_dataObject->IsEmpty());
    }

protected:
    virtual TXStreamObject* CreateData() { return New<TXStreamObject>(); }
    std::unique_ptr<TXStreamObject> m_dataObject;
};

class TXStreamItem : public TXCustomStreamItem {
    VX_CLASS(TXStreamItem, TXCustomStreamItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    TXStreamObject& Data() const { return *m_dataObject; }
};

class TXImageItem : public TXCustomStreamItem {
    VX_CLASS(TXImageItem, TXCustomStreamItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    TXImageObject& Data() const { return static_cast<TXImageObject&>(*m_dataObject); }

protected:
    TXStreamObject* CreateData() override { return New<TXImageObject>(); }
};

class TXThnImageItem : public TXImageItem {
    VX_CLASS(TXThnImageItem, TXImageItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    void SetDataInline(bool v) override;
    TXImageObject& Thn() const { return *m_thn; }

private:
    std::unique_ptr<TXImageObject> m_thn = MakeOwned<TXImageObject>();
};

class TXStreamCollection : public typed::TXLocalizedCollection<TXCustomStreamItem> {
    VX_CLASS(TXStreamCollection, TXCustomCollection)
public:
    explicit TXStreamCollection(const TXClassInfo& itemClass = TXStreamItem::StaticClass())
        : typed::TXLocalizedCollection<TXCustomStreamItem>(itemClass) {}
};

class TXImageCollection : public TXStreamCollection {
    VX_CLASS(TXImageCollection, TXStreamCollection)
public:
    TXImageCollection() : TXStreamCollection(TXImageItem::StaticClass()) {}
    TXImageItem* Image(int i) const { return static_cast<TXImageItem*>(Item(i)); }
};

class TXThnImageCollection : public TXStreamCollection {
    VX_CLASS(TXThnImageCollection, TXStreamCollection)
public:
    TXThnImageCollection() : TXStreamCollection(TXThnImageItem::StaticClass()) {}
    TXThnImageItem* Image(int i) const { return static_cast<TXThnImageItem*>(Item(i)); }
};

// A named image with sub-images.
class TXImageGroupItem : public TXImageItem {
    VX_CLASS(TXImageGroupItem, TXImageItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    TXImageCollection Images;
};

class TXImageGroupCollection : public TXStreamCollection {
    VX_CLASS(TXImageGroupCollection, TXStreamCollection)
public:
    TXImageGroupCollection() : TXStreamCollection(TXImageGroupItem::StaticClass()) {}
};

// A template: its text as TemplateData (".txt"), localised caption and description; Data is the preview.
class TXTemplateItem : public TXImageItem {
    VX_CLASS(TXTemplateItem, TXImageItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    void Initialize() override;
    TXStreamObject& TemplateData() const { return *m_template; }
    TXStringCollection Caption;
    TXStringCollection Description;

private:
    std::unique_ptr<TXStreamObject> m_template = MakeOwned<TXStreamObject>();
};

class TXTemplateCollection : public TXStreamCollection {
    VX_CLASS(TXTemplateCollection, TXStreamCollection)
public:
    TXTemplateCollection() : TXStreamCollection(TXTemplateItem::StaticClass()) {}
};

class TXImageGroupObject : public TXLocalizedPersistent {
    VX_CLASS(TXImageGroupObject, TXLocalizedPersistent)
public:
    static void DescribeProperties(TXPropertyList& p);
    TXImageGroupCollection Groups;
};

// Components that carry stored objects; copying one box to another replaces its contents.
class TXStreamBox : public TXComponent {
    VX_CLASS(TXStreamBox, TXComponent)
public:
    using TXComponent::TXComponent;
    static void DescribeProperties(TXPropertyList& p);
    bool AssignFrom(const TXObject* source) override;
    TXStreamObject& Data() const { return *m_data; }

private:
    std::unique_ptr<TXStreamObject> m_data = MakeOwned<TXStreamObject>();
};

class TXImagesBox : public TXComponent {
    VX_CLASS(TXImagesBox, TXComponent)
public:
    using TXComponent::TXComponent;
    static void DescribeProperties(TXPropertyList& p);
    bool AssignFrom(const TXObject* source) override;
    TXImageCollection Images;
};

class TXImagesGroupBox : public TXComponent {
    VX_CLASS(TXImagesGroupBox, TXComponent)
public:
    using TXComponent::TXComponent;
    static void DescribeProperties(TXPropertyList& p);
    bool AssignFrom(const TXObject* source) override;
    TXImageGroupObject& Images() const { return *m_images; }

private:
    std::unique_ptr<TXImageGroupObject> m_images = MakeOwned<TXImageGroupObject>();
};

class TXTemplatesBox : public TXComponent {
    VX_CLASS(TXTemplatesBox, TXComponent)
public:
    using TXComponent::TXComponent;
    static void DescribeProperties(TXPropertyList& p);
    bool AssignFrom(const TXObject* source) override;
    TXTemplateCollection Items;
};

void RegisterStreamObjectClasses();

}  // namespace vx
