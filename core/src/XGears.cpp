/*
 * Implements gears: components that receive string or integer commands and handle each through a
 * virtual Do hook and then an optional event handler, either at once or deferred through timers
 * owned by the application. A gear box owns a list of child gears and starts, stops and queries
 * them together. An engine box also owns a hidden window on the application's message loop and
 * turns hotkey messages into integer commands for the children that map the key. The message
 * window takes over the application's events and forwards each to its own handler. It also decodes
 * UTF-16 copy-data payloads into UTF-8 and routes a registered activate message to termination.
 * Destroying a gear frees any pending command timer aimed at it.
 */
#include "vexa/core/XGears.h"

#include "vexa/core/XStrings.h"

namespace vx {

const TXEnumInfo& HitTypeInfo() {
    // Built once on first use, as a function-local static.
    static const TXEnumInfo info(
        "TXHitType",
        {"xhtNone",    "xhtClient",  "xhtCaption",  "xhtSysMenu",  "xhtSize",        "xhtMenu",
         "xhtHScroll", "xhtVScroll", "xhtMin",      "xhtMax",      "xhtLeft",        "xhtRight",
         "xhtTop",     "xhtTopLeft", "xhtTopRight", "xhtBottom",   "xhtBottomLeft",  "xhtBottomRight",
         "xhtBorder",  "xhtObject",  "xhtClose",    "xhtHelp",     "xhtRoll",        "xhtTray",
         "xhtExe",     "xhtMail",    "xhtWeb",      "xhtDownload", "xhtCgiDownload", "xhtCustom"});
    return info;
}

// ---- gear ----

void TXGear::DoCommand(TXObject*, int32_t, TXHitType, const std::string&, const std::string&,
                       const std::string&) {}
// Both hooks are empty by default; subclasses override them to act on commands.
void TXGear::DoIntCommand(TXObject*, int32_t, TXHitType, const std::string&, int32_t, const std::string&) {}

void TXGear::Start(TXHandle handle) {
    m_handle = handle;
    // m_started tells BeforeDestruction whether Stop must be called.
    m_started = true;
}

namespace {
// Deferred commands aimed at a gear that goes away must not fire into freed memory.
void FreeTimersAimedAt(const void* target) {
    // With no application there are no timers to free.
    if (!TXApplication::Exists()) return;
    TXApplication& app = TXApplication::Instance();
    // Walks from the last index down, so the loop stays in range if freeing a timer shrinks the
    // component list.
    for (int i = app.ComponentCount() - 1; i >= 0; --i) {
        TXComponent* c = app.Component(i);
        const void* aim = nullptr;
        // aim stays null for components that are not command timers, and this is never null, so
        // only timers aimed at target are freed.
        if (auto* t = dynamic_cast<TXCommandTimer*>(c)) aim = t->TargetObject();
        if (auto* t = dynamic_cast<TXIntCommandTimer*>(c)) aim = t->TargetObject();
        if (aim == target) c->Free();
    }
}
}  // namespace

void TXGear::BeforeDestruction() {
    // Ordered so the gear is marked inactive and stopped before its pending timers go, and both
    // happen before the component base tears down.
    m_active = false;
    if (m_started) Stop();
    FreeTimersAimedAt(this);
    TXComponent::BeforeDestruction();
}

void TXGear::Command(TXObject* sender, int32_t monitor, TXHitType hit, const std::string& hitName,
                     const std::string& command, const std::string& args) {
    // The virtual hook always runs before the external handler.
    DoCommand(sender, monitor, hit, hitName, command, args);
    if (OnCommand) OnCommand(sender, monitor, hit, hitName, command, args);
}

void TXGear::IntCommand(TXObject* sender, int32_t monitor, TXHitType hit, const std::string& hitName,
                        int32_t command, const std::string& args) {
    DoIntCommand(sender, monitor, hit, hitName, command, args);
    if (OnIntCommand) OnIntCommand(sender, monitor, hit, hitName, command, args);
}

void TXGear::PostCommand(int32_t monitor, TXHitType hit, const std::string& hitName,
                         const std::string& command, const std::string& args) {
    TXApplication& app = TXApplication::Instance();
    // The hook timer fires after 20 ms and the handler timer after 50 ms, so the hook runs first.
    // Each timer holds its own copy of the target event, and DoTimer passes a null sender.
    New<TXCommandTimer>(&app, 20, TXCommandEvent::Of<&TXGear::DoCommand>(this), monitor, hit, hitName,
                        command, args)
        ->SetEnabled(true);
    if (OnCommand)
        New<TXCommandTimer>(&app, 50, OnCommand, monitor, hit, hitName, command, args)->SetEnabled(true);
}

void TXGear::PostIntCommand(int32_t monitor, TXHitType hit, const std::string& hitName, int32_t command,
                            const std::string& args) {
    TXApplication& app = TXApplication::Instance();
    New<TXIntCommandTimer>(&app, 20, TXIntCommandEvent::Of<&TXGear::DoIntCommand>(this), monitor, hit,
                           hitName, command, args)
        ->SetEnabled(true);
    if (OnIntCommand)
        New<TXIntCommandTimer>(&app, 50, OnIntCommand, monitor, hit, hitName, command, args)
            ->SetEnabled(true);
}

// The handler is copied into the lambda. The lambda ignores the timer's sender and calls the
// handler with target instead.
void TXGear::RunLater(uint32_t intervalMs, const TXNotifyEvent& handler, TXObject* target) {
    TXStartTimer* timer = New<TXStartTimer>(&TXApplication::Instance(), intervalMs);
    TXNotifyEvent h = handler;
    timer->OnTimer = TXNotifyEvent::Bind(target, [h, target](TXObject*) { h(target); });
    timer->SetEnabled(true);
}

void TXGearList::Clear() {
    std::vector<TXGear*> items;
    // Swapping first leaves m_items empty while gears are freed, so a gear that reaches back into
    // the list sees no stale entries. Gears are freed in reverse order of addition.
    items.swap(m_items);
    for (auto it = items.rbegin(); it != items.rend(); ++it) (*it)->Free();
}

// ---- hidden windows ----

TXHiddenWindow::TXHiddenWindow(TXMessageLoop& loop, Proc proc)
    : m_loop(loop), m_proc(std::move(proc)), m_handle(loop.CreateWindow(this)) {}

TXHiddenWindow::~TXHiddenWindow() {
    // DestroyWindow also drops any messages still queued for this handle.
    m_loop.DestroyWindow(m_handle);
}

namespace {
TXMessageLoop& AppLoop() {
    return TXApplication::Instance().Loop();
}
}  // namespace

// The hidden window's procedure calls Dispatch on this gear.
TXMessageGear::TXMessageGear(TXComponent* owner)
    : TXGear(owner),
      m_window(std::make_unique<TXHiddenWindow>(AppLoop(),
                                                TXHiddenWindow::Proc::Of<&TXMessageGear::Dispatch>(this))) {}

TXMessageGear::~TXMessageGear() = default;

// ---- boxes ----

TXGearBox::~TXGearBox() = default;

void TXGearBox::BeforeDestruction() {
    // The base step calls the virtual Stop while children still exist, so they get stopped. Then
    // the list is freed, and m_gearsGone makes later Stop calls skip the freed children.
    TXGear::BeforeDestruction();
    m_gears.Clear();
    m_gearsGone = true;
}

void TXGearBox::Start(TXHandle handle) {
    TXGear::Start(handle);
    for (TXGear* child : m_gears.Items()) {
        // Message gears and engine boxes start on their own hidden windows; other children get the
        // box's handle.
        if (auto* mg = dynamic_cast<TXMessageGear*>(child))
            mg->StartOwnWindow();
        else if (auto* eb = dynamic_cast<TXEngineBox*>(child))
            eb->StartEngine();
        else
            child->Start(handle);
    }
}

void TXGearBox::Stop() {
    if (m_gearsGone) return;
    for (TXGear* child : m_gears.Items()) child->Stop();
}

bool TXGearBox::CanStart() {
    bool all = true;
    // No short-circuit: every child's CanStart runs even after one reports false.
    for (TXGear* child : m_gears.Items())
        if (!child->CanStart()) all = false;
    return all;
}

TXEngineBox::TXEngineBox(TXComponent* owner)
    : TXGearBox(owner),
      m_window(std::make_unique<TXHiddenWindow>(AppLoop(),
                                                TXHiddenWindow::Proc::Of<&TXEngineBox::Dispatch>(this))) {}

TXEngineBox::~TXEngineBox() = default;

bool TXEngineBox::CanStart() {
    bool result = TXGearBox::CanStart();
    // The engine is started whatever the children answer.
    StartEngine();
    return result;
}

intptr_t TXEngineBox::WndProc(TXMessage& msg) {
    if (msg.msg != WM_HOTKEY) return DefaultWndProc(msg);
    bool answered = false;
    // A command handler may change the list: walk a copy.
    for (TXGear* child : std::vector<TXGear*>(Gears().Items())) {
        // A result of 0 means the child has no command for this hotkey.
        int32_t command = child->HotKeyCommand(static_cast<int32_t>(msg.wParam));
        if (command == 0) continue;
        answered = true;
        // Each child that maps the key fires one IntCommand on the box, with hit xhtCustom and the
        // child's name, so one key can produce several commands.
        IntCommand(nullptr, 0, xhtCustom, child->Name(), command, std::string());
    }
    // 0 tells the loop the hotkey was handled; otherwise the default procedure gets it.
    return answered ? 0 : DefaultWndProc(msg);
}

// ---- event notifier ----

const TXEventNotifier::Entry& TXEventNotifier::AddEvent(int32_t id, const EventMethod& method) {
    m_entries.push_back(Entry{id, method});
    return m_entries.back();
}

// Only the first entry with an equal method is removed.
void TXEventNotifier::RemoveEvent(const EventMethod& method) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->method == method) {
            m_entries.erase(it);
            return;
        }
}

void TXEventNotifier::FireEvent(TXObject* sender, int32_t id) {
    // Firing over a copy lets handlers add or remove entries safely. Every entry with a matching
    // id fires, in insertion order.
    for (const Entry& e : std::vector<Entry>(m_entries))
        if (e.id == id) e.method(sender);
}

// ---- message window ----

uint32_t TXMsgWindow::ActivateMessage() {
    // Registered once; the same name always yields the same id from RegisterWindowMessage.
    static const uint32_t id = RegisterWindowMessage("DIZActivateApplication");
    return id;
}

TXMsgWindow::TXMsgWindow(TXComponent* owner, TXApplication& app) : TXEngineBox(owner), m_app(app) {
    // Giving the hidden window the application's title lets the loop's FindWindow locate it by
    // that title.
    app.Loop().SetWindowText(WindowHandle(), app.Title());
    m_mainForm = owner;
    // Each application event is bound to this object, which is why the destructor must reset every
    // one of them.
    app.OnActivate = TXNotifyEvent::Of<&TXMsgWindow::AppActivate>(this);
    app.OnDeactivate = TXNotifyEvent::Of<&TXMsgWindow::AppDeactivate>(this);
    app.OnHint = TXNotifyEvent::Of<&TXMsgWindow::AppHint>(this);
    app.OnMinimize = TXNotifyEvent::Of<&TXMsgWindow::AppMinimize>(this);
    app.OnRestore = TXNotifyEvent::Of<&TXMsgWindow::AppRestore>(this);
    app.OnModalBegin = TXNotifyEvent::Of<&TXMsgWindow::AppModalBegin>(this);
    app.OnModalEnd = TXNotifyEvent::Of<&TXMsgWindow::AppModalEnd>(this);
    app.OnIdle = TXIdleEvent::Of<&TXMsgWindow::AppIdle>(this);
    app.OnException = TXExceptionEvent::Of<&TXMsgWindow::AppException>(this);
    app.OnSettingChange = TXSettingChangeEvent::Of<&TXMsgWindow::AppSettingChange>(this);
    app.AddMessageHook(TXMethod<bool(TXMessage&)>::Of<&TXMsgWindow::AppMessageHook>(this));
}

TXMsgWindow::~TXMsgWindow() {
    m_app.OnActivate = nullptr;
    m_app.OnDeactivate = nullptr;
    m_app.OnHint = nullptr;
    m_app.OnMinimize = nullptr;
    m_app.OnRestore = nullptr;
    m_app.OnModalBegin = nullptr;
    m_app.OnModalEnd = nullptr;
    m_app.OnIdle = nullptr;
    m_app.OnException = nullptr;
    m_app.OnSettingChange = nullptr;
    // Mirrors the hook added in the constructor.
    m_app.RemoveMessageHook(TXMethod<bool(TXMessage&)>::Of<&TXMsgWindow::AppMessageHook>(this));
}

void TXMsgWindow::ShowMainForm() {
    if (m_mainForm && OnShowMainForm) OnShowMainForm(m_mainForm);
}

void TXMsgWindow::AppActivate(TXObject* s) {
    if (OnActivate) OnActivate(s);
}
void TXMsgWindow::AppDeactivate(TXObject* s) {
    if (OnDeactivate) OnDeactivate(s);
}
void TXMsgWindow::AppHint(TXObject* s) {
    // Without a hint handler the hint goes nowhere visible: no status bar exists below the user interface.
    if (OnHint) OnHint(s);
}
void TXMsgWindow::AppMinimize(TXObject* s) {
    if (OnMinimize) OnMinimize(s);
}
void TXMsgWindow::AppRestore(TXObject* s) {
    if (OnRestore) OnRestore(s);
}
void TXMsgWindow::AppModalBegin(TXObject* s) {
    if (OnModalBegin) OnModalBegin(s);
}
void TXMsgWindow::AppModalEnd(TXObject* s) {
    if (OnModalEnd) OnModalEnd(s);
}
void TXMsgWindow::AppIdle(TXObject* s, bool& done) {
    if (OnIdle) OnIdle(s, done);
}
void TXMsgWindow::AppException(TXObject* s, std::exception_ptr error) {
    if (OnException) OnException(s, error);
}
void TXMsgWindow::AppSettingChange(TXObject* s, int32_t flag, const std::string& section, intptr_t& result) {
    if (OnSettingChange) OnSettingChange(s, flag, section, result);
}
bool TXMsgWindow::AppMessageHook(TXMessage& msg) {
    bool handled = false;
    if (OnMessage) OnMessage(msg, handled);
    return handled;
}

std::string CopyDataText(const TXCopyDataStruct* data) {
    if (!data || !data->lpData || data->cbData == 0) return {};
    // The size field counts the characters plus one; never read past the block's size in bytes.
    size_t chars = std::min<size_t>(data->cbData - 1, data->cbData / 2);
    const auto* bytes = static_cast<const unsigned char*>(data->lpData);
    std::string out;
    for (size_t i = 0; i < chars; ++i) {
        // Reads one little-endian UTF-16 unit; a NUL unit ends the text early.
        char32_t u = static_cast<char32_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        if (u == 0) break;
        // A high surrogate followed by a low one forms one code point. For example, D83D then DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An unpaired surrogate is passed to
        // AppendUtf8 as it is.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < chars) {
            char32_t lo = static_cast<char32_t>(bytes[2 * i + 2] | (bytes[2 * i + 3] << 8));
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        AppendUtf8(out, u);
    }
    return out;
}

intptr_t TXMsgWindow::WndProc(TXMessage& msg) {
    // This branch returns 1 without reaching the copy-data, OnXMessage or engine handling.
    if (msg.msg == ActivateMessage() && msg.wParam == 2) {
        if (OnTerminate) OnTerminate(this);
        return 1;
    }
    if (msg.msg == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const TXCopyDataStruct*>(msg.lParam);
        std::string text;
        try {
            // A failure while decoding gives empty text instead of escaping the window procedure.
            text = CopyDataText(data);
        } catch (...) {
            text.clear();
        }
        uintptr_t code = data ? data->dwData : 0;
        // dwData 1 brings the application forward, restoring it if minimised, before OnWMCopyData
        // runs. Without that handler the message is answered with 1.
        if (code == 1) {
            if (m_app.Minimized())
                RestoreApp();
            else
                m_app.BringToFront();
        }
        return OnWMCopyData ? OnWMCopyData(this, msg.wParam, text, code) : 1;
    }
    bool handled = false;
    if (OnXMessage) OnXMessage(msg, handled);
    // A handler that claims a message should set msg.result, since that is what is returned.
    if (handled) return msg.result;
    return TXEngineBox::WndProc(msg);
}

// ---- command timers ----

TXCommandTimer::TXCommandTimer(TXComponent* owner, uint32_t intervalMs, TXCommandEvent target,
                               int32_t monitor, TXHitType hit, std::string hitName, std::string command,
                               std::string args)
    : TXStartComponentTimer(owner, intervalMs),
      m_target(std::move(target)),
      m_monitor(monitor),
      m_hit(hit),
      m_hitName(std::move(hitName)),
      m_command(std::move(command)),
      m_args(std::move(args)) {}

void TXCommandTimer::DoTimer() {
    // Timer-fired commands always have a null sender.
    if (m_target) m_target(nullptr, m_monitor, m_hit, m_hitName, m_command, m_args);
}

TXIntCommandTimer::TXIntCommandTimer(TXComponent* owner, uint32_t intervalMs, TXIntCommandEvent target,
                                     int32_t monitor, TXHitType hit, std::string hitName, int32_t command,
                                     std::string args)
    : TXStartComponentTimer(owner, intervalMs),
      m_target(std::move(target)),
      m_monitor(monitor),
      m_hit(hit),
      m_hitName(std::move(hitName)),
      m_command(command),
      m_args(std::move(args)) {}

void TXIntCommandTimer::DoTimer() {
    if (m_target) m_target(nullptr, m_monitor, m_hit, m_hitName, m_command, m_args);
}

}  // namespace vx
