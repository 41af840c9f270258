// The pack engine: keeps one listed pack open, loads the photo the wallpaper needs, and reads the pack file
// again only when another pack or a load kind the open pack does not hold is asked for.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "vexa/core/XGears.h"
#include "vexa/packs/XFotoPackHeaders.h"

namespace vx {

// One template pack per pack type; an opened pack starts as a copy of its type's template.
class TXInitFotoPacks : public TXComponent {
    VX_CLASS(TXInitFotoPacks, TXComponent)
public:
    using TXComponent::TXComponent;
    TXFotoPack* Template(TXFotoPackType type) const { return m_templates[type]; }
    void SetTemplate(TXFotoPackType type, TXFotoPack* pack) { m_templates[type] = pack; }

private:
    std::array<TXFotoPack*, fpCustomVexaP + 1> m_templates{};
};

// Two owned templates: one for folder and list packs (and fpNone), one for every pack file type.
class TXWInitFotoPacks : public TXInitFotoPacks {
    VX_CLASS(TXWInitFotoPacks, TXInitFotoPacks)
public:
    explicit TXWInitFotoPacks(TXComponent* owner = nullptr);
    TXFotoPack& FilePacks() const { return *m_filePacks; }
    TXFotoPack& DiskPacks() const { return *m_diskPacks; }

private:
    std::unique_ptr<TXFotoPack> m_diskPacks = MakeOwned<TXFotoPack>();
    std::unique_ptr<TXFotoPack> m_filePacks = MakeOwned<TXFotoPack>();
};

class TXCustomFotoPackEngine : public TXEngineBox {
    VX_CLASS(TXCustomFotoPackEngine, TXEngineBox)
public:
    using TXEngineBox::TXEngineBox;
    // The installed packs and the templates; both references are dropped when the component goes away.
    TXFotoPackHeaders* Headers() const { return m_headers; }
    void SetHeaders(TXFotoPackHeaders* headers);
    TXInitFotoPacks* InitFotoPacks() const { return m_initFotoPacks; }
    void SetInitFotoPacks(TXInitFotoPacks* templates);

    TXFotoPack* Pack() const { return m_pack.get(); }
    int PackIndex() const { return m_index; }

    void ClosePack();
    // Keeps the open pack when it is Name's and remembers kind 0 or Kind; else closes it. Name's position
    // in the header list, −1 when not listed.
    int SelectPack(const std::string& relativeName, int kind);
    // Opens the pack at a list position when none is open.
    bool OpenPosition(int index);
    // Selects, opens and reads the pack with Kind; a failed read leaves no pack open.
    bool LoadPack(const std::string& relativeName, int kind);
    // Loads photo Index of the open pack into its current photo (kinds 0, 4, 5: with info and Vexa objects);
    // a failure leaves the current photo as it was.
    bool LoadFoto(int index, int kind);
    // "pack!photo".
    bool LoadFotoByName(const std::string& fotoName, int kind);

protected:
    void Notification(TXComponent* component) override;

private:
    TXFotoPackHeaders* m_headers = nullptr;
    TXInitFotoPacks* m_initFotoPacks = nullptr;
    std::unique_ptr<TXFotoPack> m_pack;
    int m_index = -1;
};

// Adds the thumbnails of every listed pack.
class TXCustomFotoPacksEngine : public TXCustomFotoPackEngine {
    VX_CLASS(TXCustomFotoPacksEngine, TXCustomFotoPackEngine)
public:
    using TXCustomFotoPackEngine::TXCustomFotoPackEngine;
    TXThnImageCollection Thumbnails;
    // Called after each pack with the number of thumbnails before it and its header.
    using TXThumbnailsProgress = std::function<void(int before, const TXFotoPackHeader& header)>;
    void FillThumbnails(const TXThumbnailsProgress& progress = {});
};

}  // namespace vx
