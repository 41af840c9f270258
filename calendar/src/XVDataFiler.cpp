/*
 * Sets up how calendar data objects are written to and read from stream files, and reads back a
 * saved label's class. Prepare gives each data object an identity, a label group stored under
 * "XXL", and one filer group chosen by its kind name. Note groups bind the note's Description and
 * Image streams into the index when it is the main object. The Full flag set in Prepare decides
 * whether BindData includes Description. ReadLabelClass opens a file, deserialises its "XXL" label
 * and returns that label's "Class" value.
 */
#include "vexa/calendar/XVDataFiler.h"

#include "vexa/storage/XObjectForm.h"

namespace vx {

void TXVDataObjectFilerGroup::RegisterData(TXObject* owner, bool isMain, TXDataIndexCollection& index) {
    auto* note = isMain ? dynamic_cast<TXCustomVNoteObject*>(owner) : nullptr;
    if (!note) return;
    BindStream(index, "Description", note->Description->DataStream(), true);
    BindStream(index, "Image", note->Image->DataStream(), true);
}

void TXVDataObjectFilerGroup::BindData(TXObject* owner, bool isMain, TXDataIndexCollection& index) {
    auto* note = isMain ? dynamic_cast<TXCustomVNoteObject*>(owner) : nullptr;
    if (!note) return;
    // When Full is false (a header-only kind), Description is not bound and Image still is;
    // RegisterData registers both streams either way.
    if (Full) BindStream(index, "Description", note->Description->DataStream(), false);
    BindStream(index, "Image", note->Image->DataStream(), false);
}

void TXVDataObjectFiler::Prepare(TXObject* obj, int kind) {
    TXRStreamFiler::Prepare(obj, kind);
    auto* node = dynamic_cast<TXCustomVDataObject*>(obj);
    if (!node) return;
    Identity = TXQIdentity{3000, 0, 0, 0, 0, node->KindName()};
    AddGroup<TXRLStreamFilerGroup>(&node->Label(), "XXL");
    TXVDataObjectFilerGroup* group = nullptr;
    const std::string k = node->KindName();
    // Any kind name not listed here, including an empty one, gets the volume group, so group is
    // never null when Full is set below.
    if (k == "QuickNote")
        group = AddGroup<TXVQuickNoteObjectFilerGroup>(node, k);
    else if (k == "Journal")
        group = AddGroup<TXVJournalObjectFilerGroup>(node, k);
    else if (k == "Holiday")
        group = AddGroup<TXVHolidayObjectFilerGroup>(node, k);
    else if (k == "Event")
        group = AddGroup<TXVEventObjectFilerGroup>(node, k);
    else if (k == "Tab")
        group = AddGroup<TXVTabObjectFilerGroup>(node, k);
    else if (k == "Notebook")
        group = AddGroup<TXVNotebookObjectFilerGroup>(node, k);
    else
        group = AddGroup<TXVVolumeObjectFilerGroup>(node, k);
    // Full is set after the group is added, and BindData reads it later.
    group->Full = kind != vlkHeader;
}

std::string ReadLabelClass(const std::string& filePath) {
    TXQStream q;
    // Every failure step returns an empty string, so a missing file, a missing label and a label
    // without "Class" all look the same to the caller.
    if (!q.OpenFile(qfReadable, filePath)) return {};
    std::string xml;
    if (!q.ReadGroupItem("XXL", 0, 0, xml)) return {};
    auto label = MakeOwned<TXL>();
    if (!ReadSerialisedObject(xml, *label)) return {};
    return label->Info.GetValue("Class");
}

}  // namespace vx
