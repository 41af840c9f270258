// The data of one download job: its servers, parameter lines, time stamp, files, the filer that reads the
// server's answer and the object it reads into.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vexa/core/XTime.h"
#include "vexa/net/XNetData.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/storage/XFiler.h"

namespace vx {

// Job options (bits of one byte).
enum : uint8_t {
    joToMemory = 1,     // answers go into memory instead of files
    joCgi = 2,          // the main request is a CGI request through the server list
    joTimeStamp = 4,    // check the time stamp before the main request
    joDownloadList = 8  // after the main request, download the files the answer listed
};

// Size modes.
enum : uint8_t { smAllKnown = 1, smOneUnknown = 2, smSeveral = 3 };

class TXNetFileItem {
public:
    std::string Source;       // address
    std::string Destination;  // file path (empty: in memory)
    std::string Extra;        // cleared on creation
    TXStrings Params;         // post parameter lines
    bool Post = false;        // fetched by POST (parameter lines were given), else GET
    std::string Response;     // the answer of an in-memory item
    int64_t Size = -1;        // bytes, -1 unknown
    bool AskForName = false;
    bool OpenWhenDone = false;
    bool Done = false;
    std::string ParamText() const;
};

class TXNetFileCollection {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    TXNetFileItem& Item(int i) const { return *m_items.at(static_cast<size_t>(i)); }
    TXNetFileItem* Find(const std::string& source) const;
    // An item with the same source, destination and parameter text is reused, else one is added.
    TXNetFileItem& AddOrReuse(const std::string& source, const std::string& destination,
                              const TXStrings& params = {});
    TXNetFileItem& Add();
    void Delete(int i);
    void Clear() { m_items.clear(); }
    bool AllSizesKnown() const;
    bool AnyAsksForName() const;
    bool AnyOpensWhenDone() const;
    // The size of item i (-1 unknown or out of range).
    int64_t SizeOf(int i) const;
    void Assign(const TXNetFileCollection& other);

private:
    std::vector<std::unique_ptr<TXNetFileItem>> m_items;
};

// Checks a completely downloaded file before it replaces its destination; false refuses it.
using TXDownloadCheck = std::function<bool(const std::string& tempPath, const std::string& destination)>;

class TXInternetDataFiler {
public:
    TXInternetDataFiler();
    ~TXInternetDataFiler();

    TXServerCollection Servers;                   // the job's servers (a copy)
    TXServerCollection* CallerServers = nullptr;  // updated when the job refreshed its list
    bool ServersRefreshed = false;
    TXStrings RefreshParams, TimeStampParams, MainParams;
    std::string ScriptPath;   // appended to a server's base address
    std::string RefreshPath;  // the script of the server-list refresh
    std::string AnswerBase;   // the base address of the server that answered
    TXDateTime TimeStamp = 0;
    TXNetFileCollection Files;
    // Reads the answer's data into the target (prepared for it by the caller).
    std::unique_ptr<TXFiler> Filer;
    std::unique_ptr<TXObject> Target;
    // Or a plain reader of the answer's data.
    std::function<bool(const std::string& data)> Reader;
    uint8_t SizeMode = smSeveral;
    uint8_t Options = 0;
    // Every file is checked before it is installed (a photo pack must open as a pack).
    TXDownloadCheck Check;
    // The longest answer held in memory (a photo-pack list carries whole packs).
    int64_t MaxMemoryBytes = kMaxCgiAnswerSize;
};

}  // namespace vx
