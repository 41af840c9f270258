// Per-thread error records: operations return a success flag and leave a code in the calling thread's
// record; they raise EXError only when the caller asks (raise flag exactly 1).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>

namespace vx {

struct TXErrorData {
    int32_t code = 0;
    int32_t detail = 0;
    std::string message;
    friend bool operator==(const TXErrorData&, const TXErrorData&) = default;
};

// Error codes of the core, the storage and the network layers.
enum TXErrorCode : int32_t {
    errNone = 0,
    errCancelled = 1,
    errUnknown = 3,
    errFileOpen = 4,
    errFileNotFound = 31,
    errChecksum = 40,
    errWrongTag = 41,
    errUnsupportedVersion = 42,
    errRead = 44,
    errWrite = 45,
    errDamagedChain = 46,
    errNoEndRecord = 47,
};

// Raised under the error convention; its message is the code in decimal ("44").
class EXError : public std::runtime_error {
public:
    explicit EXError(int32_t code) : std::runtime_error(std::to_string(code)), m_code(code) {}
    int32_t Code() const { return m_code; }

private:
    int32_t m_code;
};

using TXThreadId = std::thread::id;

// The process-wide registry of error records, one per registered thread. A thread without a record,
// and the main thread while no context override is set, use the main thread's record.
void RegisterThreadErrors(TXThreadId thread);
void UnregisterThreadErrors(TXThreadId thread);
// Lets the main thread act on a worker's record while it runs a call on the worker's behalf.
void SetErrorContext(TXThreadId thread);
void ClearErrorContext();
int32_t GetErrorCode();
std::string GetErrorMessage();
TXErrorData GetErrorData();
void ClearError();
// Raises EXError with the current code (3 when it is 0, which it also stores).
[[noreturn]] void RaiseError();
void SetError(int32_t code, int32_t detail = 0, const std::string& message = {}, int raise = 0);
// Writes only when the current code is 0: the first failure wins.
void SetFirstError(int32_t code, int32_t detail = 0, const std::string& message = {}, int raise = 0);
// Returns success.
bool SetResult(bool success, int32_t code, int32_t detail = 0, int raise = 0,
               const std::string& message = {});
bool SetFirstResult(bool success, int32_t code, int32_t detail = 0, int raise = 0,
                    const std::string& message = {});

namespace errors {
// The main thread of the registry (the thread that first used it, unless set).
void SetMainThread(TXThreadId thread);
TXThreadId MainThread();
// Finalisation: waits 100 ms for threads still inside an operation, then removes every record; after it
// every operation returns at once and GetErrorCode reports 3. Reinitialize undoes it (for tests).
void Finalize(int waitMs = 100);
void Reinitialize();
int RecordCount();
}  // namespace errors

}  // namespace vx
