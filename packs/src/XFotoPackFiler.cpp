/*
 * Filer groups map each part of a photo pack to indexed items in a stream and back. The header
 * group binds the pack thumbnail's bytes. The adv group writes each settings object's advertising
 * bytes raw and binds them as the read target. The photo group writes each photo's display, info
 * and Vexa objects as XML items, with separate adv-data and license items, and on reading chooses
 * by Kind which parts to read. RegisterData remembers the object in m_writing for WriteOtherData.
 * TXFotoPackFiler picks groups per load kind and records the kinds in the pack;
 * TXFotoPackImageFiler reads a single photo into a temporary collection.
 */
#include "vexa/packs/XFotoPackFiler.h"

#include "vexa/core/XErrors.h"
#include "vexa/core/XStrings.h"
#include "vexa/storage/XObjectForm.h"
#include "vexa/storage/XQStream.h"

namespace vx {

// ---- pack-wide groups ----

void TXFotoPackHeaderFilerGroup::RegisterData(TXObject* owner, bool isMain, TXDataIndexCollection& index) {
    // Only the main object, the header itself, carries the thumbnail bytes.
    if (auto* h = isMain ? dynamic_cast<TXFotoPackHeader*>(owner) : nullptr)
        BindStream(index, "ThnData", h->Thn->DataStream(), true);
}
void TXFotoPackHeaderFilerGroup::BindData(TXObject* owner, bool isMain, TXDataIndexCollection& index) {
    if (auto* h = isMain ? dynamic_cast<TXFotoPackHeader*>(owner) : nullptr)
        BindStream(index, "ThnData", h->Thn->DataStream(), false);
}

// Tries the three settings types in turn and returns null for anything else, in which case the
// group does nothing.
TXAdvDataBytes* TXFotoAdvFilerGroup::AdvDataOf(TXObject* owner) {
    if (auto* d = dynamic_cast<TXFotoDisplay*>(owner)) return &d->AdvData;
    if (auto* i = dynamic_cast<TXFotoInfo*>(owner)) return &i->AdvData;
    if (auto* v = dynamic_cast<TXFotoVexa*>(owner)) return &v->AdvData;
    return nullptr;
}

void TXFotoAdvFilerGroup::RegisterData(TXObject* owner, bool isMain, TXDataIndexCollection& index) {
    // Reset to null for a non-main owner, so WriteOtherData never writes bytes from an earlier
    // object.
    m_writing = isMain ? AdvDataOf(owner) : nullptr;
    if (m_writing) index.AddEntry("AdvData");  // written raw by WriteOtherData
}

void TXFotoAdvFilerGroup::BindData(TXObject* owner, bool isMain, TXDataIndexCollection& index) {
    TXAdvDataBytes* adv = isMain ? AdvDataOf(owner) : nullptr;
    if (!adv) return;
    // Cleared before binding, so data without an "AdvData" entry reads as empty bytes. Only the
    // first entry with language id 0 is bound.
    adv->Clear();
    for (int i = 0; i < index.Count(); ++i) {
        TXDataIndexItem* e = index.Item(i);
        if (e->Name() == "AdvData" && e->LgID() == 0) {
            e->Bound = true;
            e->TargetStream = &adv->Stream();
            break;
        }
    }
}

bool TXFotoAdvFilerGroup::WriteOtherData(TXQStream& q, TXDataIndexItem& entry) {
    // Any other entry, or no remembered object, goes to the base group.
    if (entry.Name() != "AdvData" || !m_writing) return TXRStreamFilerGroup::WriteOtherData(q, entry);
    const std::string& bytes = m_writing->Stream().Bytes();
    return q.AddItem(2, bytes);
}

// ---- photos ----

void TXFotoFilerGroup::RegisterData(TXObject* owner, bool isMain, TXDataIndexCollection& index) {
    TXRThnImageFilerGroup::RegisterData(owner, isMain, index);  // "Data", "ThnData"
    // The reverse of the adv group: per-photo data is written only for element owners, never for
    // the main object.
    m_writing = isMain ? nullptr : dynamic_cast<TXFotoItem*>(owner);
    if (!m_writing) return;
    index.AddEntry("Display");  // the objects, or empty streams, through WriteOtherData
    index.AddEntry("Info");
    index.AddEntry("Vexa");
    // Adv-data streams are bound only for parts the photo has; the three object entries above are
    // always added.
    if (auto* d = m_writing->Display()) BindStream(index, "DisplayAdvData", d->AdvData.Stream(), true);
    if (auto* info = m_writing->Info()) {
        BindStream(index, "InfoAdvData", info->AdvData.Stream(), true);
        // Each license text gets its own entry, carrying its language id and bound to the text
        // item.
        for (int i = 0; i < info->License.Count(); ++i) {
            TXStorableColorStringItem* text = info->License.Item(i);
            TXDataIndexItem* e = index.AddEntry("License", {}, text->LgID());
            e->Bound = true;
            e->TargetString = text;
        }
    }
    if (auto* v = m_writing->Vexa()) BindStream(index, "VexaAdvData", v->AdvData.Stream(), true);
}

bool TXFotoFilerGroup::WriteOtherData(TXQStream& q, TXDataIndexItem& entry) {
    const std::string& name = entry.Name();
    TXPersistent* obj = nullptr;
    if (m_writing && name == "Display")
        obj = m_writing->Display();
    else if (m_writing && name == "Info")
        obj = m_writing->Info();
    else if (m_writing && name == "Vexa")
        obj = m_writing->Vexa();
    else
        return TXRThnImageFilerGroup::WriteOtherData(q, entry);
    // A missing part is written as an empty item, which readObject skips because its size is 0.
    if (!obj) return q.AddItem(siStream, "");
    auto* info = dynamic_cast<TXFotoInfoObject*>(obj);
    // Inline is switched back on whether or not the write succeeded, because ok is captured first.
    if (info) info->SetLicenseInline(false);  // the texts follow as "License" items
    const bool ok = q.AddItem(siObject, WriteObjectXml(*obj));
    if (info) info->SetLicenseInline(true);
    return ok;
}

bool TXFotoFilerGroup::AfterReadElement(TXObject* element) {
    auto* foto = dynamic_cast<TXFotoItem*>(element);
    if (!foto) return false;
    // The collection's StorePrj decides whether this photo's Prj is written next time.
    if (auto* fotos = dynamic_cast<TXFotoCollection*>(Collection)) foto->StorePrj = fotos->StorePrj;
    return true;
}

bool TXFotoFilerGroup::ReadIndexedData(TXQStream& q, const TXRHeaderObject& header, int indexItem,
                                       TXObject* owner, bool isMain) {
    auto* foto = isMain ? nullptr : dynamic_cast<TXFotoItem*>(owner);
    if (!foto) return TXRThnImageFilerGroup::ReadIndexedData(q, header, indexItem, owner, isMain);
    if (!ReadIndex(q, header, indexItem)) return false;
    const TXDataIndexCollection& index = Index.DataIndex;
    // Position 0 and positions past the header's entries count as absent.
    auto valid = [&](int idx) { return idx > 0 && idx < header.Count(); };
    bool ok = true;
    auto readStream = [&](const char* name, TXStream& dest) {
        // Emptied first, so a missing item leaves an empty stream; ok keeps any earlier failure
        // while the other parts are still read.
        dest.SetSize(0);
        const int idx = index.PositionOf(name);
        if (valid(idx)) ok = q.ReadItem(header, idx, dest) && ok;
        dest.SetPosition(0);
    };
    // An object stored as XML (an empty item when the photo has none): read and copied into target.
    auto readObject = [&](const char* name, TXPersistent& target) {
        const int idx = index.PositionOf(name);
        // A missing or empty item leaves target as it was, and an XML text that yields no object
        // is ignored.
        if (!valid(idx) || header.Entries[idx].size == 0) return;
        std::string xml;
        if (!q.ReadItem(header, idx, xml)) {
            ok = false;
            return;
        }
        if (std::unique_ptr<TXObject> read = CreateSerialisedObject(xml)) target.Assign(read.get());
    };

    // Kind 2 skips the picture data and the display object. The info and listing kinds read no
    // picture streams, and the info kind also skips the display object.
    const bool listing = Kind == kFotoPackInfoKind || Kind == kFotoPackListingKind;
    const bool pictures = !listing;
    if (Kind != 2 && pictures) readStream("Data", foto->Data().DataStream());
    if (pictures) readStream("ThnData", foto->Thn().DataStream());
    if (Kind != 2 && Kind != kFotoPackInfoKind) {
        TXFotoDisplayObject* d = foto->CreateDisplay();
        readObject("Display", *d);
        readStream("DisplayAdvData", d->AdvData.Stream());
    }
    if (foto->UseInfo && (Kind == 0 || Kind == 4 || Kind == 5 || listing)) {
        TXFotoInfoObject* info = foto->CreateInfo();
        readObject("Info", *info);
        readStream("InfoAdvData", info->AdvData.Stream());
        int next = 0;
        for (int i = 0; i < index.Count(); ++i) {
            const TXDataIndexItem* e = index.Item(i);
            if (e->Name() != "License" || !valid(e->Idx)) continue;
            std::string bytes;
            if (!q.ReadItem(header, e->Idx, bytes)) {
                ok = false;
                continue;
            }
            while (info->License.Count() <= next) info->License.Add()->SetLgID(e->LgID());
            info->License.Item(next++)->s = header.Entries[e->Idx].id < 0 ? AnsiToUtf8(bytes) : bytes;
        }
    }
    if (foto->UseVexa && (Kind == 0 || Kind == 5)) {
        TXFotoVexaObject* v = foto->CreateVexa();
        readObject("Vexa", *v);
        readStream("VexaAdvData", v->AdvData.Stream());
    }
    // Cleared so the next photo's index starts empty.
    Index.Clear();
    return ok;
}

// ---- filers ----

namespace {
// The kinds for which Prepare adds the "Images" group.
bool HasPhotos(int kind) {
    return kind == 0 || kind == 2 || kind == kFotoPackInfoKind || kind == kFotoPackListingKind || kind == 10;
}
}  // namespace

void TXFotoPackFiler::Prepare(TXObject* obj, int kind) {
    auto* pack = dynamic_cast<TXFotoPack*>(obj);
    const bool known =
        pack && ((kind >= 0 && kind <= kFotoPackInfoKind) || kind == kFotoPackListingKind || kind == 10);
    // A non-pack object or an unlisted kind gets the base preparation with null and no groups.
    TXCustomFotoPackFiler::Prepare(known ? obj : nullptr, kind);
    if (!known) return;
    // KindSet collects every prepared kind, and LoadFromStream copies it into the pack's
    // LoadKinds.
    KindSet |= 1u << kind;
    AddGroup<TXFotoPackHeaderFilerGroup>(&pack->Header, "Header");
    // Kinds 0 and 10 add all three settings groups, while among 3 to 5 kind 3 adds Display, kind 4
    // adds Info too, and kind 5 adds Vexa as well.
    const bool settings = kind >= 3 && kind <= 5;
    if (kind == 0 || kind == 10 || settings) AddGroup<TXFotoDisplayFilerGroup>(&pack->Display, "Display");
    if (kind == 0 || kind == 10 || (settings && kind >= 4))
        AddGroup<TXFotoInfoFilerGroup>(&pack->Info, "Info");
    if (kind == 0 || kind == 10 || kind == 5) AddGroup<TXFotoVexaFilerGroup>(&pack->Vexa, "Vexa");
    if (HasPhotos(kind)) {
        auto* images = AddGroup<TXFotoFilerGroup>(nullptr, "Images", &pack->Fotos);
        images->Kind = kind;
    }
}

bool TXFotoPackFiler::LoadFromStream(TXStream& stream) {
    if (auto* pack = dynamic_cast<TXFotoPack*>(Prepared)) {
        // The pack is cleared before reading, so any part this kind does not read is left empty.
        pack->Clear();
        pack->LoadKinds = KindSet;
    }
    return TXCustomFotoPackFiler::LoadFromStream(stream);
}

void TXFotoPackImageFiler::Prepare(TXObject* obj, int kind) {
    TXCustomFotoPackFiler::Prepare(obj, kind);
    // A target that is not a temporary collection gets no group, and LoadFromStream then fails
    // with errRead.
    m_target = dynamic_cast<TXtmpFotoCollection*>(obj);
    if (!m_target) return;
    m_target->Clear();
    auto* images = AddGroup<TXFotoFilerGroup>(nullptr, "Images", m_target);
    images->Kind = PhotoKind();
    images->OnlyHeader = m_target->FotoIndex + 1;
}

bool TXFotoPackImageFiler::LoadFromStream(TXStream& stream) {
    if (!m_target || m_target->FotoIndex < 0) return SetResult(false, errRead);
    m_target->Clear();
    if (!TXCustomFotoPackFiler::LoadFromStream(stream)) return false;
    // The read must yield exactly one photo, which LoadFoto then takes as Foto(0).
    return m_target->Count() == 1 || SetResult(false, errRead);
}

}  // namespace vx
