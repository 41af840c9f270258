// The content server's side of the catalogue requests: a published folder read into answers. The folder is
// read again for every request, so publishing is copying files; the layout is in docs/content-server.md.
// Only regular files that lie inside the folder once every symbolic link is followed are published.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vexa/core/XProperties.h"

namespace vx::tool {

// An answer in three parts: Head, then the bytes of File with the tag entities encoded, then Tail. Without a
// file Head is the whole answer. A pack is sent this way so that it is never held in memory as a whole.
struct TXContentAnswer {
    std::string Head;
    std::string File;          // where the published pack really lies; empty for none
    uint64_t FileSize = 0;     // its length on disk when the answer was made
    uint64_t EncodedSize = 0;  // its length once encoded
    std::string Tail;
    uint64_t Size() const { return Head.size() + EncodedSize + Tail.size(); }
};

// Gives an answer from its start to its end in pieces of a bounded size, the file read and encoded block by
// block. Next is false when the file can no longer be read or no longer has the length it was published with.
class TXAnswerReader {
public:
    explicit TXAnswerReader(const TXContentAnswer& answer);
    ~TXAnswerReader();
    // The following piece; an empty piece at the end.
    bool Next(std::string& piece);

private:
    struct State;
    std::unique_ptr<State> m;
};

// A published file: the name it is published under, where it is listed and where it really lies.
struct TXPublishedFile {
    std::string stem;
    std::filesystem::path path;
    std::filesystem::path real;
};

// An edition: a folder of packs; its number from "edition" in EDITION.txt, else the number of its packs.
struct TXPublishedEdition {
    std::string name;
    std::vector<TXPublishedFile> packs;
    std::map<std::string, std::string> keys;
    int number = 0;
};

class TXContentFolder {
public:
    explicit TXContentFolder(std::string folder) : m_folder(std::move(folder)) {}
    const std::string& Folder() const { return m_folder; }

    // The answer (the whole CGI envelope) of a script to form parameters; false for a script it does not
    // know. Base is this server's own address as the client reached it ("http://127.0.0.1:8080").
    bool Answer(const std::string& script, const std::map<std::string, std::string>& params,
                const std::string& base, TXContentAnswer& answer);

    // What the folder publishes now: the packs of the main catalogue, by name, and the editions with theirs.
    std::vector<TXPublishedFile> PublishedPacks();
    std::vector<TXPublishedEdition> PublishedEditions();

    // The part file of a published ad ("/ads/BILLBOARD/NAME.part"): the ad's picture with its click address,
    // made from the files that are there; false when there is no such ad.
    bool AdPartFor(const std::string& path, std::string& bytes);
    // The addresses of the part files of every published ad.
    std::vector<std::string> AdPartPaths();

    // The published pack behind a download path ("/packs/NAME.wfp", "/editions/EDITION/NAME.wfp"), looked up
    // among the files that are there (never a path made of the request): where it really lies, or empty.
    std::string FileFor(const std::string& path);

private:
    // The regular files of a folder, inside the published folder once every link is followed, with an
    // extension and a safe name; packs only when they open as packs.
    std::vector<TXPublishedFile> Packs(const std::filesystem::path& root, const std::filesystem::path& dir);
    std::vector<TXPublishedEdition> Editions(const std::filesystem::path& root);
    bool OpensAsPack(const TXPublishedFile& pack);
    // The length of a pack once encoded for ffoto.cgi, counted once per version of the file; -1 when it
    // cannot be read.
    int64_t EncodedSize(const TXPublishedFile& pack);
    std::string ServerList(const std::filesystem::path& root, const std::string& base) const;
    std::string MainCatalogue(const std::filesystem::path& root, const std::string& base);
    std::string EditionsCatalogue(const std::filesystem::path& root, const std::string& base);
    std::string EditionTest(const std::filesystem::path& root);
    std::string EditionFiles(const std::filesystem::path& root, const std::string& edids);
    // The ads of "ads/" as the advertising answer, and the time of their newest change ("YYYY.MM.DD HH:MM").
    std::string AdvAnswer(const std::filesystem::path& root);
    std::string AdvStamp(const std::filesystem::path& root);
    bool PackFiles(const std::filesystem::path& root, const std::string& name, TXContentAnswer& answer);
    // The bytes of a catalogue item file made for a pack or an edition, kept while its sources do not change.
    std::string CachedItem(const std::string& key, const std::string& signature,
                           const std::function<std::string()>& make);

    std::string m_folder;
    std::mutex m_lock;
    std::map<std::string, std::pair<std::string, std::string>> m_items;  // key -> (signature, bytes)
    // What is known of a pack file while its signature does not change.
    struct PackFacts {
        std::string signature;
        bool opens = false;
        int64_t encoded = -1;  // its length once encoded, -1 until counted
    };
    std::map<std::string, PackFacts> m_packs;  // by the pack's real path
};

// Writes a small content folder from the demo pack beside the program: the pack, its catalogue text, and an
// edition that holds it. False when there is no demo pack.
bool WriteDemoContent(const std::string& folder, std::string& why);

}  // namespace vx::tool
