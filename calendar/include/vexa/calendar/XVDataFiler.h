// The calendar files: a container with identity 3000 / 0 / 0 / 0 / 0 and the kind name, the label group
// "XXL", then the kind group with the object and, for notes, its "Description" and "Image" streams.
#pragma once

#include "vexa/calendar/XVDataClasses.h"
#include "vexa/storage/XStreamFiler.h"

namespace vx {

enum TXVLoadKind : int { vlkFull = 0, vlkHeader = 1 };

class TXVDataObjectFilerGroup : public TXRStreamFilerGroup {
    VX_CLASS(TXVDataObjectFilerGroup, TXRStreamFilerGroup)
public:
    TXVDataObjectFilerGroup() { Name = "VData"; }
    bool Full = true;  // a header load leaves the description unread
    void RegisterData(TXObject* owner, bool isMain, TXDataIndexCollection& index) override;
    void BindData(TXObject* owner, bool isMain, TXDataIndexCollection& index) override;
};

class TXCustomVNoteObjectFilerGroup : public TXVDataObjectFilerGroup {
    VX_CLASS(TXCustomVNoteObjectFilerGroup, TXVDataObjectFilerGroup)
};

// The group classes by kind; the filer picks the one of its object's class.
#define VX_VGROUP(Cls, Base, Kind) \
    class Cls : public Base {      \
        VX_CLASS(Cls, Base)        \
    public:                        \
        Cls() { Name = Kind; }     \
    };
VX_VGROUP(TXVQuickNoteObjectFilerGroup, TXCustomVNoteObjectFilerGroup, "QuickNote")
VX_VGROUP(TXVJournalObjectFilerGroup, TXCustomVNoteObjectFilerGroup, "Journal")
VX_VGROUP(TXVEventObjectFilerGroup, TXCustomVNoteObjectFilerGroup, "Event")
VX_VGROUP(TXVHolidayObjectFilerGroup, TXCustomVNoteObjectFilerGroup, "Holiday")
VX_VGROUP(TXVTabObjectFilerGroup, TXVDataObjectFilerGroup, "Tab")
VX_VGROUP(TXVNotebookObjectFilerGroup, TXVDataObjectFilerGroup, "Notebook")
VX_VGROUP(TXVVolumeObjectFilerGroup, TXVDataObjectFilerGroup, "Volume")
#undef VX_VGROUP

// One filer for every calendar class: the kind name comes from the object.
class TXVDataObjectFiler : public TXRStreamFiler {
    VX_CLASS(TXVDataObjectFiler, TXRStreamFiler)
public:
    void Prepare(TXObject* obj, int kind) override;
};

// The filer classes by kind, for those who look them up by name.
class TXVQuickNoteFiler : public TXVDataObjectFiler {
    VX_CLASS(TXVQuickNoteFiler, TXVDataObjectFiler)
};
class TXVJournalFiler : public TXVDataObjectFiler {
    VX_CLASS(TXVJournalFiler, TXVDataObjectFiler)
};
class TXVEventFiler : public TXVDataObjectFiler {
    VX_CLASS(TXVEventFiler, TXVDataObjectFiler)
};
class TXVHolidayFiler : public TXVDataObjectFiler {
    VX_CLASS(TXVHolidayFiler, TXVDataObjectFiler)
};
class TXVTabFiler : public TXVDataObjectFiler {
    VX_CLASS(TXVTabFiler, TXVDataObjectFiler)
};
class TXVNotebookFiler : public TXVDataObjectFiler {
    VX_CLASS(TXVNotebookFiler, TXVDataObjectFiler)
};
class TXVVolumeFiler : public TXVDataObjectFiler {
    VX_CLASS(TXVVolumeFiler, TXVDataObjectFiler)
};

// The "Class" of a calendar file's label, read from its label group alone; empty when unreadable.
std::string ReadLabelClass(const std::string& filePath);

}  // namespace vx
