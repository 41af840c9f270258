// Persistent objects: construction with defaults, Assign, IsEmpty, names, languages and change brackets.
#pragma once

#include <cstdint>
#include <string>

#include "vexa/core/XMethod.h"
#include "vexa/core/XObject.h"
#include "vexa/core/XProperties.h"

namespace vx {

// The platform's persistent object: Assign hands over to the source's AssignTo, which refuses by default.
class TXPlatformPersistent : public TXObject {
    VX_CLASS(TXPlatformPersistent, TXObject)
public:
    // Copies Source into this object.
    virtual void Assign(const TXObject* source);
    // Copies this object into Dest; raises EConvertError when it cannot.
    virtual void AssignTo(TXObject* dest) const;
    // Sets every stored property to its default.
    virtual void Reset() { props::Reset(*this); }
    // True when only defaults are held.
    virtual bool IsEmpty() const { return props::AllAtDefaults(*this); }
};

// State bits of persistent objects and collection items.
enum TXPersistentState : uint8_t {
    psConstructing = 1,
    psDestroying = 2,
    psAssigning = 4,
    psKeepOwnName = 8,
};

// A name with AssignContent (copy everything but the own name).
class IXNameable {
public:
    virtual std::string GetName() const = 0;
    virtual void SetName(const std::string& name) = 0;
    virtual void AssignContent(const TXObject* source) = 0;

protected:
    ~IXNameable() = default;
};

// Shared Assign algorithm of persistent objects and collection items.
namespace detail {
template <class Self>
void RunAssign(Self& self, uint8_t& state, const TXObject* source) {
    if (!(state & psKeepOwnName)) state |= psAssigning;
    struct Clear {
        uint8_t& s;
        ~Clear() { s &= static_cast<uint8_t>(~(psAssigning | psKeepOwnName)); }
    } clear{state};
    if (!self.AssignFrom(source) && source) {
        auto* p = dynamic_cast<const TXPlatformPersistent*>(source);
        if (!p) throw EConvertError("Cannot assign a " + source->ClassName() + " to a " + self.ClassName());
        p->AssignTo(&self);
    }
}
}  // namespace detail

class TXPersistent : public TXPlatformPersistent {
    VX_CLASS(TXPersistent, TXPlatformPersistent)
public:
    TXPersistent() = default;
    void ConstructionDone() override { m_state &= static_cast<uint8_t>(~psConstructing); }

    void Assign(const TXObject* source) override { detail::RunAssign(*this, m_state, source); }
    // Copies what this class knows from Source; true when the copy was handled.
    virtual bool AssignFrom(const TXObject* source);
    void Reset() override { SetDefaults(); }
    // Sets every field to its default (the stored properties from their description).
    virtual void SetDefaults() { props::Reset(*this); }
    // Corrects out-of-range values.
    virtual void Validate() {}

    uint8_t State() const { return m_state; }
    bool KeepsOwnName() const { return (m_state & psKeepOwnName) != 0; }

protected:
    uint8_t m_state = psConstructing;
};

// TXPersistent with reference counting in the three modes (0 by default: the owner frees it).
class TXManagedPersistent : public TXPersistent, public IXInterface {
    VX_CLASS(TXManagedPersistent, TXPersistent)
public:
    explicit TXManagedPersistent(TXRefCount::Mode mode = TXRefCount::NotCounted) : m_ref(mode) {}
    int32_t AddRef() override { return m_ref.Increment(); }
    int32_t Release() override;
    TXObject* Self() override { return this; }
    void Free();
    void ConstructionDone() override;
    int32_t RefCount() const { return m_ref.RefCount(); }

private:
    TXRefCount m_ref;
};

class TXNamedPersistent : public TXManagedPersistent, public IXNameable {
    VX_CLASS(TXNamedPersistent, TXManagedPersistent)
public:
    using TXManagedPersistent::TXManagedPersistent;
    static void DescribeProperties(TXPropertyList& p);
    std::string GetName() const override { return m_name; }
    void SetName(const std::string& name) override { m_name = name; }
    const std::string& Name() const { return m_name; }
    void AssignContent(const TXObject* source) override {
        m_state |= psKeepOwnName;
        Assign(source);
    }
    bool AssignFrom(const TXObject* source) override;

protected:
    std::string m_name;
};

class TXLocalizedPersistent : public TXNamedPersistent {
    VX_CLASS(TXLocalizedPersistent, TXNamedPersistent)
public:
    using TXNamedPersistent::TXNamedPersistent;
    uint32_t LgID() const { return m_lgId; }
    virtual void SetLgID(uint32_t id) { m_lgId = id; }

protected:
    uint32_t m_lgId = 0;
};

// A change bracket with two hooks: the first BeginChange calls DoBeginChange, the EndChange that
// brings the counter back to 0 calls DoEndChange. Assign runs inside the bracket.
class TXChangeablePersistent : public TXPersistent {
    VX_CLASS(TXChangeablePersistent, TXPersistent)
public:
    void BeginChange();
    void EndChange();
    int ChangeLevel() const { return m_changeLevel; }
    void Assign(const TXObject* source) override;

protected:
    virtual void DoBeginChange() {}
    virtual void DoEndChange() {}

private:
    int m_changeLevel = 0;
};

// State flags of filerable objects.
enum TXFilerState : uint8_t { fsLoaded = 1, fsModified = 2 };

// An object that filers can number and name: language id (stored), item text, name, keep-data-inline
// flag and the position at which it was last stored.
class TXFilerableObject : public TXPersistent {
    VX_CLASS(TXFilerableObject, TXPersistent)
public:
    static void DescribeProperties(TXPropertyList& p);
    virtual void SetName(const std::string& name) { m_name = name; }
    virtual std::string GetName() const { return m_name; }
    virtual void SetDataInline(bool v) { m_dataInline = v; }
    virtual void SetLgID(uint32_t id) { m_lgId = id; }
    // Copies Source, swallowing any failure; false when it failed.
    virtual bool GuardedAssign(const TXObject* source);

    uint32_t LgID() const { return m_lgId; }
    bool DataInline() const { return m_dataInline; }
    int32_t Idx = -1;
    std::string ItemText;
    uint8_t FilerState = 0;

protected:
    uint32_t m_lgId = 0;
    std::string m_name;
    bool m_dataInline = true;
};

// A filerable object with an update counter and a change handler: Changed calls the handler when no
// update is open; Assign runs inside BeginUpdate/EndUpdate.
class TXChangeableObject : public TXFilerableObject {
    VX_CLASS(TXChangeableObject, TXFilerableObject)
public:
    virtual void Changed();
    virtual void BeginUpdate() { ++m_updateCount; }
    virtual void EndUpdate();
    bool Updating() const { return m_updateCount > 0; }
    void Assign(const TXObject* source) override;
    bool GuardedAssign(const TXObject* source) override;
    TXNotifyEvent OnChange;

private:
    int m_updateCount = 0;
};

// The language object that collections and object lists carry for the filers; its default language is 9.
class TXLgObject : public TXFilerableObject {
    VX_CLASS(TXLgObject, TXFilerableObject)
public:
    static void DescribeProperties(TXPropertyList& p);
};

}  // namespace vx
