// The installed photo packs: the headers of every pack file found in the search folders, in list order
// (newest PackDate first, then by title), and the walk through all their photos by "pack!photo" names.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vexa/core/XComponent.h"
#include "vexa/packs/XFotoPack.h"

namespace vx {

class TXProgress;

struct TXFotoPosition {
    int Pack = 0;
    int Foto = 0;
    friend bool operator==(const TXFotoPosition&, const TXFotoPosition&) = default;
};

class TXFotoPackHeaders : public TXComponent {
    VX_CLASS(TXFotoPackHeaders, TXComponent)
public:
    using TXComponent::TXComponent;

    static constexpr TXFotoPackTypes kDefaultTypes = FotoPackTypeBit(fpFolder) | FotoPackTypeBit(fpList) |
                                                     FotoPackTypeBit(fpDFoto) | FotoPackTypeBit(fpFoto) |
                                                     FotoPackTypeBit(fpVexa) | FotoPackTypeBit(fpCustomVexa);
    TXFotoPackTypes Types = kDefaultTypes;
    // Scanned in this order; "<exe>Pictures/", "<data>Pictures/", "<data>MyPictures/" unless changed.
    std::vector<std::string> SearchFolders = DefaultSearchFolders();
    uint32_t LgID = 9;  // the language the titles are resolved for

    static std::vector<std::string> DefaultSearchFolders();

    // Rebuilds the list; unreadable folders and files are skipped. One progress step per folder.
    void Refresh(TXProgress* progress = nullptr);

    int Count() const { return static_cast<int>(m_headers.size()); }
    const TXFotoPackHeader& Header(int i) const { return *m_headers[static_cast<size_t>(i)]; }
    // Adds a copy of a header as a scan would, and sorts the list again.
    void AddHeader(const TXFotoPackHeader& header);
    void Clear() { m_headers.clear(); }

    // Positions of a file (full or relative name, compared without regard to case); −1 when not listed.
    int IndexOfFile(const std::string& fileName) const;
    int IndexOfName(const std::string& relativeName) const;
    // True when a listed pack's file has this name, without its folder (compared without regard to case):
    // a copy of a pack may lie in any of the search folders.
    bool HasFileNamed(const std::string& name) const;
    // The header of the pack a "pack!photo" name lies in, or null.
    const TXFotoPackHeader* HeaderOfFoto(const std::string& fotoName) const;
    // The pack of a photo that the user may delete: a pack file (not a folder or list of the user's own
    // pictures) lying directly in one of Folders (the data folder's picture folders; the program's own pack
    // lies elsewhere). Null when it may not, or when the photo is unknown. Title is the pack's name for
    // messages (its title, else its file name; the photo's pack name when unknown).
    const TXFotoPackHeader* DeletablePackOf(const std::string& fotoName,
                                            const std::vector<std::string>& folders,
                                            std::string& title) const;
    // Removes the file of a photo's pack when DeletablePackOf allows it; false when it does not or the file
    // cannot be removed. The list is not refreshed.
    bool DeletePackFile(const std::string& fotoName, const std::vector<std::string>& folders) const;

    // An unknown pack gives pack 0, an unknown photo photo 0.
    TXFotoPosition PositionOf(const std::string& fotoName) const;
    // "pack!photo", or empty for an invalid position.
    std::string NameOf(const TXFotoPosition& pos) const;
    TXFotoPosition RandomPosition(const std::function<int(int)>& below) const;
    // Wrap across packs (those without photos are passed over); false when no pack has photos.
    bool PriorPosition(const TXFotoPosition& pos, TXFotoPosition& out) const;
    bool NextPosition(const TXFotoPosition& pos, TXFotoPosition& out) const;
    std::string PriorFotoName(const std::string& fotoName) const;
    std::string NextFotoName(const std::string& fotoName) const;
    bool ForceCopyright(const std::string& fotoName) const;

    // The identifiers of the installed packs, each followed by ";".
    std::string InstalledIDs() const;
    // The publishers whose packs ask for their own advertising (UseAdv one of the client kinds), in list
    // order, each once: the client list of the advertising refresh.
    std::vector<std::string> PublisherClients() const;
    // True when a listed pack has this (non-empty) ID.
    bool IsInstalledID(const std::string& id) const;
    // The catalogue filter: removes every entry whose identifier is the ID of an installed pack.
    template <class Entries, class IdOf>
    void RemoveInstalled(Entries& entries, IdOf idOf) const {
        std::erase_if(entries, [&](const auto& e) { return IsInstalledID(idOf(e)); });
    }
    // Appends a copy of every photo thumbnail of a listed pack, named with the photo's full name.
    bool Thumbnails(const std::string& fileName, TXThnImageCollection& out) const;

private:
    void ScanFolder(const std::string& folder, const std::string& written, TXProgress* progress);
    void Sort();
    std::vector<std::unique_ptr<TXFotoPackHeader>> m_headers;
};

}  // namespace vx
