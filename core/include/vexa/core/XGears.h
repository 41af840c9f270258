// Component gears: commands, deferred commands, gear boxes, engine boxes with hidden windows, the event
// notifier and the message window that receives the messages other programs send to a running instance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vexa/core/XApplication.h"
#include "vexa/core/XComponent.h"
#include "vexa/core/XMessageLoop.h"
#include "vexa/core/XMethod.h"

namespace vx {

// What kind of thing a command hit.
enum TXHitType : uint8_t {
    xhtNone,
    xhtClient,
    xhtCaption,
    xhtSysMenu,
    xhtSize,
    xhtMenu,
    xhtHScroll,
    xhtVScroll,
    xhtMin,
    xhtMax,
    xhtLeft,
    xhtRight,
    xhtTop,
    xhtTopLeft,
    xhtTopRight,
    xhtBottom,
    xhtBottomLeft,
    xhtBottomRight,
    xhtBorder,
    xhtObject,
    xhtClose,
    xhtHelp,
    xhtRoll,
    xhtTray,
    xhtExe,
    xhtMail,
    xhtWeb,
    xhtDownload,
    xhtCgiDownload,
    xhtCustom,
};
const TXEnumInfo& HitTypeInfo();

using TXCommandEvent =
    TXMethod<void(TXObject* sender, int32_t monitor, TXHitType hit, const std::string& hitName,
                  const std::string& command, const std::string& args)>;
using TXIntCommandEvent =
    TXMethod<void(TXObject* sender, int32_t monitor, TXHitType hit, const std::string& hitName,
                  int32_t command, const std::string& args)>;

// The component gear: active flag, the handle it was started with, commands and deferred commands.
class TXGear : public TXComponent {
    VX_CLASS(TXGear, TXComponent)
public:
    explicit TXGear(TXComponent* owner = nullptr) : TXComponent(owner) {}

    virtual void SetActive(bool active) { m_active = active; }
    bool Active() const { return m_active; }
    // The class's own command handlers; nothing here.
    virtual void DoCommand(TXObject* sender, int32_t monitor, TXHitType hit, const std::string& hitName,
                           const std::string& command, const std::string& args);
    virtual void DoIntCommand(TXObject* sender, int32_t monitor, TXHitType hit, const std::string& hitName,
                              int32_t command, const std::string& args);
    virtual bool CanStart() { return true; }
    // Remembers the handle.
    virtual void Start(TXHandle handle);
    virtual void Stop() {}
    // The integer command bound to a system hot key id, 0 for none.
    virtual int32_t HotKeyCommand(int32_t /*hotKeyId*/) { return 0; }

    TXHandle Handle() const { return m_handle; }
    bool Started() const { return m_started; }

    // DoCommand, then OnCommand.
    void Command(TXObject* sender, int32_t monitor, TXHitType hit, const std::string& hitName,
                 const std::string& command, const std::string& args);
    void IntCommand(TXObject* sender, int32_t monitor, TXHitType hit, const std::string& hitName,
                    int32_t command, const std::string& args);
    // DoCommand after 20 ms, OnCommand (when assigned) after 50 ms, both with an empty sender.
    void PostCommand(int32_t monitor, TXHitType hit, const std::string& hitName, const std::string& command,
                     const std::string& args);
    void PostIntCommand(int32_t monitor, TXHitType hit, const std::string& hitName, int32_t command,
                        const std::string& args);
    // Calls Handler (a method of Target) once after Interval milliseconds.
    static void RunLater(uint32_t intervalMs, const TXNotifyEvent& handler, TXObject* target);

    TXCommandEvent OnCommand;
    TXIntCommandEvent OnIntCommand;

protected:
    // Clears the active flag and stops a started gear.
    void BeforeDestruction() override;

private:
    bool m_active = true;
    bool m_started = false;
    TXHandle m_handle = 0;
};

// A list of gears that owns them.
class TXGearList {
public:
    ~TXGearList() { Clear(); }
    void Add(TXGear* gear) { m_items.push_back(gear); }
    int Count() const { return static_cast<int>(m_items.size()); }
    TXGear* Item(int i) const { return m_items.at(i); }
    void Clear();
    const std::vector<TXGear*>& Items() const { return m_items; }

private:
    std::vector<TXGear*> m_items;
};

// The hidden tool window of message gears and engine boxes.
class TXHiddenWindow final : public IXWindowProc {
public:
    using Proc = TXMethod<intptr_t(TXMessage&)>;
    TXHiddenWindow(TXMessageLoop& loop, Proc proc);
    ~TXHiddenWindow();
    TXHandle Handle() const { return m_handle; }
    intptr_t WndProc(TXMessage& msg) override { return m_proc(msg); }

private:
    TXMessageLoop& m_loop;
    Proc m_proc;
    TXHandle m_handle;
};

// A gear with its own hidden window.
class TXMessageGear : public TXGear {
    VX_CLASS(TXMessageGear, TXGear)
public:
    explicit TXMessageGear(TXComponent* owner = nullptr);
    ~TXMessageGear() override;
    // Passes every message to the default window procedure.
    virtual intptr_t WndProc(TXMessage& msg) { return DefaultWndProc(msg); }
    virtual void StartOwnWindow() { Start(WindowHandle()); }
    TXHandle WindowHandle() const { return m_window->Handle(); }

protected:
    virtual intptr_t DefaultWndProc(TXMessage&) { return 0; }

private:
    intptr_t Dispatch(TXMessage& msg) { return WndProc(msg); }
    std::unique_ptr<TXHiddenWindow> m_window;
};

// A gear that owns child gears and starts and stops them together.
class TXGearBox : public TXGear {
    VX_CLASS(TXGearBox, TXGear)
public:
    explicit TXGearBox(TXComponent* owner = nullptr) : TXGear(owner) {}
    ~TXGearBox() override;
    // Takes ownership of the child.
    void AddGear(TXGear* child) { m_gears.Add(child); }
    TXGearList& Gears() { return m_gears; }
    void Start(TXHandle handle) override;
    void Stop() override;
    bool CanStart() override;

protected:
    void BeforeDestruction() override;

private:
    TXGearList m_gears;
    bool m_gearsGone = false;
};

// A gear box with its own hidden window; it dispatches system hot keys to its children.
class TXEngineBox : public TXGearBox {
    VX_CLASS(TXEngineBox, TXGearBox)
public:
    explicit TXEngineBox(TXComponent* owner = nullptr);
    ~TXEngineBox() override;
    virtual intptr_t WndProc(TXMessage& msg);
    virtual void StartEngine() { Start(WindowHandle()); }
    bool CanStart() override;
    TXHandle WindowHandle() const { return m_window->Handle(); }

protected:
    virtual intptr_t DefaultWndProc(TXMessage&) { return 0; }

private:
    intptr_t Dispatch(TXMessage& msg) { return WndProc(msg); }
    std::unique_ptr<TXHiddenWindow> m_window;
};

namespace gears {
// The engine of the component family: an engine box without additions.
class TXEngine : public TXEngineBox {
    VX_CLASS(TXEngine, TXEngineBox)
public:
    using TXEngineBox::TXEngineBox;
};
}  // namespace gears

// Calls the methods registered for an event id.
class TXEventNotifier : public TXGear {
    VX_CLASS(TXEventNotifier, TXGear)
public:
    using EventMethod = TXMethod<void(TXObject*)>;
    struct Entry {
        int32_t id;
        EventMethod method;
    };
    using TXGear::TXGear;
    const Entry& AddEvent(int32_t id, const EventMethod& method);
    // Deletes the first entry with the same method.
    void RemoveEvent(const EventMethod& method);
    // Calls, in list order, every entry with this id.
    void FireEvent(TXObject* sender, int32_t id);
    int Count() const { return static_cast<int>(m_entries.size()); }

private:
    std::vector<Entry> m_entries;
};

// The application's event hub: takes over the application's events and receives the messages other
// programs send to a running instance ("DIZActivateApplication" and WM_COPYDATA).
class TXMsgWindow : public TXEngineBox {
    VX_CLASS(TXMsgWindow, TXEngineBox)
public:
    using XMessageEvent = TXMethod<void(TXMessage& msg, bool& handled)>;
    // Returns the message's answer: non-zero when the data were taken (1, or a code of the receiver's own), 0
    // when they were refused.
    using CopyDataEvent = TXMethod<intptr_t(TXObject* sender, intptr_t sourceWindow, const std::string& text,
                                            uintptr_t dataCode)>;

    explicit TXMsgWindow(TXComponent* owner = nullptr, TXApplication& app = TXApplication::Instance());
    ~TXMsgWindow() override;
    intptr_t WndProc(TXMessage& msg) override;

    virtual void MinimizeApp() { m_app.Minimize(); }
    virtual void RestoreApp() { m_app.Restore(); }
    virtual void ShowMainForm();
    TXComponent* MainForm() const { return m_mainForm; }
    // The registered message number of "DIZActivateApplication".
    static uint32_t ActivateMessage();

    TXNotifyEvent OnActivate, OnDeactivate, OnHint, OnMinimize, OnRestore, OnModalBegin, OnModalEnd;
    TXIdleEvent OnIdle;
    TXExceptionEvent OnException;
    TXMessageEvent OnMessage;
    TXSettingChangeEvent OnSettingChange;
    XMessageEvent OnXMessage;
    TXNotifyEvent OnOpen;
    TXNotifyEvent OnTerminate;
    CopyDataEvent OnWMCopyData;
    // Shows the remembered main form (no visible forms exist below the user interface).
    TXNotifyEvent OnShowMainForm;

private:
    void AppActivate(TXObject*);
    void AppDeactivate(TXObject*);
    void AppHint(TXObject*);
    void AppMinimize(TXObject*);
    void AppRestore(TXObject*);
    void AppModalBegin(TXObject*);
    void AppModalEnd(TXObject*);
    void AppIdle(TXObject*, bool& done);
    void AppException(TXObject*, std::exception_ptr error);
    void AppSettingChange(TXObject*, int32_t flag, const std::string& section, intptr_t& result);
    bool AppMessageHook(TXMessage& msg);

    TXApplication& m_app;
    TXComponent* m_mainForm = nullptr;
};

// Deferred command timers: call their target with an empty sender and the stored arguments.
class TXCommandTimer : public TXStartComponentTimer {
    VX_CLASS(TXCommandTimer, TXStartComponentTimer)
public:
    TXCommandTimer(TXComponent* owner, uint32_t intervalMs, TXCommandEvent target, int32_t monitor,
                   TXHitType hit, std::string hitName, std::string command, std::string args);
    const void* TargetObject() const { return m_target.Object(); }

protected:
    void DoTimer() override;

private:
    TXCommandEvent m_target;
    int32_t m_monitor;
    TXHitType m_hit;
    std::string m_hitName, m_command, m_args;
};

class TXIntCommandTimer : public TXStartComponentTimer {
    VX_CLASS(TXIntCommandTimer, TXStartComponentTimer)
public:
    TXIntCommandTimer(TXComponent* owner, uint32_t intervalMs, TXIntCommandEvent target, int32_t monitor,
                      TXHitType hit, std::string hitName, int32_t command, std::string args);
    const void* TargetObject() const { return m_target.Object(); }

protected:
    void DoTimer() override;

private:
    TXIntCommandEvent m_target;
    int32_t m_monitor;
    TXHitType m_hit;
    std::string m_hitName;
    int32_t m_command;
    std::string m_args;
};

// Decodes the text of a WM_COPYDATA block (UTF-16) without reading past its size in bytes.
std::string CopyDataText(const TXCopyDataStruct* data);

}  // namespace vx
