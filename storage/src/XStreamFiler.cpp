/*
 * Writes and reads the groups of a TXQStream container for a filer, one header per stored object.
 * When write option 1 is set, the first header belongs to the main object, followed by one per
 * element. A main header holds the object's XML, then an optional data index and the indexed data
 * items. An element header holds its item text and its XML, then the same optional index and data.
 * RegisterData and BindData fill the index on writing and reading, and WriteTo and ReadFrom walk
 * the headers with progress nodes that may be null. TXRStreamFiler opens the container and runs
 * each stream filer group in it.
 */
#include "vexa/storage/XStreamFiler.h"

#include <filesystem>

#include "vexa/core/XErrors.h"
#include "vexa/core/XProgress.h"
#include "vexa/core/XStrings.h"
#include "vexa/core/XSystem.h"
#include "vexa/storage/XObjectForm.h"

namespace vx {

namespace {

// The item text and stored position of the kinds of element the filers know.
std::string ItemTextOf(TXObject* el) {
    // The first matching kind wins; an element of none of these kinds has empty item text.
    if (auto* y = dynamic_cast<TXYCollectionItem*>(el)) return y->ItemText;
    if (auto* f = dynamic_cast<TXFilerableObject*>(el)) return f->ItemText;
    if (auto* p = dynamic_cast<TXFilerablePersistent*>(el)) return p->ItemText;
    return {};
}

void SetStoredPosition(TXObject* el, int32_t idx) {
    // Not an else chain: an element of several of these kinds gets the position in each.
    if (auto* y = dynamic_cast<TXYCollectionItem*>(el)) y->Idx = idx;
    if (auto* f = dynamic_cast<TXFilerableObject*>(el)) f->Idx = idx;
    if (auto* p = dynamic_cast<TXFilerablePersistent*>(el)) p->Idx = idx;
}

void SetInline(TXObject* obj, bool inlineData) {
    // Only the first matching kind is told; an object of none of these kinds keeps its inline
    // setting.
    if (auto* f = dynamic_cast<TXFilerableObject*>(obj))
        f->SetDataInline(inlineData);
    else if (auto* d = dynamic_cast<IXDataStorable*>(obj))
        d->SetDataInline(inlineData);
    else if (auto* c = dynamic_cast<TXCollectionItem*>(obj))
        c->SetDataInline(inlineData);
    else if (auto* y = dynamic_cast<TXYCollectionItem*>(obj))
        y->SetDataInline(inlineData);
}

// Progress helpers that tolerate a missing node.
TXProgress* SubStep(TXProgress* node, uint8_t percent) {
    // Each helper does nothing, or returns null, for a null node, so callers pass progress down
    // without checks.
    return node ? node->BeginSubStep(percent) : nullptr;
}
TXProgress* NextStep(TXProgress* node) {
    return node ? node->BeginNextStep() : nullptr;
}
void Steps(TXProgress* node, int count) {
    // The maximum is one more than Count: Steps(node, 3) sets 4.
    if (node) node->SetMax(static_cast<uint32_t>(count + 1));
}
void Finish(TXProgress* node) {
    if (node) node->Finish();
}

int32_t ElementId(TXObject* el) {
    // Checked in this order, so a collection item that is also a component is written as
    // siCollectionItem.
    if (dynamic_cast<TXPlatformCollectionItem*>(el)) return siCollectionItem;
    if (dynamic_cast<TXComponent*>(el)) return siComponent;
    return siObject;
}

}  // namespace

// ---- writing ----

void TXRStreamFilerGroup::BindStream(TXDataIndexCollection& index, const std::string& name, TXStream& stream,
                                     bool add) {
    // Writing adds the named entry, while reading only finds it, so a name missing from a read
    // index is ignored.
    TXDataIndexItem* e = add ? index.AddEntry(name) : index.FindByName(name);
    if (!e) return;
    e->Bound = true;
    e->TargetStream = &stream;
}

bool TXRStreamFilerGroup::WriteOtherData(TXQStream& q, TXDataIndexItem&) {
    // Writes an empty item of id 0 for the entry, so the header still holds the item count
    // declared in BeginHeader.
    return q.AddItem(0, "", 0);
}

bool TXRStreamFilerGroup::WriteHeader(TXQStream& q, int32_t groupId, TXObject* obj, bool isMain,
                                      TXProgress* step) {
    // The object itself takes 70 percent of the step for a main object and 80 for an element; the
    // data items take the remaining 30 or 20.
    SubStep(step, isMain ? 70 : 80);
    const int base = isMain ? MainBaseCount : ElementBaseCount;
    Index.Clear();
    Index.DataIndex.BaseCount = base;
    // Option 2 (main) or 4 (element) turns on the data index; the before-hooks run after the data
    // are registered, and if they fail no header is written.
    if (HasOption(WriteOptions, isMain ? 2 : 4)) {
        Index.Used = true;
        RegisterData(obj, isMain, Index.DataIndex);
        if (isMain ? !BeforeWriteMain() : !BeforeWriteElement(obj)) return false;
    }
    // Options 3 and 5 choose inline data, set before the object is serialised.
    SetInline(obj, HasOption(WriteOptions, isMain ? 3 : 5));
    std::string xml = WriteObjectXml(*obj);
    TXRawStringStream serialised(xml);
    if (!AfterWriteSerialised(serialised)) return false;
    // Declared item count: the base count plus one per index entry, so base 3 with two entries
    // gives 5.
    if (!q.BeginHeader(groupId, isMain ? MainVersion : ElementVersion, base + Index.DataIndex.Count()))
        return false;
    bool ok = true;
    // Element items go text, object, index, data; main items go object, index, data, which is why
    // ReadIndex looks for the index at item 2 or item 1.
    if (!isMain) ok = q.AddItemText(siText, ItemTextOf(obj));
    ok = ok && q.AddItem(isMain ? siObject : ElementId(obj), xml);
    if (ok && Index.Used) ok = q.AddItem(siDataIndex, WriteObjectXml(Index));
    TXProgress* data = SubStep(step, isMain ? 30 : 20);
    Steps(data, Index.DataIndex.Count());
    // Entries go out in index order; each writes its stream, string or object, or else an empty
    // item.
    for (int i = 0; ok && Index.Used && i < Index.DataIndex.Count(); ++i) {
        TXDataIndexItem* e = Index.DataIndex.Item(i);
        if (e->TargetStream)
            ok = q.AddItem(siStream, *e->TargetStream, 0, e->TargetStream->GetSize());
        else if (e->TargetString)
            ok = q.AddItemText(siText, e->TargetString->s);
        else if (e->TargetObject)
            ok = q.AddItem(siObject, WriteObjectXml(*e->TargetObject));
        else
            ok = WriteOtherData(q, *e);
        Finish(NextStep(data));
    }
    Finish(step);
    // EndHeader runs even after a failed item, so the header is always closed.
    return q.EndHeader() && ok;
}

bool TXRStreamFilerGroup::WriteTo(TXQStream& q, TXProgress* progress) {
    TXRGroupObject* g = q.EnsureGroup(Name);
    if (!g || !BeforeWriteGroup()) return false;
    const int32_t id = g->Id;
    bool ok = true;
    // One step per element plus one for the main object.
    Steps(progress, ElementCount() + 1);
    if (HasOption(WriteOptions, 1)) {
        if (MainObject) {
            ok = WriteHeader(q, id, MainObject, true, NextStep(progress));
        } else {
            ok = q.BeginHeader(id, MainVersion, 1) && q.EndHeader();  // one empty item of id 0
        }
    }
    for (int i = 0; i < ElementCount(); ++i) {
        TXObject* el = Element(i);
        // A failed element does not stop the others; only elements that were written get a stored
        // position.
        if (!WriteHeader(q, id, el, false, NextStep(progress))) {
            ok = false;
            continue;
        }
        // The stored position is the index of the header just added, the same number ReadElement
        // stores on reading.
        SetStoredPosition(el, q.FindGroupById(id)->HeaderCount() - 1);
    }
    Finish(progress);
    return ok;
}

// ---- reading ----

bool TXRStreamFilerGroup::ReadIndex(TXQStream& q, const TXRHeaderObject& header, int indexItem) {
    Index.Clear();
    // When the index item is absent, or its id taken without sign is not -siDataIndex, the object
    // has no index; the cleared index stays and reading goes on.
    if (indexItem >= header.Count() || std::abs(header.Entries[indexItem].id) != -siDataIndex) return true;
    std::string xml;
    return q.ReadItem(header, indexItem, xml) && ReadSerialisedObject(xml, Index);
}

bool TXRStreamFilerGroup::ReadIndexedData(TXQStream& q, const TXRHeaderObject& header, int indexItem,
                                          TXObject* owner, bool isMain) {
    if (!ReadIndex(q, header, indexItem)) return false;
    // BindData finds the entries the owner knows and marks them Bound; unbound entries from the
    // file are skipped.
    BindData(owner, isMain, Index.DataIndex);
    bool ok = true;
    for (int i = 0; i < Index.DataIndex.Count(); ++i) {
        TXDataIndexItem* e = Index.DataIndex.Item(i);
        if (!e->Bound) continue;
        if (e->Idx <= 0 || e->Idx >= header.Count()) {  // indexed data the object needs are not there
            ok = false;
            continue;
        }
        if (e->TargetStream) {
            // The stream is emptied before reading and rewound after, so it holds exactly the
            // item, positioned at 0.
            e->TargetStream->SetSize(0);
            // ReadItem comes first in the expression, so every entry is still read after an
            // earlier failure.
            ok = q.ReadItem(header, e->Idx, *e->TargetStream) && ok;
            e->TargetStream->SetPosition(0);
        } else if (e->TargetString) {
            std::string bytes;
            ok = q.ReadItem(header, e->Idx, bytes) && ok;
            // String items are stored as ANSI bytes and converted to UTF-8.
            e->TargetString->s = AnsiToUtf8(bytes);
        } else if (e->TargetObject) {
            std::string text;
            if (q.ReadItem(header, e->Idx, text)) {
                std::unique_ptr<TXObject> read = CreateSerialisedObject(text);
                // A read object is copied into the target only when the target is a
                // TXPlatformPersistent; otherwise the entry fails.
                if (auto* target = dynamic_cast<TXPlatformPersistent*>(e->TargetObject); target && read)
                    target->Assign(read.get());
                else
                    ok = false;
            } else {
                ok = false;
            }
        }
    }
    // Every entry is unbound on each path after binding, so no entry keeps a pointer into the
    // owner after this call.
    for (int i = 0; i < Index.DataIndex.Count(); ++i) Index.DataIndex.Item(i)->Unbind();
    return ok;
}

bool TXRStreamFilerGroup::ReadElement(TXQStream& q, TXRGroupObject& g, int h, TXProgress* step) {
    // Finishes the step on every return, including filtered and failed elements.
    struct Done {
        TXProgress* node;
        ~Done() { Finish(node); }
    } done{step};
    const TXRHeaderObject& header = *g.Header(h);
    // With a Strings filter, only elements whose item text is in the list are read; item 0 is
    // converted from ANSI only when its id is negative.
    if (!Strings.empty()) {
        std::string text;
        if (header.Count() < 1 || !q.ReadItem(header, 0, text)) return false;
        text = header.Entries[0].id < 0 ? AnsiToUtf8(text) : text;
        if (std::find(Strings.begin(), Strings.end(), text) == Strings.end())
            return true;  // filtered, no error
    }
    std::string xml;
    if (header.Count() < 2 || !q.ReadItem(header, 1, xml)) return false;
    TXObject* el = nullptr;
    // A collection item is added before it is read and removed again if its XML does not load.
    if (Collection) {
        TXPlatformCollectionItem* item = Collection->Add();
        el = item;
        if (!ReadSerialisedObject(xml, *item)) {
            Collection->Delete(Collection->Count() - 1);
            return false;
        }
    } else if (List) {
        std::unique_ptr<TXObject> created = CreateSerialisedObject(xml);
        if (!created || !created->InheritsFrom(List->ElementClass()))
            return false;  // not what the list holds
        el = created.get();
        List->Add(created.release());
    } else {
        // A group with neither a collection nor a list reads no elements and reports no error.
        return true;
    }
    std::string text;
    if (header.Count() > 0 && q.ReadItem(header, 0, text)) {
        // The item text is converted from ANSI before it is stored on the element.
        text = AnsiToUtf8(text);
        if (auto* y = dynamic_cast<TXYCollectionItem*>(el)) y->ItemText = text;
        if (auto* f = dynamic_cast<TXFilerableObject*>(el)) f->ItemText = text;
    }
    SetStoredPosition(el, h);
    Finish(SubStep(step, 50));
    bool ok = AfterReadElement(el);
    // Option 4 reads the element's indexed data, whose index sits at item 2.
    if (ok && HasOption(ReadOptions, 4)) ok = ReadIndexedData(q, header, 2, el, false);
    // A failed hook or data read removes the element just added, so the container keeps only
    // complete elements.
    if (!ok) {
        if (Collection)
            Collection->Delete(Collection->IndexOf(static_cast<TXPlatformCollectionItem*>(el)));
        else if (List)
            List->Delete(List->IndexOf(el));
    }
    return ok;
}

bool TXRStreamFilerGroup::ReadFrom(TXQStream& q, TXProgress* progress) {
    TXRGroupObject* g = q.FindGroup(Name);
    if (!g) return true;  // a file of a smaller kind; damaged group records are counted by the open
    if (!BeforeRead()) return false;
    bool ok = true;
    bool mainRead = false;
    Steps(progress, g->HeaderCount());
    // A group written with its main object always starts with it: without it the object cannot be read.
    if (HasOption(ReadOptions, 1) && HasOption(WriteOptions, 1) && MainObject && g->HeaderCount() == 0)
        ok = false;
    if (HasOption(ReadOptions, 1) && g->HeaderCount() > 0) {
        const TXRHeaderObject& h0 = *g->Header(0);
        TXProgress* step = NextStep(progress);
        Finish(SubStep(step, 50));
        mainRead = true;
        // An item of id 0 is the empty main header that WriteTo writes when there is no main
        // object, so it is skipped.
        if (MainObject && h0.Count() > 0 && h0.Entries[0].id != 0) {
            std::string xml;
            ok = q.ReadItem(h0, 0, xml);
            TXRawStringStream serialised(xml);
            ok = ok && AfterReadSerialised(serialised) && ReadSerialisedObject(xml, *MainObject) &&
                 AfterReadMain();
            // Option 2 reads the main object's indexed data, whose index sits at item 1.
            if (ok && HasOption(ReadOptions, 2)) ok = ReadIndexedData(q, h0, 1, MainObject, true);
        }
        Finish(step);
    }
    // Elements start at header 1 when header 0 was read as the main object or was written as one;
    // otherwise they start at 0.
    const int first = (mainRead || HasOption(WriteOptions, 1)) ? 1 : 0;
    for (int h = first; h < g->HeaderCount(); ++h)
        if ((OnlyHeader < 0 || h == OnlyHeader) && !ReadElement(q, *g, h, NextStep(progress))) ok = false;
    if (!AfterReadGroup()) ok = false;
    Finish(progress);
    // One error is set for the whole group, after all its headers were tried.
    if (!ok) SetError(errRead, 0, "the group \"" + Name + "\" has damaged or missing items");
    return ok;
}

// ---- filer ----

bool TXRStreamFiler::WriteGroups(TXQStream& q) {
    Steps(Progress, Groups.Count());
    for (int i = 0; i < Groups.Count(); ++i)
        if (auto* g = dynamic_cast<TXRStreamFilerGroup*>(Groups.Item(i))) g->WriteTo(q, NextStep(Progress));
    Finish(Progress);
    return true;  // once the container is open, single groups do not fail the save
}

bool TXRStreamFiler::LoadFromStream(TXStream& stream) {
    TXQStream q;
    // The container checks its header against the filer's Identity before any group is read.
    q.HeaderCheck = [this](const TXQIdentity& found) { return Identity.Accepts(found); };
    Finish(SubStep(Progress, 20));
    if (!q.Open(qfReadable, &stream, BaseOffset)) return false;
    // Kept because group reads may set errors of their own; on success these results are restored
    // at the end.
    TXErrorData openResult = GetErrorData();
    TXProgress* groups = SubStep(Progress, 80);
    Steps(groups, Groups.Count());
    TXErrorData failure;
    // Every group is read, but only the first failure's error data are kept.
    for (int i = 0; i < Groups.Count(); ++i)
        if (auto* g = dynamic_cast<TXRStreamFilerGroup*>(Groups.Item(i));
            g && !g->ReadFrom(q, NextStep(groups)))
            if (failure.code == 0) failure = GetErrorData();
    Finish(Progress);
    // Damaged records count as a failure only when no group failed: 3 damaged records give errRead
    // with detail 3 and the text "3 damaged records".
    if (failure.code == 0 && q.DamagedRecords() > 0)
        failure = {errRead, q.DamagedRecords(), std::to_string(q.DamagedRecords()) + " damaged records"};
    if (failure.code != 0) {
        // What was read stays, but the object is incomplete: the caller must not take it for the file.
        SetError(failure.code, failure.detail, failure.message);
        return false;
    }
    SetError(openResult.code, openResult.detail, openResult.message);  // warnings of the open stay visible
    return true;
}

bool TXRStreamFiler::SaveToStream(TXStream& stream) {
    TXQStream q;
    // The container carries the filer's Identity, which LoadFromStream checks on reading.
    q.Identity = Identity;
    if (!q.Open(qfCreate | qfWritable, &stream, BaseOffset)) return false;
    return WriteGroups(q);
}

bool TXRStreamFiler::SaveIntoFile(const std::string& fileName) {
    std::error_code ec;
    // A missing file, or one whose existence cannot be checked, gets a full save; otherwise the
    // groups are written into the existing container.
    if (!std::filesystem::exists(PathFromUtf8(fileName), ec)) return SaveFile(fileName);
    TXQStream q;
    if (!q.OpenFile(qfReadable | qfWritable, fileName, 0)) return false;
    return WriteGroups(q);
}

bool TXRStreamFiler::AppendToFile(const std::string& fileName) {
    std::error_code ec;
    if (!std::filesystem::exists(PathFromUtf8(fileName), ec)) return SaveFile(fileName);
    TXQStream q;
    // As in SaveIntoFile, but an existing container is opened for appending.
    if (!q.OpenFileForAppend(qfAppend | qfReadable | qfWritable, fileName, 0)) return false;
    return WriteGroups(q);
}

// ---- label ----

void TXL::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXL> b(p);
    b.Collection("Info", &TXL::Info);
}

void TXRLStreamFiler::Prepare(TXObject* obj, int kind) {
    // m_label is reset on each call, so the XXL group is added only when this object has a label.
    TXRStreamFiler::Prepare(obj, kind);
    m_label = nullptr;
    if (auto* lc = dynamic_cast<TXLC*>(obj))
        m_label = &lc->Label();
    else if (auto* l = dynamic_cast<TXL*>(obj))
        m_label = l;
    if (m_label) AddGroup<TXRLStreamFilerGroup>(m_label, "XXL");
}

// ---- stored-object groups ----

namespace {
TXStream* DataStreamOf(TXObject* owner) {
    // A stream item yields its data object's stream, a stream object its own stream, and anything
    // else no stream.
    if (auto* item = dynamic_cast<TXCustomStreamItem*>(owner)) return &item->DataObject()->DataStream();
    if (auto* so = dynamic_cast<TXStreamObject*>(owner)) return &so->DataStream();
    return nullptr;
}
}  // namespace

void TXRStreamFilerGroup::IndexStoredData(TXObject* owner, bool isMain, TXDataIndexCollection& index,
                                          bool add) {
    // StoredDataOf decides whether the main object or the elements carry a Data stream; the other
    // side indexes nothing.
    if (StoredDataOf != (isMain ? TXStoredData::Main : TXStoredData::Elements)) return;
    if (TXStream* s = DataStreamOf(owner)) BindStream(index, "Data", *s, add);
}

void TXRStreamFilerGroup::RegisterData(TXObject* owner, bool isMain, TXDataIndexCollection& index) {
    // Writing adds the Data entry to the index.
    IndexStoredData(owner, isMain, index, true);
}

void TXRStreamFilerGroup::BindData(TXObject* owner, bool isMain, TXDataIndexCollection& index) {
    // Reading binds only a Data entry that the read index already holds.
    IndexStoredData(owner, isMain, index, false);
}

void TXRThnImageFilerGroup::RegisterData(TXObject* owner, bool isMain, TXDataIndexCollection& index) {
    TXRImageFilerGroup::RegisterData(owner, isMain, index);
    // Only elements that are thumbnail image items carry a ThnData stream beside the image data.
    if (auto* thn = isMain ? nullptr : dynamic_cast<TXThnImageItem*>(owner))
        BindStream(index, "ThnData", thn->Thn().DataStream(), true);
}
void TXRThnImageFilerGroup::BindData(TXObject* owner, bool isMain, TXDataIndexCollection& index) {
    TXRImageFilerGroup::BindData(owner, isMain, index);
    if (auto* thn = isMain ? nullptr : dynamic_cast<TXThnImageItem*>(owner))
        BindStream(index, "ThnData", thn->Thn().DataStream(), false);
}

void TXRStreamObjectFiler::Prepare(TXObject* obj, int kind) {
    TXRStreamFiler::Prepare(obj, kind);
    AddGroup<TXRStreamObjectFilerGroup>(obj, "Data");
}

void RegisterStreamFilerClasses() {
    // Registers the filer, storage and stream object classes, then the label classes.
    RegisterFilerClasses();
    RegisterStorageClasses();
    RegisterStreamObjectClasses();
    TXClassRegistry::RegisterClasses<TXL, TXFilerablePersistent>();
}

}  // namespace vx
