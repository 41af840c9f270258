/*
 * Keeps one error record per thread in a process-wide registry guarded by a recursive mutex, so
 * the set, get and clear calls act on the record that Current picks for the calling thread. The
 * main thread can be pointed at another thread's record with SetErrorContext, and a thread without
 * its own record falls back to the main thread's record, which is created on demand. Once
 * errors::Finalize sets the finalised flag, getters return defaults and setters do nothing until
 * Reinitialize. A raise argument of 1 turns a set into a throw of EXError.
 */
#include "vexa/core/XErrors.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace vx {

namespace {
// Records are searched linearly by thread id. A default-constructed context id means no
// redirection. mainThread is the thread that first calls Reg, since that call builds the static.
struct Registry {
    std::recursive_mutex lock;
    std::vector<std::pair<TXThreadId, TXErrorData>> records;
    std::atomic<bool> finalised{false};
    std::atomic<TXThreadId> context{TXThreadId()};
    TXThreadId mainThread = std::this_thread::get_id();
};

Registry& Reg() {
    static Registry r;
    return r;
}

// Finds the current record; the caller holds the lock.
TXErrorData& Current(Registry& r) {
    TXThreadId id = std::this_thread::get_id();
    TXThreadId ctx = r.context.load();
    // Only the main thread is redirected; every other thread looks up its own id.
    if (id == r.mainThread && ctx != TXThreadId()) id = ctx;
    for (auto& rec : r.records)
        if (rec.first == id) return rec.second;
    // An unregistered thread shares the main thread's record.
    for (auto& rec : r.records)
        if (rec.first == r.mainThread) return rec.second;
    // Adding the main record here means a reference can always be returned. A reference into the
    // vector stays valid only until records changes.
    r.records.emplace_back(r.mainThread, TXErrorData{});
    return r.records.back().second;
}

template <class F>
auto WithRecord(F&& f) {
    Registry& r = Reg();
    std::lock_guard<std::recursive_mutex> g(r.lock);
    // f runs while the lock is held, and its return value becomes the result, so the lambdas that
    // only write still return 0.
    return f(Current(r));
}
}  // namespace

void RegisterThreadErrors(TXThreadId thread) {
    Registry& r = Reg();
    if (r.finalised) return;
    std::lock_guard<std::recursive_mutex> g(r.lock);
    // Registering the same thread twice keeps the first record.
    for (auto& rec : r.records)
        if (rec.first == thread) return;
    r.records.emplace_back(thread, TXErrorData{});
}

void UnregisterThreadErrors(TXThreadId thread) {
    Registry& r = Reg();
    if (r.finalised) return;
    std::lock_guard<std::recursive_mutex> g(r.lock);
    // Removes only the first matching record and does nothing if none matches.
    for (auto it = r.records.begin(); it != r.records.end(); ++it)
        if (it->first == thread) {
            r.records.erase(it);
            return;
        }
}

void SetErrorContext(TXThreadId thread) {
    Reg().context.store(thread);
}
void ClearErrorContext() {
    Reg().context.store(TXThreadId());
}

int32_t GetErrorCode() {
    if (Reg().finalised) return errUnknown;
    return WithRecord([](TXErrorData& e) { return e.code; });
}

std::string GetErrorMessage() {
    if (Reg().finalised) return {};
    return WithRecord([](TXErrorData& e) { return e.message; });
}

TXErrorData GetErrorData() {
    if (Reg().finalised) return TXErrorData{errUnknown, 0, {}};
    return WithRecord([](TXErrorData& e) { return e; });
}

void ClearError() {
    if (Reg().finalised) return;
    WithRecord([](TXErrorData& e) {
        e = TXErrorData{};
        return 0;
    });
}

void RaiseError() {
    int32_t code = errUnknown;
    if (!Reg().finalised)
        code = WithRecord([](TXErrorData& e) {
            // A code of 0 means no error; it is replaced by errUnknown in the record as well as in
            // the exception.
            if (e.code == 0) e.code = errUnknown;
            return e.code;
        });
    throw EXError(code);
}

void SetError(int32_t code, int32_t detail, const std::string& message, int raise) {
    if (Reg().finalised) return;
    WithRecord([&](TXErrorData& e) {
        e = TXErrorData{code, detail, message};
        return 0;
    });
    if (raise == 1) throw EXError(code);
}

void SetFirstError(int32_t code, int32_t detail, const std::string& message, int raise) {
    if (Reg().finalised) return;
    int32_t now = WithRecord([&](TXErrorData& e) {
        // An existing nonzero error is kept and thrown. For example, a stored 5 followed by a new
        // 7 throws 5.
        if (e.code == 0) e = TXErrorData{code, detail, message};
        return e.code;
    });
    if (raise == 1) throw EXError(now);
}

bool SetResult(bool success, int32_t code, int32_t detail, int raise, const std::string& message) {
    // On success the current record is cleared; the flag is returned so callers can test the
    // result in one expression.
    if (success)
        ClearError();
    else
        SetError(code, detail, message, raise);
    return success;
}

bool SetFirstResult(bool success, int32_t code, int32_t detail, int raise, const std::string& message) {
    // Unlike SetResult, success leaves any stored error in place.
    if (!success) SetFirstError(code, detail, message, raise);
    return success;
}

namespace errors {
void SetMainThread(TXThreadId thread) {
    Registry& r = Reg();
    std::lock_guard<std::recursive_mutex> g(r.lock);
    // Records keyed by the old main thread stay as they are; only the fallback and redirection use
    // the new id.
    r.mainThread = thread;
}

TXThreadId MainThread() {
    return Reg().mainThread;
}

void Finalize(int waitMs) {
    Registry& r = Reg();
    // The flag is set before the wait so new calls bail out. Clearing under the lock waits for any
    // call still inside WithRecord.
    r.finalised = true;
    if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    std::lock_guard<std::recursive_mutex> g(r.lock);
    r.records.clear();
}

void Reinitialize() {
    Reg().finalised = false;
}

int RecordCount() {
    Registry& r = Reg();
    std::lock_guard<std::recursive_mutex> g(r.lock);
    return static_cast<int>(r.records.size());
}
}  // namespace errors

}  // namespace vx
