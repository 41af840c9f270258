/*
 * Tracks progress as a tree of nodes whose positions map onto a single manager scale, which the
 * root spans from 0 to 1000. Each node maps its own position, from 0 to Max, to Offset plus Span
 * times position over Max in manager units. A child takes part of its parent's span and, when it
 * finishes, moves the parent to the position recorded in ParentEnd. The manager holds the current
 * node and posts section, style and position changes to a target observable. A worker forwards its
 * progress object's notifications to its own observers, and TXThread runs Execute on a
 * std::thread, recording any failure instead of letting it escape.
 */
#include "vexa/core/XProgress.h"

#include <cfenv>
#include <cmath>

namespace vx {

namespace {
// Round to nearest, ties to even, in extended precision.
int64_t RoundEven(long double v) {
    return static_cast<int64_t>(std::nearbyintl(v));
}
}  // namespace

// ---- progress nodes ----

TXProgress::TXProgress(TXProgress* parent, TXProgressManager* manager)
    : m_parent(parent), m_manager(parent ? parent->m_manager : manager) {}

TXProgress::~TXProgress() = default;

int32_t TXProgress::ManagerPosition(uint32_t p) const {
    uint32_t product = static_cast<uint32_t>(Span) * p;  // an unsigned 32-bit product
    // Example: Offset 200, Span 300, Max 10 and p 5 give 300·5/10 + 200 = 350.
    return static_cast<int32_t>(RoundEven(static_cast<long double>(product) / Max) + Offset);
}

void TXProgress::SetPosition(uint32_t p) {
    // Positions above Max are clamped to Max.
    if (p > Max) p = Max;
    Position = p;
    if (m_manager) m_manager->ReportPosition(ManagerPosition(p));
}

void TXProgress::SetMax(uint32_t m) {
    // Max is the divisor in ManagerPosition, so zero is refused.
    if (m == 0) return;
    Max = m;
    if (Position > Max) Position = Max;
}

void TXProgress::SetPercent(uint8_t percent) {
    // Example: 50 percent of a Max of 10 sets position 5.
    SetPosition(static_cast<uint32_t>(RoundEven(static_cast<long double>(percent) * Max * 0.01L)));
}

TXProgress* TXProgress::BeginChild() {
    // A running child is finished first, which moves this node to that child's ParentEnd before
    // the new child starts.
    if (m_child) {
        m_child->Finish();
        m_child.reset();
    }
    m_child = std::make_unique<TXProgress>(this);
    // The child starts at this node's current manager position.
    m_child->Offset = ManagerPosition(Position);
    return m_child.get();
}

TXProgress* TXProgress::BeginSubStep(uint8_t percent) {
    // Only the low seven bits are used, giving a value from 0 to 127.
    uint32_t pc = percent & 0x7F;
    TXProgress* child = BeginChild();
    // Example: with Max 10, Position 2, Span 1000 and 30 percent, the child will end the parent at
    // 5 and spans 300 manager units.
    child->ParentEnd = static_cast<int32_t>(RoundEven(static_cast<long double>(pc) * Max * 0.01L) + Position);
    child->Span = static_cast<int32_t>(RoundEven(static_cast<long double>(pc) * Span * 0.01L));
    if (m_manager) m_manager->SetCurrent(child);
    return child;
}

TXProgress* TXProgress::BeginNextStep() {
    TXProgress* child = BeginChild();
    child->ParentEnd = static_cast<int32_t>(Position + 1);
    // The child covers one local step of the parent: a Span of 1000 over a Max of 10 gives 100
    // units.
    child->Span = static_cast<int32_t>(RoundEven(static_cast<long double>(Span) / Max));
    if (m_manager) m_manager->SetCurrent(child);
    return child;
}

void TXProgress::Finish() {
    // Reaching Max reports the node's end. The parent then jumps to ParentEnd; for the root, the
    // manager is set to the full 1000 without a report.
    SetPosition(Max);
    if (m_parent)
        m_parent->SetPosition(static_cast<uint32_t>(ParentEnd));
    else if (m_manager)
        m_manager->SetPositionSilently(1000);
    m_child.reset();
    // Control returns to the parent, which is null for the root.
    if (m_manager) m_manager->SetCurrent(m_parent);
}

// ---- empty progress and workers ----

TXEmptyProgress::TXEmptyProgress() : TXObservable(nullptr, TXRefCount::Counted) {}

TXCustomWorker::TXCustomWorker(IXEngine* engine) : TXObservable(engine) {}

TXCustomWorker::~TXCustomWorker() {
    // Takes the handler added in ConstructionDone off the progress object, so it cannot call into
    // a destroyed worker.
    if (m_progress) m_progress->RemoveHandler(TXObserverHandler::Of<&TXCustomWorker::ProgressEvent>(this));
}

void TXCustomWorker::Initialize() {
    auto* p = New<TXEmptyProgress>();
    m_progress = XRef<IXProgress>(p);
}

void TXCustomWorker::ConstructionDone() {
    TXObservable::ConstructionDone();
    // Needs m_progress, which Initialize creates.
    m_progress->AddAnyObserver(TXObserverHandler::Of<&TXCustomWorker::ProgressEvent>(this));
}

void TXCustomWorker::ProgressEvent(IXNotification* n) {
    // The reference holds the notification while it is posted.
    XRef<IXNotification> ref(n);
    if (Engine())
        PostNotification(ref);
    else
        Notify(n);
}

void TXCustomWorker::ResetState() {
    m_terminated = false;
    m_error = TXErrorData{};
}

void TXCustomWorker::Terminate(const TXErrorData& error) {
    // Only the first Terminate records its error and notifies.
    if (m_terminated) return;
    m_terminated = true;
    m_error = error;
    AfterTerminate();
    NotifyAspect<TXOperationTerminatedAspect>(this, m_name, m_error);
}

void TXCustomWorker::Cancel() {
    // Unlike Terminate, Cancel sets the cancelled error on every call and sends no notification.
    m_terminated = true;
    m_error = TXErrorData{errCancelled, 0, {}};
    AfterTerminate();
}

// ---- progress manager ----

TXProgressManager::TXProgressManager(IXObservable* target) : m_target(target) {}

TXProgressManager::~TXProgressManager() = default;

template <class A, class... Args>
void TXProgressManager::Post(Args&&... args) {
    // Without a target, notifications are dropped.
    if (!m_target) return;
    m_target->PostNotification(MakeNotification<A>(this, std::forward<Args>(args)...));
}

void TXProgressManager::ReportPosition(int32_t value) {
    // A position that does not rise is ignored, except zero, which restarts the count; 300
    // followed by 250 reports only 300.
    if (value != 0 && value <= m_position) return;
    m_position = value;
    if (m_position != m_lastReported) {
        m_lastReported = m_position;
        Post<TXProgressChangedAspect>(m_position);
    }
}

TXProgress* TXProgressManager::StartProgress(const std::string& section) {
    // The previous tree is discarded and the run state reset before the new root is built;
    // m_position keeps its last value.
    m_root.reset();
    m_current = nullptr;
    m_running = true;
    m_terminated = false;
    m_error = TXErrorData{};
    m_root = std::make_unique<TXProgress>(nullptr, this);
    m_root->Offset = 0;
    m_root->Span = 1000;
    m_root->Max = 1000;
    m_current = m_root.get();
    // When the section is unchanged, SetSection would post nothing, so the section is posted here
    // directly.
    if (section != m_section)
        SetSection(section);
    else
        Post<TXProgressSectionChangedAspect>(m_section);
    Post<TXProgressStyleChangedAspect>(m_style);
    // The kept position is posted only if it was never reported.
    if (m_position != m_lastReported) {
        m_lastReported = m_position;
        Post<TXProgressChangedAspect>(m_position);
    }
    return m_root.get();
}

void TXProgressManager::SetSection(const std::string& text) {
    if (text == m_section) return;
    m_section = text;
    Post<TXProgressSectionChangedAspect>(m_section);
}

void TXProgressManager::SetStyle(uint8_t style) {
    if (style == m_style) return;
    m_style = style;
    Post<TXProgressStyleChangedAspect>(m_style);
}

void TXProgressGear::Initialize() {
    xcore::TXGear::Initialize();
    m_manager.reset(New<TXProgressManager>(static_cast<IXObservable*>(this)));
}

// ---- threads ----

TXThread::TXThread(bool createSuspended) {
    (void)createSuspended;  // a std::thread starts when Start is called
}

TXThread::~TXThread() {
    if (m_thread.joinable()) {
        // A running thread is asked to stop and is then joined before its members go away.
        Terminate();
        m_thread.join();
    }
    if (m_id != TXThreadId()) UnregisterThreadErrors(m_id);
}

void TXThread::Start() {
    if (m_thread.joinable()) return;
    m_thread = std::thread([this] {
        try {
            Execute();
        } catch (...) {
            // A thread's failure is reported through its error record, not by ending the process.
            SetFirstError(errUnknown);
        }
        // Set whether Execute returned or threw.
        m_finished.store(true);
    });
    m_id = m_thread.get_id();
}

void TXThread::WaitFor() {
    if (m_thread.joinable()) m_thread.join();
}

}  // namespace vx
