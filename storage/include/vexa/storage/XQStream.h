// The container format of the system's own data files: a 107-byte file header, then a chain of link
// records each followed by a group or header record; headers carry an entry table and their item payloads.
// Every record and payload carries a CRC-32; items with a negative id are zlib-compressed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vexa/core/XPersistent.h"
#include "vexa/storage/XStreams.h"

namespace vx {

// The identity in a container's file header.
struct TXQIdentity {
    int32_t type = 0;
    int32_t appId = 0;
    int32_t appVersion = 0;
    int32_t extra1 = 0;
    int32_t extra2 = 0;
    std::string name;  // UTF-8 in memory, up to 50 ANSI characters on disk
    bool AcceptsAny() const { return !type && !appId && !appVersion && !extra1 && !extra2 && name.empty(); }
    // The filers' check: five equal integers, and equal names when this identity has one.
    bool Accepts(const TXQIdentity& found) const;
};

// Open flags.
enum TXQOpenFlags : uint8_t { qfCreate = 1, qfAppend = 2, qfReadable = 4, qfWritable = 8 };

// One entry of a header's table.
struct TXRResRec {
    uint32_t crc = 0;
    int32_t id = 0;
    int64_t size = 0;  // stored size
};

class TXRObject : public TXObject {
    VX_CLASS(TXRObject, TXObject)
public:
    int64_t Position = -1;  // offset from the base of the record's tag; -1 for none
    bool Valid = true;
};

class TXRHeaderObject : public TXRObject {
    VX_CLASS(TXRHeaderObject, TXRObject)
public:
    uint32_t EntriesCrc = 0;
    int32_t GroupId = 0;
    int32_t Version = 0;
    bool Deleted = false;
    std::vector<TXRResRec> Entries;
    int Count() const { return static_cast<int>(Entries.size()); }
    // Offset from the base of item K's payload.
    int64_t ItemPosition(int k) const;
    // Bytes from the record's tag to the end of its last payload.
    int64_t TotalSize() const;
};

class TXRGroupObject : public TXRObject {
    VX_CLASS(TXRGroupObject, TXRObject)
public:
    uint32_t DataCrc = 0;
    int32_t Id = 0;
    std::string Name;  // UTF-8
    bool Deleted = false;
    int64_t DataStoredSize = 0;
    TXMemoryStream Data;
    std::vector<std::unique_ptr<TXRHeaderObject>> Headers;
    int HeaderCount() const { return static_cast<int>(Headers.size()); }
    TXRHeaderObject* Header(int i) const { return i >= 0 && i < HeaderCount() ? Headers[i].get() : nullptr; }
};

// The abstract container: open/close logic, the file header, the group list and the tail.
class TXRStream : public TXPersistent {
    VX_CLASS(TXRStream, TXPersistent)
public:
    ~TXRStream() override;

    // Opens on a stream at a base offset: writes a new file header (create, or append on an empty stream),
    // else reads and checks the header and walks the chain.
    virtual bool Open(uint8_t flags, TXStream* stream, int64_t base = 0, TXProgress* progress = nullptr) = 0;
    bool OpenFile(uint8_t flags, const std::string& fileName, int64_t base = 0,
                  TXProgress* progress = nullptr);
    // As Open, but places the tail at the end of the stream and reads only the file header.
    virtual bool OpenForAppend(uint8_t flags, TXStream* stream, int64_t base = 0,
                               TXProgress* progress = nullptr) = 0;
    bool OpenFileForAppend(uint8_t flags, const std::string& fileName, int64_t base = 0,
                           TXProgress* progress = nullptr);
    virtual void Close();
    bool IsOpen() const { return m_stream != nullptr; }

    TXQIdentity Identity;
    // Decides whether a header's identity is acceptable; empty accepts any.
    std::function<bool(const TXQIdentity&)> HeaderCheck;
    uint8_t ItemLevel = clDefaultLevel;  // compression of items with a negative id
    bool Damaged() const { return m_damaged; }
    // Records dropped while opening for a wrong checksum or an invalid entry table, and headers whose group
    // record is missing: the file opened, but what they held cannot be read.
    int DamagedRecords() const { return m_damagedRecords; }
    int64_t Base() const { return m_base; }
    int64_t Tail() const { return m_tail; }
    uint8_t Flags() const { return m_flags; }
    TXStream* Stream() const { return m_stream; }

    int GroupCount() const { return static_cast<int>(m_groups.size()); }
    TXRGroupObject* Group(int i) const { return i >= 0 && i < GroupCount() ? m_groups[i].get() : nullptr; }
    // Exact comparison of the ANSI names; the result also becomes the current group.
    TXRGroupObject* FindGroup(const std::string& name);
    TXRGroupObject* FindGroupById(int32_t id) const;
    TXRGroupObject* CurrentGroup() const { return m_current; }

protected:
    bool OpenFileStream(uint8_t flags, const std::string& fileName, int64_t base);
    uint8_t m_flags = 0;
    TXStream* m_stream = nullptr;
    std::unique_ptr<TXFileStream> m_ownFile;
    int64_t m_base = 0;
    int64_t m_tail = 0;
    bool m_damaged = false;
    int m_damagedRecords = 0;
    std::vector<std::unique_ptr<TXRGroupObject>> m_groups;
    TXRGroupObject* m_current = nullptr;
};

class TXQStream : public TXRStream {
    VX_CLASS(TXQStream, TXRStream)
public:
    static constexpr int64_t kFileHeaderSize = 107;
    static constexpr int64_t kLinkSize = 16;
    static constexpr int64_t kGroupRecordSize = 93;
    static constexpr int64_t kHeaderRecordSize = 36;
    static constexpr int64_t kEntrySize = 16;
    // The most bytes the data of all groups together may inflate to (they are read when the chain is
    // walked); item payloads are read one at a time, each up to kMaxInflatedSize.
    static constexpr int64_t kMaxGroupDataTotal = int64_t{16} << 20;

    bool Open(uint8_t flags, TXStream* stream, int64_t base = 0, TXProgress* progress = nullptr) override;
    bool OpenForAppend(uint8_t flags, TXStream* stream, int64_t base = 0,
                       TXProgress* progress = nullptr) override;

    // Adds a group whose id is one more than the largest (1 for none) unless one of that name exists.
    TXRGroupObject* EnsureGroup(const std::string& name, const std::string& data = {});
    TXRGroupObject* AddGroup(int32_t id, const std::string& name, const std::string& data = {});

    // Writes a header of N items: BeginHeader, N × AddItem, EndHeader.
    bool BeginHeader(int32_t groupId, int32_t version, int itemCount);
    bool BeginHeader(const std::string& groupName, int32_t version, int itemCount);
    bool AddItem(int32_t id, const void* data, int64_t count);
    bool AddItem(int32_t id, const std::string& bytes) {
        return AddItem(id, bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    bool AddItem(int32_t id, TXStream& source, int64_t start, int64_t count);
    // Adds the string's bytes in the ANSI code page.
    bool AddItemText(int32_t id, const std::string& utf8);
    bool EndHeader();
    // The header being written (null outside Begin/End).
    TXRHeaderObject* PendingHeader() const { return m_pending.get(); }

    // Reads item K's uncompressed bytes into Dest (replacing its contents), CRC checked.
    bool ReadItem(const TXRHeaderObject& header, int k, TXStream& dest, TXProgress* progress = nullptr);
    bool ReadItem(const TXRHeaderObject& header, int k, std::string& out);
    // Item K of header H of a named group; with ExpectedId not 0, only when |id| equals it.
    bool ReadGroupItem(const std::string& group, int h, int k, std::string& out, int32_t expectedId = 0);
    bool ReadGroupItemText(const std::string& group, int h, int k, std::string& text);

    // Writes the valid, undeleted groups and headers into Dest (absolute positions, base 0).
    bool Compact(TXStream& dest, TXProgress* progress = nullptr);

private:
    // The common start of both opens: state, and a new file header when the container is new.
    bool Begin(uint8_t flags, TXStream* stream, int64_t base, bool& fresh);
    // Reads and checks the file header; closes the container when it fails.
    bool CheckFileHeader();
    bool WriteFileHeader();
    bool ReadFileHeader();
    bool WalkChain();
    bool ReadObjectRecord(int64_t pos, int64_t next);
    bool WriteEnd(int64_t at);
    bool WriteLink(int64_t at, int64_t next);
    bool Seek(int64_t offset) { return m_stream->SetPosition(m_base + offset); }
    bool RequireFlag(uint8_t flag, int32_t code);

    std::unique_ptr<TXRHeaderObject> m_pending;
    int32_t m_pendingGroupId = 0;
    int m_itemCounter = 0;
    int64_t m_writePos = 0;
    int64_t m_groupDataRead = 0;
};

// Record tags.
inline constexpr char kTagFile[] = "XXFQ";
inline constexpr char kTagLink[] = "XXNQ";
inline constexpr char kTagGroup[] = "XXGQ";
inline constexpr char kTagHeader[] = "XXHQ";
inline constexpr char kTagEnd[] = "XXEQ";

}  // namespace vx
