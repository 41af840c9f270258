/*
 * Moves messages from gears to the objects that sent them. A mutex-guarded FIFO queue holds
 * sender/message pairs. SendMessage pushes and drains the queue at once on the caller's thread;
 * PostMessage pushes and posts a wake-up to a message-loop window, and that window's WndProc
 * merges pending wake-ups and drains. Notifications go to the sender as an observable, and other
 * messages go to it as a gearable. TXAPCoreApp is a lazily created singleton holding the engine
 * and a replaceable time source.
 */
#include "vexa/core/XCoreEngine.h"

namespace vx {

void TXCustomGear::PostMessage(const XRef<IXMessage>& message) {
    // A gear without an engine drops the message silently.
    if (Engine()) Engine()->PostMessage(this, message);
}

void TXCustomGear::SendMessage(const XRef<IXMessage>& message) {
    if (Engine()) Engine()->SendMessage(this, message);
}

void TXMessageQueue::Push(TXObject* sender, const XRef<IXMessage>& message) {
    std::lock_guard<std::mutex> g(m_lock);
    m_items.push_back(Entry{sender, message});
}

bool TXMessageQueue::Pop(Entry& out) {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_items.empty()) return false;
    // The oldest entry comes out first.
    out = std::move(m_items.front());
    m_items.pop_front();
    return true;
}

void TXMessageQueue::Cancel(TXObject* sender) {
    std::deque<Entry> kept;
    std::lock_guard<std::mutex> g(m_lock);
    for (auto& e : m_items)
        if (e.sender != sender) kept.push_back(std::move(e));
    m_items.swap(kept);
    // The cancelled messages are released here, under the lock; a notification's release only frees
    // the notification and its aspect.
}

size_t TXMessageQueue::Count() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_items.size();
}

TXCustomEngine::TXCustomEngine() {
    SetEngine(this);
}

TXCustomEngine::~TXCustomEngine() {
    // Messages still queued are dropped without delivery.
    TXMessageQueue::Entry e;
    // Each entry is popped and its references released.
    while (m_queue.Pop(e)) {
    }
}

void TXCustomEngine::SendMessage(TXObject* sender, const XRef<IXMessage>& message) {
    m_queue.Push(sender, message);
    // Draining here also delivers any earlier posted messages.
    Drain();
}

void TXCustomEngine::PostMessage(TXObject* sender, const XRef<IXMessage>& message) {
    m_queue.Push(sender, message);
    WakeUp();
}

IXGear* TXCustomEngine::FindGear(const std::string& name) {
    for (IXGear* g : m_gears)
        if (g->GetName() == name) return g;
    return nullptr;
}

void TXCustomEngine::Start() {
    for (IXGear* g : m_gears) g->Start();
}

void TXCustomEngine::Stop() {
    for (IXGear* g : m_gears) g->Stop();
}

void TXCustomEngine::Drain() {
    TXMessageQueue::Entry e;
    while (m_queue.Pop(e)) {
        IXMessage* m = e.message.Get();
        if (auto* n = dynamic_cast<IXNotification*>(m)) {
            if (auto* obs = dynamic_cast<IXObservable*>(e.sender)) obs->Notify(n);
        } else if (auto* gearable = dynamic_cast<IXGearable*>(e.sender)) {
            // Senders that match neither interface have their messages dropped.
            gearable->HandleMessage(m);
        }
        // Resetting the entry releases its references before the next pop.
        e = {};
    }
}

intptr_t TXCustomEngine::WndProc(TXMessage&) {
    return 0;
}

TXHandleManager::TXHandleManager(TXCustomEngine& engine, TXMessageLoop& loop)
    : m_engine(engine), m_loop(loop), m_handle(loop.CreateWindow(this)) {}

TXHandleManager::~TXHandleManager() {
    m_loop.DestroyWindow(m_handle);
}

namespace xcore {

TXEngine::TXEngine(TXMessageLoop& loop)
    : m_loop(loop), m_handles(std::make_unique<TXHandleManager>(*this, loop)) {}

TXEngine::~TXEngine() {
    m_handles.reset();
}

void TXEngine::WakeUp() {
    m_loop.PostMessage(GetHandle(), XM_ENGINE_WAKEUP, 0, 0);
}

intptr_t TXEngine::WndProc(TXMessage& msg) {
    if (msg.msg != XM_ENGINE_WAKEUP) return TXCustomEngine::WndProc(msg);
    // One drain serves every wake-up waiting for this window.
    TXMessage other;
    // Each pending wake-up is removed; a quit message that shows up is reposted so the loop still
    // sees it.
    while (m_loop.PeekMessage(other, GetHandle(), XM_ENGINE_WAKEUP, XM_ENGINE_WAKEUP, true)) {
        if (other.msg == WM_QUIT) {
            m_loop.PostQuitMessage(static_cast<int>(other.wParam));
            break;
        }
    }
    ++m_wakeUps;
    Drain();
    return 0;
}

}  // namespace xcore

intptr_t TXAppEngine::WndProc(TXMessage& msg) {
    if (msg.msg == WM_QUIT) {
        m_app.Terminate();
    } else if (msg.msg == WM_TIMECHANGE) {
        // Both cases fall through to the base handling below.
        NotifyAspect<TXSystemTimeChangedAspect>(this);
    }
    return xcore::TXEngine::WndProc(msg);
}

namespace {
TXAPCoreApp*& CoreAppSlot() {
    static TXAPCoreApp* app = nullptr;
    return app;
}
}  // namespace

TXAPCoreApp::TXAPCoreApp(TXMessageLoop& loop, IXTimeSource* time)
    : m_loop(loop), m_time(time ? time : &TXSystemTimeSource::Instance()) {}

TXAPCoreApp::~TXAPCoreApp() {
    if (CoreAppSlot() == this) CoreAppSlot() = nullptr;
}

void TXAPCoreApp::Initialize() {
    m_engine = std::make_unique<TXAppEngine>(*this, m_loop);
}

TXAPCoreApp& TXAPCoreApp::Instance() {
    // The first call creates the instance.
    if (!CoreAppSlot()) CoreAppSlot() = New<TXAPCoreApp>();
    return *CoreAppSlot();
}

void TXAPCoreApp::Finalize() {
    delete CoreAppSlot();
    CoreAppSlot() = nullptr;
}

bool TXAPCoreApp::Exists() {
    return CoreAppSlot() != nullptr;
}

void TXAPCoreApp::SetTimeSource(IXTimeSource* time) {
    m_time = time ? time : &TXSystemTimeSource::Instance();
}

TXDateTime TXAPCoreApp::Now() const {
    return m_time->LocalNow();
}
TXDateTime TXAPCoreApp::UtcNow() const {
    return m_time->UtcNow();
}
TXDateTime TXAPCoreApp::Date() const {
    double n = Now();
    // Truncates toward zero: 45123.75 gives 45123 and -1.25 gives -1; TimeOfDay of 45123.75 is
    // 0.75.
    return n >= 0 ? static_cast<double>(static_cast<int64_t>(n))
                  : -static_cast<double>(static_cast<int64_t>(-n));
}
TXDateTime TXAPCoreApp::TimeOfDay() const {
    double n = Now();
    return n - Date();
}

void TXAPCoreApp::GetTicks(uint32_t& ticks) const {
    ticks = static_cast<uint32_t>(m_time->TickMs());
}

void TXAPCoreApp::ElapsedTicks(uint32_t& ticks) const {
    // The unsigned subtraction wraps, so a start of 4294967000 and a current tick of 200 give 496.
    ticks = static_cast<uint32_t>(m_time->TickMs()) - ticks;
}

void TXAPCoreApp::Terminate() {
    // Terminate notifies only once.
    if (m_terminated) return;
    m_terminated = true;
    m_engine->NotifyAspect<TXAppTerminatedAspect>(nullptr);
}

}  // namespace vx
