/*
 * Implements stored-data objects: a TXStreamObject keeps its bytes in an internal stream, together
 * with their class, file name, version, size and time stamp. It also describes which of these its
 * serialisation writes. SetBytes and Clear, which change the bytes, also give the object a new
 * stamp. Image objects add a width and height, found when bytes are loaded. Items wrap a data
 * object created at Initialize, and boxes hold one object or a collection and copy only from boxes
 * of their own type.
 */
#include "vexa/storage/XStreamObjects.h"

#include <atomic>
#include <filesystem>

#include "vexa/core/XStrings.h"
#include "vexa/core/XSystem.h"
#include "vexa/storage/XFiler.h"

namespace vx {

// ---- stored object ----

void TXStreamObject::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXStreamObject> b(p);
    b.Boolean("Compressed", &TXStreamObject::Compressed);
    b.String("DataClass", &TXStreamObject::DataClass);
    auto& stream = b.Binary("DataStream", &TXStreamObject::GetData, &TXStreamObject::SetData);
    // DataStream is written only while the data are inline.
    stream.forms = 1;
    stream.stored = [](const TXObject& o) { return static_cast<const TXStreamObject&>(o).DataInline(); };
    b.String("FileName", &TXStreamObject::FileName);
    b.String("Version", &TXStreamObject::Version);
    b.Integer("Size", &TXStreamObject::Size);
    b.DateTime("TimeStamp", &TXStreamObject::TimeStamp);
    // The component streaming of forms carries the bytes as "Data", or compressed as "CData".
    auto& data = b.Binary("Data", &TXStreamObject::GetData, &TXStreamObject::SetData);
    data.alias = true;
    data.forms = 2;
    // Data and CData are aliases of the same bytes. At most one of them is written, chosen by
    // Compressed, and neither is written when the object is empty or not inline.
    data.stored = [](const TXObject& o) {
        auto& s = static_cast<const TXStreamObject&>(o);
        return s.DataInline() && !s.IsEmpty() && !s.Compressed;
    };
    auto& cdata = b.Binary("CData", &TXStreamObject::GetCData, &TXStreamObject::SetCData);
    cdata.alias = true;
    cdata.forms = 2;
    cdata.stored = [](const TXObject& o) {
        auto& s = static_cast<const TXStreamObject&>(o);
        return s.DataInline() && !s.IsEmpty() && s.Compressed;
    };
}

void TXStreamObject::Touched() {
    // One counter is shared by all objects in the process, so each call gives a stamp larger than
    // any earlier one, starting from 1.
    static std::atomic<uint64_t> stamps{0};
    m_stamp = ++stamps;
}

void TXStreamObject::SetBytes(const std::string& bytes) {
    Touched();
    m_data.Bytes() = bytes;
    // Rewinds the data stream and keeps Size equal to the byte count.
    m_data.SetPosition(0);
    Size = static_cast<int64_t>(bytes.size());
}

std::string TXStreamObject::GetData() const {
    return m_data.Bytes();
}

std::string TXStreamObject::GetCData() const {
    // Compresses anew on each call, at the default level.
    return ZCompress(m_data.Bytes(), clDefaultLevel);
}

void TXStreamObject::SetCData(const std::string& compressed) {
    std::string out;
    ZDecompress(compressed, out);  // what a damaged tail leaves is kept
    SetBytes(out);
}

void TXStreamObject::Clear() {
    // Compressed keeps its value; everything else returns to empty.
    SetName("");
    DataClass.clear();
    FileName.clear();
    Version.clear();
    Touched();
    m_data.Clear();
    Size = 0;
    TimeStamp = 0;
}

void TXStreamObject::CopyFrom(const TXStreamObject& other) {
    DataClass = other.DataClass;
    // Size follows from the copied bytes, not from other.Size, and the name is not copied.
    SetBytes(other.Bytes());
    FileName = other.FileName;
    Version = other.Version;
    TimeStamp = other.TimeStamp;
    Compressed = other.Compressed;
}

bool TXStreamObject::AssignFrom(const TXObject* source) {
    // The base copies the properties; the bytes are then set again only when they still differ,
    // compared in full.
    bool ok = TXLocalizedPersistent::AssignFrom(source);
    // The bytes normally come with the properties (a photo's megabytes are not copied a second time).
    if (auto* s = dynamic_cast<const TXStreamObject*>(source); s && Bytes() != s->Bytes())
        SetBytes(s->Bytes());
    return ok;
}

bool TXStreamObject::LoadFromObject(const TXObject* source) {
    // Cleared first, so a source of another type leaves this object empty and returns false.
    Clear();
    auto* s = dynamic_cast<const TXStreamObject*>(source);
    if (!s) return false;
    CopyFrom(*s);
    return true;
}

bool TXStreamObject::LoadFromStream(const std::string& dataClass, TXStream& stream) {
    Clear();
    DataClass = dataClass;
    // The source stream is read from its start, whatever its position was.
    stream.SetPosition(0);
    std::string bytes;
    if (!stream.ReadAll(bytes)) {
        // A failed read leaves the object cleared, without the class just set.
        Clear();
        return false;
    }
    SetBytes(bytes);
    return true;
}

bool TXStreamObject::LoadFromFile(const std::string& fileName) {
    Clear();
    std::string bytes;
    if (!ReadFileBytes(fileName, bytes)) {
        Clear();
        return false;
    }
    std::u8string ext = PathFromUtf8(fileName).extension().u8string();
    // DataClass is the lower-case extension with its dot, so Photo.JPG gives .jpg.
    DataClass = LowerAscii(std::string(ext.begin(), ext.end()));
    FileName = fileName;
    SetBytes(bytes);
    return true;
}

void TXCustomSizeStreamObject::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXCustomSizeStreamObject> b(p);
    b.Integer("Width", &TXCustomSizeStreamObject::Width);
    b.Integer("Height", &TXCustomSizeStreamObject::Height);
}

void TXCustomSizeStreamObject::Clear() {
    TXStreamObject::Clear();
    Width = Height = 0;
}

// ---- image object ----

bool TXImageObject::LoadFromObject(const TXObject* source) {
    // An image item stands for its data object.
    if (auto* item = dynamic_cast<const TXImageItem*>(source)) source = &item->Data();
    if (auto* image = dynamic_cast<const TXImageObject*>(source)) {
        Clear();
        CopyFrom(*image);
        Width = image->Width;
        Height = image->Height;
        return true;
    }
    // Any other source loads as a plain stream object.
    return TXStreamObject::LoadFromObject(source);
}

bool TXImageObject::LoadFromBitmap(const TXBitmap& bitmap, const std::string& dataClass, int quality) {
    Clear();
    std::string bytes;
    // On an encoding failure the object stays cleared.
    if (!EncodeImage(dataClass, bitmap, bytes, quality)) return false;
    DataClass = dataClass;
    SetBytes(bytes);
    Width = bitmap.Width();
    Height = bitmap.Height();
    return true;
}

bool TXImageObject::LoadFromStream(const std::string& dataClass, TXStream& stream) {
    if (!TXStreamObject::LoadFromStream(dataClass, stream)) return false;
    int w = 0, h = 0;
    // Bytes whose size cannot be read are not kept: the object is cleared.
    if (!ImageSize(dataClass, Bytes(), w, h)) {
        Clear();
        return false;
    }
    Width = w;
    Height = h;
    return true;
}

bool TXImageObject::LoadFromFile(const std::string& fileName) {
    if (!TXStreamObject::LoadFromFile(fileName)) return false;
    std::string cls = DetectGraphicClass(Bytes());
    TXBitmap probe;
    // The class found in the content replaces the one from the extension. The bytes must also
    // decode, with scale 8 for JPEG and 1 for other classes.
    if (cls.empty() || !DecodeImage(cls, Bytes(), probe, cls == kJpegClass ? 8 : 1)) {
        Clear();
        return false;
    }
    int w = 0, h = 0;
    // The result is not checked, so a failed size read leaves Width and Height at 0.
    ImageSize(cls, Bytes(), w, h);
    DataClass = cls;
    Width = w;
    Height = h;
    return true;
}

bool TXImageObjectToPictureConverter::Convert(const TXImageObject& image, TXBitmap& picture, int scaleDenom) {
    // The picture is emptied first, so a failed conversion leaves no old image.
    picture.SetSize(0, 0);
    if (image.IsEmpty() || image.DataClass.empty()) return false;
    return DecodeImage(image.DataClass, image.Bytes(), picture, scaleDenom);
}

bool TXImageObjectToBitmapConverter::Convert(const TXImageObject& image, TXBitmap& bitmap) {
    TXBitmap picture;
    if (!TXImageObjectToPictureConverter::Convert(image, picture)) {
        bitmap.SetSize(0, 0);
        return false;
    }
    // The bitmap takes the stored size and the decoded bit depth, and only the overlap is copied:
    // stored 100x80 with decoded 100x60 copies 60 rows of 100 pixels.
    bitmap.SetSize(image.Width, image.Height, picture.BitsPerPixel());
    const int bpp = picture.BytesPerPixel();
    const int w = std::min(bitmap.Width(), picture.Width()), h = std::min(bitmap.Height(), picture.Height());
    for (int y = 0; y < h; ++y) std::copy_n(picture.ScanLine(y), w * bpp, bitmap.ScanLine(y));
    return true;
}

// ---- items ----

void TXCustomStreamItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXCustomStreamItem> b(p);
    b.String("Name", &TXCustomStreamItem::m_displayName).isName = true;
}

void TXCustomStreamItem::Initialize() {
    TXLocalizedCollectionItem::Initialize();
    // Each item gets a fresh data object from CreateData when it is initialised.
    m_dataObject.reset(CreateData());
}

void TXCustomStreamItem::SetDataInline(bool v) {
    TXLocalizedCollectionItem::SetDataInline(v);
    // The inline setting is passed on to the data object.
    if (m_dataObject) m_dataObject->SetDataInline(v);
}

void TXStreamItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXStreamItem> b(p);
    b.Object("Data", &TXStreamItem::DataObject);
}

void TXImageItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXImageItem> b(p);
    b.Object("Data", &TXImageItem::DataObject);
}

void TXThnImageItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXThnImageItem> b(p);
    b.Object("Thn", &TXThnImageItem::m_thn);
}

void TXThnImageItem::SetDataInline(bool v) {
    TXImageItem::SetDataInline(v);
    // The thumbnail follows the same inline setting as the image data.
    if (m_thn) m_thn->SetDataInline(v);
}

void TXImageGroupItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXImageGroupItem> b(p);
    b.Collection("Images", &TXImageGroupItem::Images);
}

void TXTemplateItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXTemplateItem> b(p);
    b.Object("TemplateData", &TXTemplateItem::m_template);
    b.Collection("Caption", &TXTemplateItem::Caption);
    b.Collection("Description", &TXTemplateItem::Description);
}

void TXTemplateItem::Initialize() {
    TXImageItem::Initialize();
    // Template data are marked with the .txt class.
    m_template->DataClass = ".txt";
}

void TXImageGroupObject::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXImageGroupObject> b(p);
    b.Collection("Groups", &TXImageGroupObject::Groups);
}

// ---- boxes ----

void TXStreamBox::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXStreamBox> b(p);
    b.Object("Data", &TXStreamBox::m_data);
}

bool TXStreamBox::AssignFrom(const TXObject* source) {
    // Copies only from a box of its own type; any other source leaves it unchanged and returns
    // false.
    auto* box = dynamic_cast<const TXStreamBox*>(source);
    if (!box) return false;
    m_data->Assign(box->m_data.get());
    return true;
}

void TXImagesBox::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXImagesBox> b(p);
    b.Collection("Images", &TXImagesBox::Images);
}

bool TXImagesBox::AssignFrom(const TXObject* source) {
    auto* box = dynamic_cast<const TXImagesBox*>(source);
    if (!box) return false;
    Images.Assign(&box->Images);
    return true;
}

void TXImagesGroupBox::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXImagesGroupBox> b(p);
    b.Object("Images", &TXImagesGroupBox::m_images);
}

bool TXImagesGroupBox::AssignFrom(const TXObject* source) {
    auto* box = dynamic_cast<const TXImagesGroupBox*>(source);
    if (!box) return false;
    m_images->Assign(box->m_images.get());
    return true;
}

void TXTemplatesBox::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXTemplatesBox> b(p);
    b.Collection("Items", &TXTemplatesBox::Items);
}

bool TXTemplatesBox::AssignFrom(const TXObject* source) {
    auto* box = dynamic_cast<const TXTemplatesBox*>(source);
    if (!box) return false;
    Items.Assign(&box->Items);
    return true;
}

void RegisterStreamObjectClasses() {
    // Makes these classes known to the class registry.
    TXClassRegistry::RegisterClasses<TXStreamObject, TXCustomSizeStreamObject, TXImageObject, TXStreamItem,
                                     TXImageItem, TXThnImageItem, TXImageGroupItem, TXTemplateItem,
                                     TXImageGroupObject, TXStreamBox, TXImagesBox, TXImagesGroupBox,
                                     TXTemplatesBox>();
}

}  // namespace vx
