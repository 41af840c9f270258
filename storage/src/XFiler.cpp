/*
 * Implements the filer layer: the data index, filer groups, the base filer's load and save
 * dispatch, the routines that run a filer over one object, saves that replace a file through a
 * temporary file, bounded file reading, and the text and string-list filers. A factory makes a
 * filer, Prepare binds the object, and a Before hook, the operation and an After hook run in that
 * order, with failures recorded through SetResult and SetError. Safe saves write
 * "<target>.<writer>.tmp", commit it over the target, and first sweep temporary files left by
 * writers that are gone. A TXSafeSaveBatch shares a per-thread set of folders, so each folder is
 * swept only once per batch.
 */
#include "vexa/storage/XFiler.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <new>
#include <random>
#include <set>
#include <stdexcept>

#include "vexa/core/XErrors.h"
#include "vexa/core/XStrings.h"
#include "vexa/core/XSystem.h"

namespace fs = std::filesystem;

namespace vx {

// ---- data index ----

void TXDataIndexItem::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXDataIndexItem> b(p);
    b.String("XFilter", &TXDataIndexItem::XFilter);
    b.Integer("Idx", &TXDataIndexItem::Idx, -1);
}

void TXDataIndexItem::Unbind() {
    // Clears the flag and all three targets together, so no target pointer outlives the binding.
    Bound = false;
    TargetStream = nullptr;
    TargetString = nullptr;
    TargetObject = nullptr;
}

TXDataIndexItem* TXDataIndexCollection::AddEntry(const std::string& name, const std::string& filter,
                                                 uint32_t lgId) {
    TXDataIndexItem* e = Add();
    e->SetName(name);
    e->XFilter = filter;
    e->SetLgID(lgId);
    // Numbering continues after BaseCount entries; with BaseCount 2, the first added entry gets
    // Idx 1 - 1 + 2 = 2.
    e->Idx = Count() - 1 + BaseCount;
    return e;
}

// Returns the Idx of the first entry with the name, or 0 when no entry has it.
int TXDataIndexCollection::PositionOf(const std::string& name) const {
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->Name() == name) return Item(i)->Idx;
    return 0;
}

int TXDataIndexCollection::PositionOf(const std::string& name, uint32_t lgId, uint32_t ownLgId) const {
    // Three full passes: an exact lgId match wins over ownLgId, which wins over language 0,
    // wherever each sits in the list. With ("A", 0, Idx 3) and ("A", 7, Idx 4), lgId 7 gives 4;
    // lgId 5 with ownLgId 9 gives 3.
    for (uint32_t want : {lgId, ownLgId, 0u})
        for (int i = 0; i < Count(); ++i)
            if (Item(i)->Name() == name && Item(i)->LgID() == want) return Item(i)->Idx;
    return 0;
}

void TXDataIndex::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXDataIndex> b(p);
    b.Collection("DataIndex", &TXDataIndex::DataIndex);
}

// ---- groups ----

int TXFilerGroup::ElementCount() const {
    // A Collection takes precedence over a List when both are set.
    if (Collection) return Collection->Count();
    if (List) return List->Count();
    return 0;
}

TXObject* TXFilerGroup::Element(int i) const {
    if (Collection) return Collection->Item(i);
    if (List) return List->Item(i);
    return nullptr;
}

// Clears whichever of the two is set, both if both, and always reports success.
bool TXFilerGroup::ClearTarget() {
    if (Collection) Collection->Clear();
    if (List) List->Clear();
    return true;
}

// The main text is written only with write option 1. Elements come only from the Collection; a
// List is not written here.
std::string TXFilerGroup::GroupText() {
    std::string out;
    if (HasOption(WriteOptions, 1)) out += MainText();
    if (Collection)
        for (int i = 0; i < Collection->Count(); ++i) out += ElementText(Collection->Item(i));
    return out;
}

// ---- filer ----

void TXFiler::Prepare(TXObject* obj, int kind) {
    // Groups from an earlier preparation are dropped, so groups added before this call are lost.
    Prepared = obj;
    Kind = kind;
    Groups.Clear();
}

bool TXFiler::LoadFromText(const std::string& utf8) {
    // Text and raw loads both become a byte stream, so a filer that overrides only LoadFromStream
    // handles all three forms.
    TXRawStringStream s(utf8);
    return LoadFromStream(s);
}

bool TXFiler::LoadFromRaw(const std::string& bytes) {
    TXRawStringStream s(bytes);
    return LoadFromStream(s);
}

// The base filer cannot load; derived filers override this, otherwise the load fails with errRead.
bool TXFiler::LoadFromStream(TXStream&) {
    return SetResult(false, errRead);
}

bool TXFiler::MergeFromText(const std::string& utf8) {
    TXRawStringStream s(utf8);
    return MergeFromStream(s);
}

bool TXFiler::MergeFromStream(TXStream&) {
    return SetResult(false, errRead);
}

bool TXFiler::SaveToText(std::string& utf8) {
    TXRawStringStream s;
    bool ok = SaveToStream(s);
    // Whatever was written is handed back even when the save failed.
    utf8 = s.DataString();
    return ok;
}

bool TXFiler::SaveToRaw(std::string& bytes) {
    // Calls the base SaveToText explicitly, so raw bytes are exactly what SaveToStream writes,
    // whatever a derived SaveToText does.
    return TXFiler::SaveToText(bytes);
}

bool TXFiler::SaveToStream(TXStream&) {
    return SetResult(false, errWrite);
}

bool TXFiler::SaveIntoFile(const std::string&) {
    return SetResult(false, errWrite);
}

bool TXFiler::Load(TXStream& stream) {
    ClearError();
    // lmReplace empties every group's target before loading, lmOver loads on top of what is there,
    // and lmMerge merges; any other mode fails with errRead.
    switch (LoadMode) {
        case lmReplace:
            for (int i = 0; i < Groups.Count(); ++i) Groups.Item(i)->ClearTarget();
            return LoadFromStream(stream);
        case lmOver:
            return LoadFromStream(stream);
        case lmMerge:
            return MergeFromStream(stream);
        default:
            return SetResult(false, errRead);
    }
}

bool TXFiler::LoadFile(const std::string& fileName) {
    ClearError();
    TXFileStream f;
    if (!f.Open(fileName, fmOpenRead))
        return SetResult(false, errFileOpen, f.LastErrorCode(), 0, fileName + ": " + f.LastError());
    return Load(f);
}

bool TXFiler::SaveFile(const std::string& fileName) {
    ClearError();
    TXFileStream f;
    if (!f.Open(fileName, fmCreate))
        return SetResult(false, errFileOpen, f.LastErrorCode(), 0, fileName + ": " + f.LastError());
    // Flushing is part of success, so a write that fails only when buffered data reach the file
    // still fails the save.
    return SaveToStream(f) && f.Flush();
}

// ---- convenience ----

namespace {
// Only std::bad_alloc and std::length_error are turned into failures; other exceptions pass
// through. The After hook runs only when the Before hook and the operation both succeeded, and its
// result is ignored.
template <class Op>
bool RunFiler(TXObject& obj, const TXFilerFactory& factory, int kind, TXProgress* progress, int raise,
              bool load, Op op) {
    ClearError();
    std::unique_ptr<TXFiler> filer = factory();
    filer->Progress = progress;
    filer->Prepare(&obj, kind);
    bool ok = false;
    try {
        ok = load ? filer->BeforeLoad() : filer->BeforeSave();
        if (ok) ok = op(*filer);
        if (ok) {
            if (load)
                filer->AfterLoad();
            else
                filer->AfterSave();
        }
    } catch (const std::bad_alloc&) {
        ok = SetResult(false, load ? errRead : errWrite, 0, 0, "not enough memory");
    } catch (const std::length_error&) {
        ok = SetResult(false, load ? errRead : errWrite, 0, 0, "not enough memory");
    }
    if (!ok) {
        // Read before SetFirstError is called; the exception carries this code, or errRead /
        // errWrite when no code was recorded.
        int32_t code = GetErrorCode();
        SetFirstError(load ? errRead : errWrite);
        if (raise == 1) throw EXError(code ? code : (load ? errRead : errWrite));
    }
    return ok;
}
}  // namespace

bool LoadObjectFromRaw(TXObject& obj, const TXFilerFactory& filer, int kind, const std::string& bytes,
                       TXProgress* progress, int raise) {
    return RunFiler(obj, filer, kind, progress, raise, true,
                    [&](TXFiler& f) { return f.LoadFromRaw(bytes); });
}

bool LoadObjectFromStream(TXObject& obj, const TXFilerFactory& filer, int kind, TXStream& stream,
                          TXProgress* progress, int raise, uint8_t mode) {
    return RunFiler(obj, filer, kind, progress, raise, true, [&](TXFiler& f) {
        // The caller's mode is set before Load so that Load's mode switch applies.
        f.LoadMode = mode;
        return f.Load(stream);
    });
}

bool LoadObjectFromFile(TXObject& obj, const TXFilerFactory& filer, int kind, const std::string& fileName,
                        TXProgress* progress, int raise) {
    std::error_code ec;
    // A missing or non-regular file is reported as errFileNotFound before any filer is made, and
    // raise goes straight to SetError.
    if (!fs::is_regular_file(PathFromUtf8(fileName), ec)) {
        SetError(errFileNotFound, 0, fileName, raise);
        return false;
    }
    return RunFiler(obj, filer, kind, progress, raise, true,
                    [&](TXFiler& f) { return f.LoadFile(fileName); });
}

bool SaveObjectToStream(TXObject& obj, const TXFilerFactory& filer, int kind, TXStream& stream,
                        TXProgress* progress, int raise) {
    return RunFiler(obj, filer, kind, progress, raise, false,
                    [&](TXFiler& f) { return f.SaveToStream(stream); });
}

bool SaveObjectToFile(TXObject& obj, const TXFilerFactory& filer, int kind, const std::string& fileName,
                      TXProgress* progress, int raise) {
    return RunFiler(obj, filer, kind, progress, raise, false,
                    [&](TXFiler& f) { return f.SaveFile(fileName); });
}

namespace {

constexpr const char* kTempSuffix = ".tmp";

// The writer part of a temporary name of Target's ("<target>.<writer>.tmp"); empty when the name is none.
std::string WriterOf(const std::string& entry, const std::string& target) {
    // Example: target "a.vx" and entry "a.vx.123-2.tmp" (14 bytes) give prefix "a.vx." (5 bytes)
    // and a writer of 14 - 5 - 4 = 5 bytes, "123-2". The "<=" test rejects an empty writer.
    const std::string prefix = target + ".";
    if (entry.size() <= prefix.size() + 4 || entry.compare(0, prefix.size(), prefix) != 0 ||
        entry.compare(entry.size() - 4, 4, kTempSuffix) != 0)
        return {};
    return entry.substr(prefix.size(), entry.size() - prefix.size() - 4);
}

// The process a writer part names: "<id>" or "<id>-<n>"; false for the random writers of a process without
// a probe.
bool ProcessOf(const std::string& writer, uint64_t& process) {
    const std::string id = writer.substr(0, writer.find('-'));
    // At most 19 digits keeps the value below 10^19, which fits in 64 bits, so stoull cannot
    // overflow. Random tokens start with "r" and are rejected here.
    if (id.empty() || id.size() > 19 || id.find_first_not_of("0123456789") != std::string::npos) return false;
    process = std::stoull(id);
    return true;
}

// This process's writer part: its id, or a random token when the platform set no probe.
std::string OwnWriter() {
    if (IXProcessProbe* probe = ProcessProbe()) return std::to_string(probe->CurrentProcess());
    // One generator per thread, seeded once; the token is "r" followed by 16 lowercase hexadecimal
    // digits.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char token[24];
    std::snprintf(token, sizeof token, "r%016llx", static_cast<unsigned long long>(random()));
    return token;
}

}  // namespace

std::string FreeTempName(const std::string& fileName) {
    const std::string own = OwnWriter();
    std::error_code ec;
    for (int n = 1; n < 1000; ++n) {
        const std::string writer = n == 1 ? own : own + "-" + std::to_string(n);
        const std::string candidate = fileName + "." + writer + kTempSuffix;
        if (!fs::exists(PathFromUtf8(candidate), ec) && !ec) return candidate;
    }
    return {};
}

namespace {

// Removes the stale temporary files of a folder whose writer part WriterOf finds in an entry's name.
template <class WriterOfEntry>
int RemoveStale(const fs::path& folder, WriterOfEntry writerOf) {
    IXProcessProbe* probe = ProcessProbe();
    // Without a probe, self is 0 and no name is judged by its process.
    const uint64_t self = probe ? probe->CurrentProcess() : 0;
    const auto now = fs::file_time_type::clock::now();
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    int removed = 0;
    // Iteration stops at the first directory error; increment(ec) reports it instead of throwing.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string writer = writerOf(Utf8FromPath(it->path().filename()));
        if (writer.empty() || !it->is_regular_file(ec)) continue;
        uint64_t process = 0;
        bool stale = false;
        // A numeric writer belonging to another process that is no longer running is stale right
        // away. Every other case falls to the age test below, including this process's own id.
        if (probe && ProcessOf(writer, process)) stale = process != self && !probe->IsRunning(process);
        if (!stale) {
            // A writer that cannot be asked about (a random token, no probe, an id that runs again): one that
            // has not written for this long is gone.
            std::error_code timeError;
            const auto written = it->last_write_time(timeError);
            stale = !timeError && now - written > kStaleTempAge;
        }
        std::error_code removeError;
        // Removal failures are ignored; only files actually removed are counted.
        if (stale && fs::remove(it->path(), removeError)) ++removed;
    }
    return removed;
}

fs::path FolderOf(const fs::path& target) {
    // A bare file name sweeps the current folder ".".
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// The folders a batch of this thread has looked at.
thread_local std::set<std::string>* t_batchFolders = nullptr;

}  // namespace

// The outermost batch on a thread allocates the folder set. Nested batches see it already set,
// remember it in m_outer and share it.
TXSafeSaveBatch::TXSafeSaveBatch() : m_outer(t_batchFolders) {
    if (!t_batchFolders) t_batchFolders = new std::set<std::string>;
}

TXSafeSaveBatch::~TXSafeSaveBatch() {
    // Only the outermost batch, whose m_outer was null, frees the set and clears the thread's
    // pointer.
    if (!m_outer) {
        delete t_batchFolders;
        t_batchFolders = nullptr;
    }
}

int RemoveStaleTempFiles(const std::string& fileName) {
    const fs::path target = PathFromUtf8(fileName);
    const std::string name = Utf8FromPath(target.filename());
    // A path with no file name (for example, one ending in a separator) sweeps nothing.
    if (name.empty()) return 0;
    return RemoveStale(FolderOf(target), [&name](const std::string& entry) { return WriterOf(entry, name); });
}

namespace {
// Before a save: the leftovers of the target, or in a batch those of the whole folder at its first save.
void RemoveLeftovers(const std::string& fileName) {
    // Outside a batch, each save sweeps only its own target's leftovers. Inside one, the first
    // save into a folder sweeps every name there that looks like a temporary file, and later saves
    // into the same folder find it already in the set and skip the sweep.
    if (!t_batchFolders) {
        RemoveStaleTempFiles(fileName);
        return;
    }
    const fs::path folder = FolderOf(PathFromUtf8(fileName));
    if (!t_batchFolders->insert(Utf8FromPath(folder)).second) return;
    RemoveStale(folder, [](const std::string& entry) {
        // "<target>.<writer>.tmp": the writer has no dot.
        if (entry.size() <= 4 || entry.compare(entry.size() - 4, 4, kTempSuffix) != 0) return std::string();
        // Example: "a.vx.123.tmp" (12 bytes); searching back from index 7 finds the dot at 4, so
        // the writer is substr(5, 12 - 4 - 4 - 1 = 3), "123". A dot at 0 means there is no target
        // part.
        const size_t dot = entry.rfind('.', entry.size() - 5);
        if (dot == std::string::npos || dot == 0) return std::string();
        std::string writer = entry.substr(dot + 1, entry.size() - 4 - dot - 1);
        // Only names this program gives: "<id>", "<id>-<n>" or "r" and 16 hexadecimal digits.
        uint64_t process = 0;
        const bool random = writer.size() == 17 && writer[0] == 'r' &&
                            writer.find_first_not_of("0123456789abcdef", 1) == std::string::npos;
        const size_t dash = writer.find('-');
        // "counted" allows no dash, or a dash followed by at least one digit and nothing else;
        // ProcessOf then demands digits before the dash.
        const bool counted = dash == std::string::npos ||
                             (dash + 1 < writer.size() &&
                              writer.find_first_not_of("0123456789", dash + 1) == std::string::npos);
        return random || (counted && ProcessOf(writer, process)) ? writer : std::string();
    });
}
}  // namespace

namespace {
// Creates the folder, gets a free temporary name, writes through Write, then replaces the target.
template <class Write>
bool SafeReplace(const std::string& fileName, Write write, bool durable = true) {
    fs::path target = PathFromUtf8(fileName);
    std::error_code ec;
    // A failure to create the folder is not reported here; opening the temporary file then fails.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // What writers that died in the middle of a save of this file left behind goes first.
    RemoveLeftovers(fileName);
    std::string tmp = FreeTempName(fileName);
    if (tmp.empty()) return SetResult(false, errWrite, 0, 0, fileName + ": no free temporary name");
    bool ok = write(tmp);
    if (ok) {
        std::string why;
        // durable chooses CommitFile, otherwise CommitDerivedFile; why carries the reason into the
        // error.
        ok = durable ? CommitFile(tmp, fileName, why) : CommitDerivedFile(tmp, fileName, why);
        if (!ok) SetError(errWrite, 0, fileName + ": " + why);
    }
    // On any failure the previous file stays as it was and no temporary file is left behind.
    if (!ok) fs::remove(PathFromUtf8(tmp), ec);
    // errWrite is set only when no more specific code was recorded along the way.
    if (!ok && GetErrorCode() == 0) SetError(errWrite);
    return ok;
}
}  // namespace

bool SafeSaveObjectToFile(TXObject& obj, const TXFilerFactory& filer, int kind, const std::string& fileName,
                          TXProgress* progress, int raise) {
    ClearError();
    bool ok = SafeReplace(fileName, [&](const std::string& tmp) {
        // The inner save runs with raise 0, so nothing is thrown before SafeReplace removes the
        // temporary file; raise is honoured afterwards.
        return SaveObjectToFile(obj, filer, kind, tmp, progress, 0);
    });
    if (!ok) {
        SetFirstError(errWrite);
        if (raise == 1) RaiseError();
    }
    return ok;
}

bool SafeWriteFile(const std::string& fileName, const std::string& bytes) {
    ClearError();
    return SafeReplace(fileName, [&](const std::string& tmp) {
        TXFileStream f;
        if (!f.Open(tmp, fmCreate))
            return SetResult(false, errFileOpen, f.LastErrorCode(), 0, tmp + ": " + f.LastError());
        // The write and the flush must both succeed; the error names the temporary path.
        return SetResult(f.WriteString(bytes) && f.Flush(), errWrite, 0, 0, tmp);
    });
}

namespace {
// The producer receives a sink that writes each chunk. After the first short write the sink skips
// all further writes and keeps returning false; zero-size chunks are ignored. Success needs the
// producer's true, no short write and a successful Flush.
bool WriteFileWith(const std::string& fileName,
                   const std::function<bool(const std::function<bool(const void*, size_t)>&)>& write,
                   bool durable) {
    ClearError();
    return SafeReplace(
        fileName,
        [&](const std::string& tmp) {
            TXFileStream f;
            if (!f.Open(tmp, fmCreate))
                return SetResult(false, errFileOpen, f.LastErrorCode(), 0, tmp + ": " + f.LastError());
            bool failed = false;
            const bool made = write([&](const void* data, size_t size) {
                if (!failed && size > 0 &&
                    f.Write(data, static_cast<int64_t>(size)) != static_cast<int64_t>(size))
                    failed = true;
                return !failed;
            });
            return SetResult(made && !failed && f.Flush(), errWrite, 0, 0, tmp);
        },
        durable);
}
}  // namespace

bool SafeWriteFileWith(const std::string& fileName,
                       const std::function<bool(const std::function<bool(const void*, size_t)>&)>& write) {
    return WriteFileWith(fileName, write, true);
}

// Identical to SafeWriteFileWith except that the result is committed through CommitDerivedFile.
bool WriteDerivedFileWith(const std::string& fileName,
                          const std::function<bool(const std::function<bool(const void*, size_t)>&)>& write) {
    return WriteFileWith(fileName, write, false);
}

bool ReadFileBytes(const std::string& fileName, std::string& bytes) {
    ClearError();
    bytes.clear();
    std::error_code ec;
    // Folders are refused before opening; on every failure the bytes are left empty.
    if (fs::is_directory(PathFromUtf8(fileName), ec))
        return SetResult(false, errFileOpen, 0, 0, fileName + ": it is a folder, not a file");
    TXFileStream f;
    if (!f.Open(fileName, fmOpenRead))
        return SetResult(false, errFileOpen, f.LastErrorCode(), 0, fileName + ": " + f.LastError());
    if (f.ReadAll(bytes)) return true;
    bytes.clear();
    return SetResult(false, errRead, f.LastErrorCode(), 0,
                     fileName + (f.LastError().empty() ? std::string() : ": " + f.LastError()));
}

bool ReadRegularFile(const std::string& fileName, std::string& bytes, int64_t maxSize, std::string* why) {
    ClearError();
    bytes.clear();
    auto refuse = [&](int32_t code, const std::string& reason) {
        if (why) *why = reason;
        return SetResult(false, code, 0, 0, fileName + ": " + reason);
    };
    std::error_code ec;
    // The status of what a link points to: a link to a device is a device.
    const fs::file_status status = fs::status(PathFromUtf8(fileName), ec);
    // Tested before ec so that a missing file gets errFileNotFound rather than the generic open
    // error.
    if (status.type() == fs::file_type::not_found) return refuse(errFileNotFound, "there is no such file");
    if (ec) return refuse(errFileOpen, ec.message());
    if (fs::is_directory(status)) return refuse(errFileOpen, "it is a folder, not a file");
    if (!fs::is_regular_file(status))
        return refuse(errFileOpen, "it is not a plain file but a device, a pipe or a socket");
    const uintmax_t size = fs::file_size(PathFromUtf8(fileName), ec);
    const std::string tooLarge = "it is larger than " + std::to_string(maxSize) + " bytes";
    // When the size cannot be read, this test is skipped and the read loop alone enforces the
    // limit.
    if (!ec && size > static_cast<uintmax_t>(maxSize)) return refuse(errRead, tooLarge);
    TXFileStream f;
    if (!f.Open(fileName, fmOpenRead)) return refuse(errFileOpen, f.LastError());
    // At most one byte past the limit: a file that grows while it is read is refused too.
    char buffer[64 * 1024];
    for (;;) {
        const int64_t n = f.Read(buffer, sizeof buffer);
        if (n < 0) return refuse(errRead, f.LastError().empty() ? "it cannot be read" : f.LastError());
        if (n == 0) return true;
        // With maxSize 100, a file of 100 bytes is accepted and one of 101 is refused, even if it
        // grew after the size check.
        if (static_cast<int64_t>(bytes.size()) + n > maxSize) {
            bytes.clear();
            return refuse(errRead, tooLarge);
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

// ---- text filers ----

bool TXTextFiler::LoadFromStream(TXStream& stream) {
    std::string bytes;
    if (!stream.ReadAll(bytes)) return SetResult(false, errRead);
    // Stream bytes are taken as ANSI and converted, so LoadFromText and MergeFromText always
    // receive UTF-8.
    return LoadFromText(AnsiToUtf8(bytes));
}

bool TXTextFiler::MergeFromStream(TXStream& stream) {
    std::string bytes;
    if (!stream.ReadAll(bytes)) return SetResult(false, errRead);
    return MergeFromText(AnsiToUtf8(bytes));
}

bool TXTextFiler::SaveToStream(TXStream& stream) {
    std::string text;
    if (!SaveToText(text)) return false;
    // The reverse of loading: UTF-8 text is written as ANSI bytes.
    return SetResult(stream.WriteString(Utf8ToAnsi(text)), errWrite);
}

bool TXTextFiler::SaveToText(std::string& utf8) {
    utf8.clear();
    // Group texts are concatenated in group order.
    for (int i = 0; i < Groups.Count(); ++i) utf8 += Groups.Item(i)->GroupText();
    return true;
}

bool TXTextFiler::SaveToRaw(std::string& bytes) {
    bytes.clear();
    // Raw text is concatenated without any conversion.
    for (int i = 0; i < Groups.Count(); ++i) bytes += Groups.Item(i)->GroupRawText();
    return true;
}

bool TXTextFiler::LoadFromText(const std::string&) {
    return SetResult(false, errRead);
}
bool TXTextFiler::MergeFromText(const std::string&) {
    return SetResult(false, errRead);
}

bool TXStringsFiler::LoadFromText(const std::string& utf8) {
    // A missing Lines target fails before anything is cleared.
    if (!Lines) return SetResult(false, errRead);
    // Whitespace around the whole text is trimmed, so blank lines at the start and end are
    // dropped.
    size_t a = utf8.find_first_not_of(" \t\r\n");
    size_t b = utf8.find_last_not_of(" \t\r\n");
    std::string trimmed = a == std::string::npos ? std::string() : utf8.substr(a, b - a + 1);
    Lines->clear();
    size_t start = 0;
    while (start <= trimmed.size() && !trimmed.empty()) {
        size_t e = trimmed.find_first_of("\r\n", start);
        Lines->push_back(trimmed.substr(start, e == std::string::npos ? std::string::npos : e - start));
        if (e == std::string::npos) break;
        // CR LF, a lone CR and a lone LF each end a line. "a\r\n\r\nb" gives "a", "" and "b";
        // empty or all-whitespace text gives no lines.
        start = e + ((trimmed[e] == '\r' && e + 1 < trimmed.size() && trimmed[e + 1] == '\n') ? 2 : 1);
    }
    return true;
}

bool TXStringsFiler::SaveToText(std::string& utf8) {
    utf8.clear();
    if (!Lines) return SetResult(false, errWrite);
    // Every line gets CR LF, the last one included; loading trims that trailing break again.
    for (const std::string& l : *Lines) utf8 += l + "\r\n";
    return true;
}

void RegisterFilerClasses() {
    // Registers the data-index classes.
    TXClassRegistry::RegisterClasses<TXDataIndex, TXDataIndexItem>();
}

}  // namespace vx
