// The content server's side of the catalogue requests: a published folder read into answers. The folder is
// read again for every request, so publishing is copying files; the layout is in docs/content-server.md.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "vexa/core/XProperties.h"

namespace vx::tool {

class TXContentFolder {
public:
    explicit TXContentFolder(std::string folder) : m_folder(std::move(folder)) {}
    const std::string& Folder() const { return m_folder; }

    // The answer (the whole CGI envelope) of a script to form parameters; false for a script it does not
    // know. Base is this server's own address as the client reached it ("http://127.0.0.1:8080").
    bool Answer(const std::string& script, const std::map<std::string, std::string>& params,
                const std::string& base, std::string& answer);

    // The published file behind a download path ("/packs/NAME.wfp", "/editions/EDITION/NAME.wfp"), looked up
    // among the files that are there (never a path made of the request); empty when there is none.
    std::string FileFor(const std::string& path) const;

private:
    std::string ServerList(const std::string& base) const;
    std::string MainCatalogue(const std::string& base);
    std::string EditionsCatalogue(const std::string& base);
    std::string EditionTest() const;
    std::string EditionFiles(const std::string& edids) const;
    bool PackFiles(const std::string& name, std::string& data) const;
    // The bytes of a catalogue item file made for a pack or an edition, kept while its sources do not change.
    std::string CachedItem(const std::string& key, const std::string& signature,
                           const std::function<std::string()>& make);

    std::string m_folder;
    std::mutex m_lock;
    std::map<std::string, std::pair<std::string, std::string>> m_items;  // key -> (signature, bytes)
};

// Writes a small content folder from the demo pack beside the program: the pack, its catalogue text, and an
// edition that holds it. False when there is no demo pack.
bool WriteDemoContent(const std::string& folder, std::string& why);

}  // namespace vx::tool
