// The filer framework: a filer prepared for one object builds named groups (a main object and optional
// elements) and loads or saves them; convenience functions load or save one object in one call, and the
// safe save goes through a temporary file.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vexa/core/XCollections.h"
#include "vexa/storage/XStreams.h"

namespace vx {

class TXFiler;
class TXProgress;

// A data index entry: named bulk data stored as a separate item at position Idx.
class TXDataIndexItem : public TXYCollectionItem {
    VX_CLASS(TXDataIndexItem, TXYCollectionItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    std::string XFilter;
    // Run-time binding: where the data go when read (a stream, a string item or a persistent object).
    bool Bound = false;
    TXStream* TargetStream = nullptr;
    TXStringItem* TargetString = nullptr;
    TXObject* TargetObject = nullptr;
    void Unbind();
};

class TXDataIndexCollection : public typed::TXCollection<TXDataIndexItem> {
    VX_CLASS(TXDataIndexCollection, TXCustomCollection)
public:
    int BaseCount = 0;
    // A new entry whose Idx is its position + BaseCount.
    TXDataIndexItem* AddEntry(const std::string& name, const std::string& filter = {}, uint32_t lgId = 0);
    // Idx of the first entry with that name, or 0.
    int PositionOf(const std::string& name) const;
    // (name, LgID), else (name, OwnLgID), else (name, 0); its Idx or 0.
    int PositionOf(const std::string& name, uint32_t lgId, uint32_t ownLgId) const;
};

class TXDataIndex : public TXFilerableObject {
    VX_CLASS(TXDataIndex, TXFilerableObject)
public:
    static void DescribeProperties(TXPropertyList& p);
    TXDataIndexCollection DataIndex;
    bool Used = false;
    void Clear() {
        DataIndex.Clear();
        Used = false;
    }
};

// Read and write options: bit n set = option n.
using TXFilerOptions = uint32_t;
constexpr TXFilerOptions FilerOptions(std::initializer_list<int> opts) {
    TXFilerOptions o = 0;
    for (int i : opts) o |= 1u << i;
    return o;
}
inline bool HasOption(TXFilerOptions o, int n) {
    return (o >> n) & 1u;
}

// What a group's elements are kept in.
enum class TXElementKind : uint8_t { None, Collection, ObjectList };

class TXFilerGroup : public TXObject {
    VX_CLASS(TXFilerGroup, TXObject)
public:
    TXFilerGroup() = default;
    TXFiler* Filer = nullptr;
    std::string Name;
    TXObject* MainObject = nullptr;
    TXPlatformCollection* Collection = nullptr;
    TXObjectList* List = nullptr;
    TXStrings Strings;  // the group's own use: the element name filter of the stream filers
    TXFilerOptions ReadOptions = FilerOptions({1, 2, 3, 4});
    TXFilerOptions WriteOptions = FilerOptions({1, 3, 5});

    TXElementKind ElementKind() const {
        return Collection ? TXElementKind::Collection
               : List     ? TXElementKind::ObjectList
                          : TXElementKind::None;
    }
    int ElementCount() const;
    TXObject* Element(int i) const;

    // Hooks; each returns success and does nothing here.
    virtual bool AfterReadSerialised(TXStream&) { return true; }
    virtual bool AfterWriteSerialised(TXStream&) { return true; }
    // Empties the group's target (the replace load mode): the element container.
    virtual bool ClearTarget();
    virtual bool BeforeRead() { return true; }
    virtual bool AfterReadMain() { return true; }
    virtual bool BeforeWriteMain() { return true; }
    virtual bool AfterReadElement(TXObject*) { return true; }
    virtual bool BeforeWriteElement(TXObject*) { return true; }
    virtual bool AfterReadGroup() { return true; }
    virtual bool BeforeWriteGroup() { return true; }
    // Text of the main object and of an element (text filers).
    virtual std::string MainText() { return {}; }
    virtual std::string ElementText(TXObject*) { return {}; }
    // The group as text: the main object's text (write option 1), then every collection element's text.
    virtual std::string GroupText();
    virtual std::string GroupRawText() { return GroupText(); }
};

// Adds groups to a filer.
class TXFilerGroupList {
public:
    template <class G = TXFilerGroup>
    G* Add(TXFiler* filer, TXObject* main, const std::string& name,
           TXPlatformCollection* collection = nullptr, TXObjectList* list = nullptr) {
        auto g = std::make_unique<G>();
        g->Filer = filer;
        g->MainObject = main;
        if (!name.empty()) g->Name = name;
        g->Collection = collection;
        g->List = list;
        G* raw = g.get();
        m_groups.push_back(std::move(g));
        return raw;
    }
    int Count() const { return static_cast<int>(m_groups.size()); }
    TXFilerGroup* Item(int i) const { return m_groups.at(i).get(); }
    void Clear() { m_groups.clear(); }

private:
    std::vector<std::unique_ptr<TXFilerGroup>> m_groups;
};

enum TXLoadMode : uint8_t { lmReplace = 0, lmOver = 1, lmMerge = 2 };

class TXFiler : public TXObject {
    VX_CLASS(TXFiler, TXObject)
public:
    TXFiler() = default;
    TXFilerGroupList Groups;
    uint8_t LoadMode = lmReplace;
    TXObject* Prepared = nullptr;
    int Kind = 0;
    int Params[8] = {};
    TXProgress* Progress = nullptr;

    virtual bool BeforeLoad() { return true; }
    virtual void AfterLoad() {}
    virtual bool BeforeSave() { return true; }
    virtual void AfterSave() {}
    // Records the object and kind and empties the group list; filers add their groups.
    virtual void Prepare(TXObject* obj, int kind);

    virtual bool LoadFromText(const std::string& utf8);
    virtual bool LoadFromRaw(const std::string& bytes);
    // Fails with 44 here.
    virtual bool LoadFromStream(TXStream& stream);
    virtual bool MergeFromText(const std::string& utf8);
    virtual bool MergeFromStream(TXStream& stream);
    virtual bool SaveToText(std::string& utf8);
    virtual bool SaveToRaw(std::string& bytes);
    // Fails with 45 here.
    virtual bool SaveToStream(TXStream& stream);
    // Saves into an existing file (the stream filers append); fails with 45 here.
    virtual bool SaveIntoFile(const std::string& fileName);

    // Honours the load mode: 0 clears every group's target and loads, 1 loads, 2 merges, else 44.
    bool Load(TXStream& stream);
    bool LoadFile(const std::string& fileName);
    bool SaveFile(const std::string& fileName);
};

using TXFilerFactory = std::function<std::unique_ptr<TXFiler>()>;
template <class F>
TXFilerFactory FilerOf() {
    return [] { return MakeOwned<F>(); };
}

// One object in one call: create a filer, prepare it, run the hooks, load or save. A failure records 44
// (load) or 45 (save) unless an earlier step recorded a code.
bool LoadObjectFromRaw(TXObject& obj, const TXFilerFactory& filer, int kind, const std::string& bytes,
                       TXProgress* progress = nullptr, int raise = 0);
bool LoadObjectFromStream(TXObject& obj, const TXFilerFactory& filer, int kind, TXStream& stream,
                          TXProgress* progress = nullptr, int raise = 0, uint8_t mode = lmReplace);
// A file that does not exist records 31 with the file name.
bool LoadObjectFromFile(TXObject& obj, const TXFilerFactory& filer, int kind, const std::string& fileName,
                        TXProgress* progress = nullptr, int raise = 0);
bool SaveObjectToStream(TXObject& obj, const TXFilerFactory& filer, int kind, TXStream& stream,
                        TXProgress* progress = nullptr, int raise = 0);
bool SaveObjectToFile(TXObject& obj, const TXFilerFactory& filer, int kind, const std::string& fileName,
                      TXProgress* progress = nullptr, int raise = 0);
// Saves to a free temporary name beside the target (FreeTempName), then replaces the target with it. The
// temporary files that writers of the same target left when they died are removed first
// (RemoveStaleTempFiles).
bool SafeSaveObjectToFile(TXObject& obj, const TXFilerFactory& filer, int kind, const std::string& fileName,
                          TXProgress* progress = nullptr, int raise = 0);
// The temporary name of a safe save: "<target>.<writer>.tmp", the writer being this process's id from the
// process probe ("<id>-2", "<id>-3", … when taken), or a random token ("r" and 16 hexadecimal digits) when
// there is no probe; empty when none is free.
std::string FreeTempName(const std::string& fileName);
// A writer that cannot be asked about is taken for dead when its temporary file is older than this.
inline constexpr std::chrono::hours kStaleTempAge{24};
// Removes the temporary files of earlier saves of the target that no one writes any more: those of a
// process the probe says has ended, and those not written to for kStaleTempAge. Files of living writers,
// of this process and names of any other form stay. Returns how many were removed.
int RemoveStaleTempFiles(const std::string& fileName);
// While one lives on a thread, the safe saves of that thread look for the leftover temporary files of a
// folder at their first save into it only (those of every target in it then): for writing many files into
// one folder, which would otherwise read the whole folder at every save.
class TXSafeSaveBatch {
public:
    TXSafeSaveBatch();
    ~TXSafeSaveBatch();
    TXSafeSaveBatch(const TXSafeSaveBatch&) = delete;
    TXSafeSaveBatch& operator=(const TXSafeSaveBatch&) = delete;

private:
    void* m_outer;
};
// Writes bytes to a file through a free temporary name; 45 on failure.
bool SafeWriteFile(const std::string& fileName, const std::string& bytes);
// The same with the bytes handed over piece by piece: Write gets a function that appends bytes to the
// temporary file (false once a write failed) and returns whether all went well. For large files made as they
// are written (a picture encoded row by row), which then need no copy of their whole content in memory.
bool SafeWriteFileWith(const std::string& fileName,
                       const std::function<bool(const std::function<bool(const void*, size_t)>&)>& write);
// The same for a file made again from the user's data whenever it is needed (the wallpaper's pictures): it
// still replaces the old file only when complete and in one step (a reader never sees part of it), but it is
// not forced onto the disk first (CommitDerivedFile); after a power cut it may be missing or empty until the
// next composition writes it again. Never for the user's own data.
bool WriteDerivedFileWith(const std::string& fileName,
                          const std::function<bool(const std::function<bool(const void*, size_t)>&)>& write);
// The whole file; a folder is refused (30, "FILE: it is a folder, not a file"), and a read the system refuses
// is 44 with its reason.
bool ReadFileBytes(const std::string& fileName, std::string& bytes);
// Reads a plain file (or a link to one) of at most MaxSize bytes. Anything else is refused without being
// read, so that a pipe, a device or a folder in a file's place neither blocks nor runs without end: 31 when
// there is nothing, 30 for a folder, a device, a pipe or a socket, 44 for a larger file (also one that grows
// past the limit while it is read) or a failing read. Why (when given) receives the reason in words, without
// the file name ("it is a folder, not a file").
bool ReadRegularFile(const std::string& fileName, std::string& bytes, int64_t maxSize,
                     std::string* why = nullptr);

// Loads and saves plain text (ANSI on disk, UTF-8 in memory).
class TXTextFiler : public TXFiler {
    VX_CLASS(TXTextFiler, TXFiler)
public:
    bool LoadFromStream(TXStream& stream) override;
    bool MergeFromStream(TXStream& stream) override;
    bool SaveToStream(TXStream& stream) override;
    bool SaveToText(std::string& utf8) override;
    bool SaveToRaw(std::string& bytes) override;
    bool LoadFromText(const std::string&) override;
    bool MergeFromText(const std::string&) override;
};

// A string list as text.
class TXStringsFiler : public TXTextFiler {
    VX_CLASS(TXStringsFiler, TXTextFiler)
public:
    // The prepared object's string list.
    TXStrings* Lines = nullptr;
    bool LoadFromText(const std::string& utf8) override;
    bool SaveToText(std::string& utf8) override;
};

void RegisterFilerClasses();

}  // namespace vx
