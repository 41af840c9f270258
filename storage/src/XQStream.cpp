/*
 * Reads and writes a chained container file: a fixed file header carrying a TXQIdentity, followed
 * by chain elements, each a link record (tag, CRC, offset of the next element) followed by either
 * a group record with its payload or a header record with an item table and payloads. Open checks
 * the file header and then WalkChain loads every group and header into m_groups, while
 * OpenForAppend only finds the tail. Writers must call BeginHeader, AddItem for each item, and
 * then EndHeader, and no group can be added while a header is pending. New data always goes at
 * m_tail: an end marker is written there first, then the record, and only then the link that makes
 * it reachable. Compact copies the valid, undeleted records into a new stream as a fresh chain.
 */
#include "vexa/storage/XQStream.h"

#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <stdexcept>

#include "vexa/core/XEndian.h"
#include "vexa/core/XErrors.h"
#include "vexa/core/XProgress.h"
#include "vexa/core/XStrings.h"
#include "vexa/core/XSystem.h"

namespace vx {

namespace {
// A name field: a length byte and up to 50 ANSI characters, zero padded (51 bytes).
void PutName(char* p, const std::string& utf8) {
    // Names are stored in ANSI, not UTF-8, and truncated to 50 bytes to fit the fixed field.
    std::string ansi = Utf8ToAnsi(utf8);
    if (ansi.size() > 50) ansi.resize(50);
    std::memset(p, 0, 51);
    p[0] = static_cast<char>(ansi.size());
    std::memcpy(p + 1, ansi.data(), ansi.size());
}
std::string GetName(const char* p) {
    // The length byte comes from the file; clamping it to 50 keeps a damaged byte from reading
    // past the 51-byte field.
    size_t n = std::min<size_t>(static_cast<unsigned char>(p[0]), 50);
    return AnsiToUtf8(std::string(p + 1, n));
}
bool SameAnsiName(const std::string& a, const std::string& b) {
    std::string x = Utf8ToAnsi(a), y = Utf8ToAnsi(b);
    // Only the first name is truncated, so a lookup name longer than 50 ANSI bytes can never match
    // a stored name.
    if (x.size() > 50) x.resize(50);
    return x == y;
}
uint32_t CrcOf(const char* p, size_t n) {
    return Crc32(p, n);
}
// The link CRC covers only the 8-byte next offset at l+8 and is stored at l+4.
void FillLink(char* l, int64_t next) {
    std::memset(l, 0, TXQStream::kLinkSize);
    std::memcpy(l, kTagLink, 4);
    PutLE<int64_t>(l + 8, next);
    PutLE<int32_t>(l + 4, static_cast<int32_t>(CrcOf(l + 8, 8)));
}
}  // namespace

// An empty expected name accepts any name; otherwise all five numbers must be equal and the names
// are compared in their ANSI forms.
bool TXQIdentity::Accepts(const TXQIdentity& found) const {
    if (AcceptsAny()) return true;
    if (type != found.type || appId != found.appId || appVersion != found.appVersion ||
        extra1 != found.extra1 || extra2 != found.extra2)
        return false;
    return name.empty() || SameAnsiName(name, found.name);
}

int64_t TXRHeaderObject::ItemPosition(int k) const {
    // Sizes come from the file: a sum past 64 bits stops at the largest value (such headers are invalid).
    int64_t pos = Position + TXQStream::kHeaderRecordSize + TXQStream::kEntrySize * Count();
    for (int i = 0; i < k; ++i)
        if (__builtin_add_overflow(pos, Entries[i].size, &pos)) return std::numeric_limits<int64_t>::max();
    return pos;
}

int64_t TXRHeaderObject::TotalSize() const {
    // The record, its table and all of its payloads, measured from the record's start.
    return ItemPosition(Count()) - Position;
}

// ---- TXRStream ----

TXRStream::~TXRStream() {
    Close();
}

void TXRStream::Close() {
    m_groups.clear();
    m_current = nullptr;
    m_stream = nullptr;
    m_ownFile.reset();
    m_flags = 0;
    m_tail = 0;
    m_base = 0;
}

TXRGroupObject* TXRStream::FindGroup(const std::string& name) {
    m_current = nullptr;
    for (auto& g : m_groups)
        if (g->Position >= 0 || !g->Name.empty())
            if (SameAnsiName(g->Name, name) && Utf8ToAnsi(name).size() <= 50) {
                m_current = g.get();
                break;
            }
    return m_current;
}

TXRGroupObject* TXRStream::FindGroupById(int32_t id) const {
    for (auto& g : m_groups)
        if (g->Id == id) return g.get();
    return nullptr;
}

// Create keeps an existing file only when writing past a nonzero base offset, so data before base
// survives; append opens an existing file or creates a new one.
bool TXRStream::OpenFileStream(uint8_t flags, const std::string& fileName, int64_t base) {
    std::error_code ec;
    bool exists = std::filesystem::exists(PathFromUtf8(fileName), ec);
    uint32_t mode;
    if (flags & qfCreate)
        mode = (base > 0 && exists) ? fmOpenReadWrite : fmCreate;
    else if (flags & qfAppend)
        mode = exists ? fmOpenReadWrite : fmCreate;
    else if (flags & qfWritable)
        mode = fmOpenReadWrite;
    else
        mode = fmOpenRead;
    m_ownFile = std::make_unique<TXFileStream>();
    if (!m_ownFile->Open(fileName, mode)) {
        SetError(errFileOpen, m_ownFile->LastErrorCode(), fileName + ": " + m_ownFile->LastError());
        m_ownFile.reset();
        return false;
    }
    return true;
}

bool TXRStream::OpenFile(uint8_t flags, const std::string& fileName, int64_t base, TXProgress* progress) {
    Close();
    ClearError();
    if (!OpenFileStream(flags, fileName, base)) return false;
    // The file is held in a local while Open runs, because Open may call Close, which resets
    // m_ownFile; it is handed back only on success, so a failed open drops it.
    auto file = std::move(m_ownFile);
    bool ok = Open(flags, file.get(), base, progress);
    if (ok) m_ownFile = std::move(file);
    return ok;
}

bool TXRStream::OpenFileForAppend(uint8_t flags, const std::string& fileName, int64_t base,
                                  TXProgress* progress) {
    Close();
    ClearError();
    if (!OpenFileStream(flags, fileName, base)) return false;
    auto file = std::move(m_ownFile);
    bool ok = OpenForAppend(flags, file.get(), base, progress);
    if (ok) m_ownFile = std::move(file);
    return ok;
}

// ---- TXQStream ----

bool TXQStream::RequireFlag(uint8_t flag, int32_t code) {
    if (m_stream && (m_flags & flag)) return true;
    SetError(code);
    return false;
}

bool TXQStream::WriteFileHeader() {
    char h[kFileHeaderSize] = {};
    std::memcpy(h, kTagFile, 4);
    PutLE<int32_t>(h + 8, 1);
    PutLE<int32_t>(h + 12, Identity.type);
    PutLE<int32_t>(h + 16, Identity.appId);
    PutLE<int32_t>(h + 20, Identity.appVersion);
    PutLE<int32_t>(h + 24, Identity.extra1);
    PutLE<int32_t>(h + 28, Identity.extra2);
    PutName(h + 32, Identity.name);
    PutLE<int32_t>(h + 4, static_cast<int32_t>(CrcOf(h + 8, 75)));
    // m_tail becomes the end of the file header, which is where the first chain element starts.
    if (!Seek(0) || !m_stream->WriteBuffer(h, kFileHeaderSize)) return SetResult(false, errWrite);
    m_tail = kFileHeaderSize;
    return true;
}

bool TXQStream::ReadFileHeader() {
    char h[83];
    // The version field is checked before the CRC and tag, so a short read or another version
    // reports errUnsupportedVersion rather than errWrongTag.
    if (!Seek(0) || !m_stream->ReadBuffer(h, 83)) return SetResult(false, errUnsupportedVersion);
    if (GetLE<int32_t>(h + 8) != 1) return SetResult(false, errUnsupportedVersion);
    if (static_cast<uint32_t>(GetLE<int32_t>(h + 4)) != CrcOf(h + 8, 75) || std::memcmp(h, kTagFile, 4) != 0)
        return SetResult(false, errWrongTag);
    TXQIdentity found;
    found.type = GetLE<int32_t>(h + 12);
    found.appId = GetLE<int32_t>(h + 16);
    found.appVersion = GetLE<int32_t>(h + 20);
    found.extra1 = GetLE<int32_t>(h + 24);
    found.extra2 = GetLE<int32_t>(h + 28);
    found.name = GetName(h + 32);
    // The optional HeaderCheck callback may refuse the identity; Identity is replaced only after
    // every check passes.
    if (HeaderCheck && !HeaderCheck(found)) return SetResult(false, errUnsupportedVersion);
    Identity = found;
    return true;
}

bool TXQStream::Begin(uint8_t flags, TXStream* stream, int64_t base, bool& fresh) {
    // The previous state is cleared with Close, but an owned file that is already open is set
    // aside and restored, so that Close does not destroy it.
    if (m_stream != stream || !m_ownFile) {
        std::unique_ptr<TXFileStream> keep = std::move(m_ownFile);
        Close();
        m_ownFile = std::move(keep);
    }
    ClearError();
    m_flags = flags;
    m_stream = stream;
    m_base = base;
    m_damaged = false;
    m_damagedRecords = 0;
    // A stream counts as fresh on create, or on append when nothing lies past base; both cases get
    // a new file header and have no chain to read.
    fresh = (flags & qfCreate) || ((flags & qfAppend) && stream->GetSize() <= base);
    if (fresh && !WriteFileHeader()) {
        Close();
        return false;
    }
    return true;
}

bool TXQStream::CheckFileHeader() {
    if (ReadFileHeader()) return true;
    int32_t code = GetErrorCode();
    Close();
    SetError(code);
    return false;
}

bool TXQStream::Open(uint8_t flags, TXStream* stream, int64_t base, TXProgress*) {
    bool fresh;
    if (!Begin(flags, stream, base, fresh)) return false;
    if (fresh) return true;
    if (!CheckFileHeader()) return false;
    bool walked = false;
    try {
        walked = WalkChain();
    } catch (const std::bad_alloc&) {
        SetError(errRead, 0, "out of memory");
    } catch (const std::length_error&) {
        SetError(errRead, 0, "out of memory");
    }
    if (!walked) {
        // The error data and the damaged flag are saved before Close and restored afterwards, so
        // the caller still sees why the open failed; errDamagedChain is used when no code was set.
        TXErrorData e = GetErrorData();
        bool damaged = m_damaged;
        Close();
        m_damaged = damaged;
        SetError(e.code ? e.code : errDamagedChain, e.detail, e.message);
        return false;
    }
    return true;
}

bool TXQStream::OpenForAppend(uint8_t flags, TXStream* stream, int64_t base, TXProgress*) {
    bool fresh;
    if (!Begin(flags, stream, base, fresh)) return false;
    if (fresh) return true;
    // The chain is not walked, so m_groups stays empty. The tail is put at the end of the stream,
    // and stepped back over a final end or link marker so that the next write overwrites it.
    m_tail = stream->GetSize() - base;
    char last[kLinkSize];
    if (m_tail >= kFileHeaderSize + kLinkSize && Seek(m_tail - kLinkSize) &&
        m_stream->ReadBuffer(last, kLinkSize) &&
        (std::memcmp(last, kTagEnd, 4) == 0 || std::memcmp(last, kTagLink, 4) == 0))
        m_tail -= kLinkSize;
    return CheckFileHeader();
}

bool TXQStream::WalkChain() {
    const int64_t end = m_stream->GetSize() - m_base;
    int64_t pos = kFileHeaderSize;
    // Starts the shared budget for inflated group data at zero for this walk.
    m_groupDataRead = 0;
    bool sawEnd = false;
    while (pos < end) {
        char link[kLinkSize];
        if (!Seek(pos) || !m_stream->ReadBuffer(link, kLinkSize)) {
            m_damaged = true;
            return SetResult(false, errDamagedChain);
        }
        if (std::memcmp(link, kTagEnd, 4) == 0) {
            sawEnd = true;
            break;
        }
        if (std::memcmp(link, kTagLink, 4) != 0 ||
            static_cast<uint32_t>(GetLE<int32_t>(link + 4)) != CrcOf(link + 8, 8)) {
            m_damaged = true;
            return SetResult(false, errWrongTag);
        }
        int64_t next = GetLE<int64_t>(link + 8);
        // A next offset of zero ends the chain without an end marker; the walk still succeeds, but
        // errNoEndRecord is left set.
        if (next == 0) break;
        // A chain that runs backwards would never end; one that points past the end of the stream was cut.
        if (next <= pos || next > end) {
            m_damaged = true;
            return SetResult(false, errDamagedChain);
        }
        // Cleared so that the result of each record read reflects only that record.
        ClearError();
        if (!ReadObjectRecord(pos + kLinkSize, next)) {
            m_damaged = true;
            return false;
        }
        pos = next;
    }
    ClearError();
    // pos is now the end marker or final link, so appends continue the chain from there.
    m_tail = pos;
    for (const auto& g : m_groups)
        if (g->Position < 0) ++m_damagedRecords;  // headers of a group whose record was dropped
    if (!sawEnd) SetError(errNoEndRecord);
    return true;
}

bool TXQStream::ReadObjectRecord(int64_t pos, int64_t next) {
    char tag[8];
    if (!Seek(pos) || !m_stream->ReadBuffer(tag, 8)) return SetResult(false, errDamagedChain);
    uint32_t crc = static_cast<uint32_t>(GetLE<int32_t>(tag + 4));
    if (std::memcmp(tag, kTagGroup, 4) == 0) {
        char body[85];
        if (!m_stream->ReadBuffer(body, 85)) return SetResult(false, errDamagedChain);
        // A group record with a bad CRC is counted and dropped, and the walk goes on to the next
        // element.
        if (CrcOf(body, 85) != crc) {  // a damaged record is dropped
            ++m_damagedRecords;
            return true;
        }
        auto g = std::make_unique<TXRGroupObject>();
        g->Position = pos;
        g->DataCrc = static_cast<uint32_t>(GetLE<int32_t>(body));
        g->Id = GetLE<int32_t>(body + 4);
        g->Name = GetName(body + 8);
        g->Deleted = body[60] != 0;
        g->DataStoredSize = GetLE<int64_t>(body + 77);
        TXRGroupObject* target = FindGroupById(g->Id);
        if (target) {
            // The first record for an id wins. A record whose id so far has only a placeholder
            // from an earlier header fills that placeholder in.
            if (target->Position >= 0) return true;  // a second record with a known id is ignored
            target->Position = g->Position;
            target->DataCrc = g->DataCrc;
            target->Name = g->Name;
            target->Deleted = g->Deleted;
            target->DataStoredSize = g->DataStoredSize;
            target->Data.Clear();
        } else {
            m_groups.push_back(std::move(g));
            target = m_groups.back().get();
        }
        // Compared without adding the stored size, which comes from the file and may be near 2^63.
        if (target->DataStoredSize < 0 || target->DataStoredSize > next - pos - kGroupRecordSize)
            return SetResult(false, errDamagedChain);
        // Every group's data is inflated while the chain is walked, so all of them share one budget.
        const int64_t budget = kMaxGroupDataTotal - m_groupDataRead;
        if (!ReadPayload(*m_stream, target->Data, m_base + pos + kGroupRecordSize, target->DataStoredSize,
                         true, target->DataCrc, nullptr, 0, budget))
            return false;
        // Adds the inflated size of this group's data to the shared total.
        m_groupDataRead += target->Data.GetSize();
        return true;
    }
    if (std::memcmp(tag, kTagHeader, 4) == 0) {
        char body[28];
        if (!m_stream->ReadBuffer(body, 28)) return SetResult(false, errDamagedChain);
        if (CrcOf(body, 28) != crc) {
            ++m_damagedRecords;
            return true;
        }
        auto h = std::make_unique<TXRHeaderObject>();
        h->Position = pos;
        h->EntriesCrc = static_cast<uint32_t>(GetLE<int32_t>(body));
        h->GroupId = GetLE<int32_t>(body + 4);
        h->Version = GetLE<int32_t>(body + 8);
        h->Deleted = body[13] != 0;
        // The entry count is 16 bits, so at most 65535 entries are read, matching the limit in
        // BeginHeader.
        uint16_t n = GetLE<uint16_t>(body + 18);
        std::string table(static_cast<size_t>(n) * kEntrySize, '\0');
        if (!m_stream->ReadBuffer(table.data(), static_cast<int64_t>(table.size())))
            return SetResult(false, errDamagedChain);
        h->Entries.resize(n);
        for (int i = 0; i < n; ++i) {
            const char* e = table.data() + i * kEntrySize;
            h->Entries[i] = TXRResRec{static_cast<uint32_t>(GetLE<int32_t>(e)), GetLE<int32_t>(e + 4),
                                      GetLE<int64_t>(e + 8)};
        }
        // A table with a bad CRC, or with sizes that do not fit, marks the header invalid. It is
        // still kept under its group, where ReadItem refuses it and Compact skips it.
        h->Valid = Crc32(table) == h->EntriesCrc;
        if (h->Valid) {
            // Payloads must lie inside this chain element; each size is taken from the room left, so no
            // sum of sizes from the file can overflow.
            int64_t room = next - (pos + kHeaderRecordSize + static_cast<int64_t>(table.size()));
            if (room < 0) h->Valid = false;
            for (const auto& e : h->Entries) {
                if (e.size < 0 || e.size > room) {
                    h->Valid = false;
                    break;
                }
                room -= e.size;
            }
        }
        if (!h->Valid) ++m_damagedRecords;
        TXRGroupObject* g = FindGroupById(h->GroupId);
        // A header may precede its group record in the chain, so a nameless placeholder holds it
        // until the group record is read.
        if (!g) {
            auto placeholder = std::make_unique<TXRGroupObject>();
            placeholder->Id = h->GroupId;
            m_groups.push_back(std::move(placeholder));
            g = m_groups.back().get();
        }
        g->Headers.push_back(std::move(h));
        return true;
    }
    return true;  // records with another tag are skipped
}

bool TXQStream::WriteEnd(int64_t at) {
    char e[kLinkSize] = {};
    std::memcpy(e, kTagEnd, 4);
    // An end marker is written before each new record, so if writing stops partway, the chain
    // still ends at the old tail and the partial record cannot be reached.
    return Seek(at) && m_stream->WriteBuffer(e, kLinkSize);
}

bool TXQStream::WriteLink(int64_t at, int64_t next) {
    char l[kLinkSize];
    FillLink(l, next);
    return Seek(at) && m_stream->WriteBuffer(l, kLinkSize);
}

TXRGroupObject* TXQStream::AddGroup(int32_t id, const std::string& name, const std::string& data) {
    ClearError();
    // A pending header also writes at m_tail, so groups cannot be added until EndHeader runs.
    if (!RequireFlag(qfWritable, errWrite) || m_pending) return nullptr;
    // The comma operator records the error and then returns nullptr from a function that returns a
    // pointer.
    if (!WriteEnd(m_tail)) return SetResult(false, errWrite), nullptr;
    int64_t recPos = m_tail + kLinkSize;
    TXPayloadInfo info;
    // The payload is written first because its CRC and stored size are needed in the record; the
    // link at the old tail is rewritten last, after the end marker at next.
    if (!Seek(recPos + kGroupRecordSize) ||
        !WritePayload(*m_stream, data.data(), static_cast<int64_t>(data.size()), clDefaultLevel, info))
        return SetResult(false, errWrite), nullptr;
    int64_t next = m_stream->Position() - m_base;
    char rec[kGroupRecordSize] = {};
    std::memcpy(rec, kTagGroup, 4);
    PutLE<int32_t>(rec + 8, static_cast<int32_t>(info.crc));
    PutLE<int32_t>(rec + 12, id);
    PutName(rec + 16, name);
    PutLE<int64_t>(rec + 85, info.storedSize);
    PutLE<int32_t>(rec + 4, static_cast<int32_t>(CrcOf(rec + 8, 85)));
    if (!Seek(recPos) || !m_stream->WriteBuffer(rec, kGroupRecordSize) || !WriteLink(m_tail, next) ||
        !WriteEnd(next))
        return SetResult(false, errWrite), nullptr;
    m_tail = next;
    auto g = std::make_unique<TXRGroupObject>();
    g->Position = recPos;
    g->DataCrc = info.crc;
    g->Id = id;
    // The name is read back from the record so that the in-memory name is the truncated ANSI round
    // trip that a later Open would see.
    g->Name = GetName(rec + 16);
    g->DataStoredSize = info.storedSize;
    g->Data.Bytes() = data;
    m_groups.push_back(std::move(g));
    m_current = m_groups.back().get();
    return m_current;
}

TXRGroupObject* TXQStream::EnsureGroup(const std::string& name, const std::string& data) {
    if (TXRGroupObject* g = FindGroup(name)) return g;
    int32_t id = 0;
    // The new id is one more than the largest existing id, or 1 when there are no groups.
    for (auto& g : m_groups) id = std::max(id, g->Id);
    return AddGroup(id + 1, name, data);
}

bool TXQStream::BeginHeader(int32_t groupId, int32_t version, int itemCount) {
    ClearError();
    if (!RequireFlag(qfWritable, errWrite)) return false;
    // The item count must fit the 16-bit count field, and only one header may be pending at a
    // time.
    if (m_pending || itemCount < 0 || itemCount > 0xFFFF) return SetResult(false, errWrite);
    if (!WriteEnd(m_tail)) return SetResult(false, errWrite);
    m_pending = std::make_unique<TXRHeaderObject>();
    m_pending->Position = m_tail + kLinkSize;
    m_pending->GroupId = groupId;
    m_pending->Version = version;
    m_pending->Entries.assign(static_cast<size_t>(itemCount), TXRResRec{});
    m_pendingGroupId = groupId;
    m_itemCounter = 0;
    char rec[kHeaderRecordSize] = {};
    // A zeroed record and table reserve the space; EndHeader fills them in once every item's CRC
    // and size are known.
    std::string table(static_cast<size_t>(itemCount) * kEntrySize, '\0');
    if (!Seek(m_pending->Position) || !m_stream->WriteBuffer(rec, kHeaderRecordSize) ||
        !m_stream->WriteString(table)) {
        m_pending.reset();
        return SetResult(false, errWrite);
    }
    m_writePos = m_pending->Position + kHeaderRecordSize + static_cast<int64_t>(table.size());
    return true;
}

bool TXQStream::BeginHeader(const std::string& groupName, int32_t version, int itemCount) {
    TXRGroupObject* g = EnsureGroup(groupName);
    return g && BeginHeader(g->Id, version, itemCount);
}

bool TXQStream::AddItem(int32_t id, const void* data, int64_t count) {
    ClearError();
    if (!m_pending || m_itemCounter >= m_pending->Count()) return SetResult(false, errWrite);
    TXPayloadInfo info;
    // Items with a negative id are compressed at ItemLevel, and all others are stored
    // uncompressed; ReadItem uses the same sign to decide whether to inflate.
    if (!Seek(m_writePos) || !WritePayload(*m_stream, data, count,
                                           id < 0 ? ItemLevel : static_cast<uint8_t>(clNoCompression), info))
        return SetResult(false, errWrite);
    m_pending->Entries[m_itemCounter++] = TXRResRec{info.crc, id, info.storedSize};
    m_writePos += info.storedSize;
    return true;
}

bool TXQStream::AddItem(int32_t id, TXStream& source, int64_t start, int64_t count) {
    ClearError();
    if (!m_pending || m_itemCounter >= m_pending->Count()) return SetResult(false, errWrite);
    TXPayloadInfo info;
    if (!Seek(m_writePos) || !WritePayload(*m_stream, source, start, count,
                                           id < 0 ? ItemLevel : static_cast<uint8_t>(clNoCompression), info))
        return SetResult(false, errWrite);
    m_pending->Entries[m_itemCounter++] = TXRResRec{info.crc, id, info.storedSize};
    m_writePos += info.storedSize;
    return true;
}

bool TXQStream::AddItemText(int32_t id, const std::string& utf8) {
    // The text is stored as ANSI bytes; ReadGroupItemText converts it back only for negative ids.
    return AddItem(id, Utf8ToAnsi(utf8));
}

bool TXQStream::EndHeader() {
    ClearError();
    if (!m_pending) return SetResult(false, errWrite);
    std::unique_ptr<TXRHeaderObject> h = std::move(m_pending);
    std::string table(static_cast<size_t>(h->Count()) * kEntrySize, '\0');
    // Entries that no AddItem filled are written as they were set in BeginHeader.
    for (int i = 0; i < h->Count(); ++i) {
        char* e = table.data() + i * kEntrySize;
        PutLE<int32_t>(e, static_cast<int32_t>(h->Entries[i].crc));
        PutLE<int32_t>(e + 4, h->Entries[i].id);
        PutLE<int64_t>(e + 8, h->Entries[i].size);
    }
    h->EntriesCrc = Crc32(table);
    char rec[kHeaderRecordSize] = {};
    std::memcpy(rec, kTagHeader, 4);
    PutLE<int32_t>(rec + 8, static_cast<int32_t>(h->EntriesCrc));
    PutLE<int32_t>(rec + 12, h->GroupId);
    PutLE<int32_t>(rec + 16, h->Version);
    // The 16-bit entry count is stored low byte first in two bytes.
    rec[26] = static_cast<char>(h->Count() & 0xFF);
    rec[27] = static_cast<char>(h->Count() >> 8);
    PutLE<int32_t>(rec + 4, static_cast<int32_t>(CrcOf(rec + 8, 28)));
    // The record and table are rewritten in place; then the link at the old tail is pointed past
    // the last payload and an end marker is put there.
    if (!Seek(h->Position) || !m_stream->WriteBuffer(rec, kHeaderRecordSize) ||
        !m_stream->WriteString(table) || !WriteLink(m_tail, m_writePos) || !WriteEnd(m_writePos))
        return SetResult(false, errWrite);
    m_tail = m_writePos;
    TXRGroupObject* g = FindGroupById(m_pendingGroupId);
    if (!g) {
        auto placeholder = std::make_unique<TXRGroupObject>();
        placeholder->Id = m_pendingGroupId;
        m_groups.push_back(std::move(placeholder));
        g = m_groups.back().get();
    }
    g->Headers.push_back(std::move(h));
    return true;
}

bool TXQStream::ReadItem(const TXRHeaderObject& header, int k, TXStream& dest, TXProgress* progress) {
    ClearError();
    if (!RequireFlag(qfReadable, errRead)) return false;
    if (k < 0 || k >= header.Count() || !header.Valid) return SetResult(false, errRead);
    const TXRResRec& e = header.Entries[k];
    // The destination is emptied first, so after a failed read it holds only what that read wrote.
    dest.SetSize(0);
    return ReadPayload(*m_stream, dest, m_base + header.ItemPosition(k), e.size, e.id < 0, e.crc, progress);
}

bool TXQStream::ReadItem(const TXRHeaderObject& header, int k, std::string& out) {
    TXMemoryStream m;
    bool ok = ReadItem(header, k, m);
    out = std::move(m.Bytes());
    return ok;
}

bool TXQStream::ReadGroupItem(const std::string& group, int h, int k, std::string& out, int32_t expectedId) {
    ClearError();
    out.clear();
    TXRGroupObject* g = FindGroup(group);
    TXRHeaderObject* header = g ? g->Header(h) : nullptr;
    if (!header || k < 0 || k >= header->Count()) return SetResult(false, errRead);
    // Ids are compared by absolute value, so the compression sign does not matter; an expectedId
    // of zero skips the check.
    if (expectedId != 0 && std::abs(header->Entries[k].id) != std::abs(expectedId))
        return SetResult(false, errRead);
    return ReadItem(*header, k, out);
}

bool TXQStream::ReadGroupItemText(const std::string& group, int h, int k, std::string& text) {
    std::string bytes;
    if (!ReadGroupItem(group, h, k, bytes)) return false;
    // This lookup cannot fail here, because ReadGroupItem has just found the same group and
    // header.
    TXRHeaderObject* header = FindGroup(group)->Header(h);
    text = header->Entries[k].id < 0 ? AnsiToUtf8(bytes) : bytes;
    return true;
}

bool TXQStream::Compact(TXStream& dest, TXProgress* progress) {
    ClearError();
    if (!RequireFlag(qfReadable, errRead)) return false;
    if (progress) progress->SetMax(3);
    // The file header is copied byte for byte, so the identity and its CRC are kept.
    std::string head(static_cast<size_t>(kFileHeaderSize), '\0');
    if (!Seek(0) || !m_stream->ReadBuffer(head.data(), kFileHeaderSize)) return SetResult(false, errRead);
    if (!dest.SetPosition(0) || !dest.WriteString(head)) return SetResult(false, errWrite);
    if (progress) progress->SetPosition(1);
    int headers = 0;
    for (auto& g : m_groups) headers += g->HeaderCount();
    TXProgress* steps = progress ? progress->BeginSubStep(100 / 3 * 1) : nullptr;
    if (steps) steps->SetMax(static_cast<uint32_t>(headers + 1));
    // One chain element: a link to the element's end, then the record and its payloads.
    auto copy = [&](int64_t from, int64_t size) {
        char link[kLinkSize];
        FillLink(link, dest.Position() + kLinkSize + size);
        return dest.WriteBuffer(link, kLinkSize) && m_stream->SetPosition(m_base + from) &&
               dest.CopyFrom(*m_stream, size) == size;
    };
    for (auto& g : m_groups) {
        // Placeholder groups have no record to copy, but their valid headers are still copied.
        if (!g->Valid || g->Deleted) continue;
        if (g->Position >= 0) {
            if (!copy(g->Position, kGroupRecordSize + g->DataStoredSize)) return SetResult(false, errWrite);
        }
        for (auto& h : g->Headers) {
            if (steps) steps->StepIt();
            if (!h->Valid || h->Deleted) continue;
            if (!copy(h->Position, h->TotalSize())) return SetResult(false, errWrite);
        }
    }
    // Compaction always ends the new chain with an end marker.
    char end[kLinkSize] = {};
    std::memcpy(end, kTagEnd, 4);
    if (!dest.WriteBuffer(end, kLinkSize)) return SetResult(false, errWrite);
    if (progress) progress->Finish();
    return true;
}

}  // namespace vx
