/*
 * Keeps at most one open pack, known by its index in a TXFotoPackHeaders list, and loads the
 * pack's parts or single photos from file on demand. LoadPack calls SelectPack to reuse or close
 * the open pack, then OpenPosition to build a new pack from its type's template plus its header,
 * and then reads the requested kind through TXFotoPackFiler. LoadFoto reads one photo through an
 * image filer into a temporary collection and copies it into the pack's current photo; folder and
 * list packs can fall back to the file named in the header. The header list and the template
 * source are both watched through free notification.
 */
#include "vexa/packs/XFotoPackEngine.h"

#include <algorithm>

#include "vexa/core/XErrors.h"
#include "vexa/core/XStrings.h"
#include "vexa/core/XSystem.h"
#include "vexa/packs/XFotoPackFiler.h"

namespace vx {

// Every enum value from fpNone to fpCustomVexaP gets a template. Types up to fpList share the disk
// template, whose header type is fpFolder, and all the others share the file template.
TXWInitFotoPacks::TXWInitFotoPacks(TXComponent* owner) : TXInitFotoPacks(owner) {
    m_diskPacks->Header.FotoPackType = fpFolder;
    for (int t = fpNone; t <= fpCustomVexaP; ++t) {
        const auto type = static_cast<TXFotoPackType>(t);
        SetTemplate(type, type <= fpList ? m_diskPacks.get() : m_filePacks.get());
    }
}

void TXCustomFotoPackEngine::SetHeaders(TXFotoPackHeaders* headers) {
    if (m_headers == headers) return;
    // The open pack is closed before the list is swapped, because its index means nothing in the
    // new list.
    ClosePack();  // the open pack's position belongs to the old list
    if (m_headers) RemoveFreeNotification(m_headers);
    m_headers = headers;
    FreeNotification(m_headers);
}

// No pack is closed here, because templates are read only when a pack is opened.
void TXCustomFotoPackEngine::SetInitFotoPacks(TXInitFotoPacks* templates) {
    if (m_initFotoPacks == templates) return;
    if (m_initFotoPacks) RemoveFreeNotification(m_initFotoPacks);
    m_initFotoPacks = templates;
    FreeNotification(m_initFotoPacks);
}

void TXCustomFotoPackEngine::Notification(TXComponent* component) {
    TXEngineBox::Notification(component);
    // The two checks are independent, so one component could clear both references.
    if (component == m_headers) {
        ClosePack();
        m_headers = nullptr;
    }
    if (component == m_initFotoPacks) m_initFotoPacks = nullptr;
}

void TXCustomFotoPackEngine::ClosePack() {
    m_pack.reset();
    m_index = -1;
}

// Reuses the open pack when the names match, ignoring ASCII case, and its LoadKinds has bit 0 or
// the requested kind's bit. A pack loaded with kind 0 (LoadKinds 1) serves any kind, but one
// loaded with kind 2 (LoadKinds 4) serves only kind 2. Otherwise the pack is closed and the list
// index is returned, or -1.
int TXCustomFotoPackEngine::SelectPack(const std::string& relativeName, int kind) {
    if (m_pack && SameTextAscii(m_pack->Header.RelativeName, relativeName) &&
        (m_pack->LoadKinds & ((1u << 0) | (1u << kind))))
        return m_index;
    ClosePack();
    return m_headers ? m_headers->IndexOfName(relativeName) : -1;
}

bool TXCustomFotoPackEngine::OpenPosition(int index) {
    // An open pack is kept whatever index is asked for; LoadPack relies on SelectPack having
    // closed any other pack first.
    if (m_pack) return true;
    if (!m_headers || index < 0 || index >= m_headers->Count()) return false;
    const TXFotoPackHeader& header = m_headers->Header(index);
    m_pack = MakeOwned<TXFotoPack>();
    // With no template source, or no template for this type, the pack keeps its fresh defaults.
    if (TXFotoPack* t = m_initFotoPacks ? m_initFotoPacks->Template(header.FotoPackType) : nullptr)
        m_pack->CopyFrom(*t);
    // The header is copied after the template so its values win. RelativeName and FileName are not
    // properties, so they are copied by hand.
    m_pack->Header.Assign(&header);
    m_pack->Header.RelativeName = header.RelativeName;
    m_pack->Header.FileName = header.FileName;
    m_index = index;
    return true;
}

bool TXCustomFotoPackEngine::LoadPack(const std::string& relativeName, int kind) {
    // kind is used as a shift count for a 32-bit mask.
    if (kind < 0 || kind > 31) return false;
    const int index = SelectPack(relativeName, kind);
    if (m_pack && m_index == index) {
        // The reused pack's LoadKinds now holds only this kind's bit, replacing what was there.
        m_pack->LoadKinds = 1u << kind;  // kept without reading
        return true;
    }
    if (!OpenPosition(index)) return false;
    // Saved because the filer clears the pack, header included, before reading, and they are
    // restored afterwards.
    const std::string relative = m_pack->Header.RelativeName, full = m_pack->Header.FileName;
    // The file is found by expanding RelativeName's macros, not by FileName.
    if (!LoadObjectFromFile(*m_pack, FilerOf<TXFotoPackFiler>(), kind, ExpandMacros(relative))) {
        ClosePack();
        return false;
    }
    m_pack->Header.RelativeName = relative;
    m_pack->Header.FileName = full;
    m_pack->LoadKinds = 1u << kind;
    return true;
}

bool TXCustomFotoPackEngine::LoadFoto(int index, int kind) {
    if (!m_pack || index < 0 || index >= static_cast<int>(m_pack->Header.FotoNames.size())) return false;
    const TXFotoPackHeader& header = m_pack->Header;
    const bool onDisk = header.FotoPackType == fpFolder || header.FotoPackType == fpList;
    TXtmpFotoCollection loaded;
    loaded.FotoIndex = index;
    // Kinds 0, 4 and 5 use the full image filer; every other kind uses the display image filer.
    const bool full = kind == 0 || kind == 4 || kind == 5;
    const TXFilerFactory filer =
        full ? FilerOf<TXFotoPackImageFiler>() : FilerOf<TXFotoPackDisplayImageFiler>();
    ClearError();
    const bool read = LoadObjectFromFile(loaded, filer, 0, ExpandMacros(header.RelativeName));
    // A file pack fails on a read error. A folder or list pack goes on, because it can still load
    // the picture by its file name.
    if (!read && !onDisk) return false;
    if (!read) {  // a folder or list pack without photo elements: the file names are all there is
        loaded.Clear();
        loaded.AddFoto()->SetName(header.FotoNames[static_cast<size_t>(index)]);
    }
    auto picture = MakeOwned<TXFotoItem>();
    picture->Assign(loaded.Foto(0));
    if (onDisk) {
        // For disk packs the picture bytes come from the named file, and the photo never has an
        // info object.
        if (!picture->Data().LoadFromFile(ExpandMacros(header.FotoNames[static_cast<size_t>(index)])))
            return false;
        picture->UseInfo = false;
        picture->DropInfo();
    }
    // The current photo: fresh per-photo objects, then the loaded ones.
    TXFotoItem& current = m_pack->Foto();
    // The current photo is emptied first, so nothing from the previous photo survives parts that
    // the new one lacks.
    current.SetName({});
    current.Data().Clear();
    current.Thn().Clear();
    current.DropDisplay();
    current.DropInfo();
    current.DropVexa();
    current.Assign(picture.get());
    if (!current.Display()) current.CreateDisplay();
    if (current.UseInfo && !current.Info()) current.CreateInfo();
    if (current.UseVexa && !current.Vexa()) current.CreateVexa();
    // Also clears any error left by the failed read in the disk fallback.
    ClearError();
    return true;
}

bool TXCustomFotoPackEngine::LoadFotoByName(const std::string& fotoName, int kind) {
    TXFotoName name;
    if (!TXFotoName::Parse(fotoName, name) || !LoadPack(name.Pack, kind)) return false;
    const TXStrings& names = m_pack->Header.FotoNames;
    // Photo names match exactly, case included, unlike pack names.
    const auto it = std::find(names.begin(), names.end(), name.Foto);
    return it != names.end() && LoadFoto(static_cast<int>(it - names.begin()), kind);
}

// Loads every pack with kind 2 and appends one thumbnail per photo, named from the pack's relative
// name and the photo's name. Progress is reported even for packs that fail to load, and gets the
// thumbnail count before that pack. The last pack loaded stays open.
void TXCustomFotoPacksEngine::FillThumbnails(const TXThumbnailsProgress& progress) {
    Thumbnails.Clear();
    if (!Headers()) return;
    for (int i = 0; i < Headers()->Count(); ++i) {
        const TXFotoPackHeader& header = Headers()->Header(i);
        const int before = Thumbnails.Count();
        if (LoadPack(header.RelativeName, 2))
            for (int k = 0; k < Pack()->Fotos.Count(); ++k) {
                const TXFotoItem* foto = Pack()->Fotos.Foto(k);
                auto* item = static_cast<TXThnImageItem*>(Thumbnails.Add());
                item->Assign(foto);
                item->SetName(TXFotoName{header.RelativeName, foto->GetName()}.Text());
            }
        if (progress) progress(before, header);
    }
}

}  // namespace vx
