/*
 * Implements assignment and change tracking for persistent objects. Assign forwards to the
 * source's AssignTo, whose default throws EConvertError naming both classes, so a pair of types
 * can be assigned only when one side overrides its method. AssignFrom copies the registered
 * properties through props::Copy. Change and update counters nest, so the hooks and OnChange fire
 * only at the outermost level. Assign brackets the copy in such a pair and closes it even when the
 * copy throws.
 */
#include "vexa/core/XPersistent.h"

namespace vx {

void TXPlatformPersistent::Assign(const TXObject* source) {
    if (auto* p = dynamic_cast<const TXPlatformPersistent*>(source)) {
        p->AssignTo(this);
        return;
    }
    // A null source is named "nil" in the message.
    throw EConvertError("Cannot assign a " + (source ? source->ClassName() : std::string("nil")) + " to a " +
                        ClassName());
}

void TXPlatformPersistent::AssignTo(TXObject* dest) const {
    throw EConvertError("Cannot assign a " + ClassName() + " to a " +
                        (dest ? dest->ClassName() : std::string("nil")));
}

bool TXPersistent::AssignFrom(const TXObject* source) {
    // A null source copies nothing yet still reports success; KeepsOwnName makes the copy skip the
    // property marked as the name.
    if (source) props::Copy(*this, *source, KeepsOwnName());
    return true;
}

int32_t TXManagedPersistent::Release() {
    bool destroy;
    int32_t n = m_ref.Release(destroy);
    // The object deletes itself when the count says so, so the caller must not use the pointer
    // after a release that drops the last reference.
    if (destroy) delete this;
    return n;
}

void TXManagedPersistent::Free() {
    m_ref.CheckFree();
    delete this;
}

void TXManagedPersistent::ConstructionDone() {
    TXPersistent::ConstructionDone();
    m_ref.EndConstruction();
}

void TXNamedPersistent::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXNamedPersistent> b(p);
    b.String("Name", &TXNamedPersistent::m_name).isName = true;
}

bool TXNamedPersistent::AssignFrom(const TXObject* source) {
    // The generic copy takes the name only from named sources; an IXNameable source of another family
    // still gives its name.
    if (!KeepsOwnName() && source && !source->InheritsFrom(StaticClass()))
        if (auto* n = dynamic_cast<const IXNameable*>(source)) m_name = n->GetName();
    return TXManagedPersistent::AssignFrom(source);
}

void TXChangeablePersistent::BeginChange() {
    // Only the first of several nested calls runs DoBeginChange: Begin, Begin, End, End gives one
    // DoBeginChange and one DoEndChange.
    if (++m_changeLevel == 1) DoBeginChange();
}

void TXChangeablePersistent::EndChange() {
    // The level is clamped at zero, so an extra EndChange still runs DoEndChange.
    if (--m_changeLevel <= 0) {
        m_changeLevel = 0;
        DoEndChange();
    }
}

void TXChangeablePersistent::Assign(const TXObject* source) {
    BeginChange();
    try {
        TXPersistent::Assign(source);
    } catch (...) {
        EndChange();
        throw;
    }
    EndChange();
}

void TXFilerableObject::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXFilerableObject> b(p);
    b.Integer("LgID", &TXFilerableObject::LgID, &TXFilerableObject::SetLgID);
}

bool TXFilerableObject::GuardedAssign(const TXObject* source) {
    try {
        Assign(source);
        return true;
    } catch (...) {
        // Any exception from Assign becomes a false result.
        return false;
    }
}

void TXChangeableObject::Changed() {
    // Changes made inside a BeginUpdate and EndUpdate pair are held back, and the closing
    // EndUpdate reports one change.
    if (OnChange && m_updateCount == 0) OnChange(this);
}

void TXChangeableObject::EndUpdate() {
    if (m_updateCount > 0) --m_updateCount;
    if (m_updateCount == 0) Changed();
}

void TXChangeableObject::Assign(const TXObject* source) {
    BeginUpdate();
    try {
        TXFilerableObject::Assign(source);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

bool TXChangeableObject::GuardedAssign(const TXObject* source) {
    BeginUpdate();
    bool ok = TXFilerableObject::GuardedAssign(source);
    EndUpdate();
    return ok;
}

void TXLgObject::DescribeProperties(TXPropertyList& p) {
    // OverrideDefault changes nothing if no property named LgID is in the list yet.
    p.OverrideDefault("LgID", int64_t{9});
}

}  // namespace vx
