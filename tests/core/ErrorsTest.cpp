/*
 * Tests for the error record registry. Each registered thread has its own record of code and
 * message, while unregistered threads write to the main thread's record. The main thread can
 * redirect its reads and writes to another thread's record by setting an error context. The tests
 * also cover when SetError raises EXError, first-error-wins writes, the registry's answers after
 * it is finalized, and a thread object removing its record.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "vexa/core/XErrors.h"
#include "vexa/core/XProgress.h"

namespace vx {
namespace {

class ErrorsTest : public ::testing::Test {
protected:
    // Reinitializing the registry and clearing the context and record keeps one test's errors out
    // of the next; the test thread is declared the main thread.
    void SetUp() override {
        errors::Reinitialize();
        errors::SetMainThread(std::this_thread::get_id());
        ClearErrorContext();
        ClearError();
    }
    void TearDown() override {
        errors::Reinitialize();
        ClearErrorContext();
        ClearError();
    }
};

TEST_F(ErrorsTest, UnregisteredThreadSharesTheMainThreadsRecord) {
    // This thread never registered, so its write lands in the main thread's record.
    std::thread([] { SetError(errRead, 5, "read"); }).join();
    EXPECT_EQ(GetErrorCode(), errRead);
    EXPECT_EQ(GetErrorMessage(), "read");
}

TEST_F(ErrorsTest, RegisteredThreadHasItsOwnRecordAndContextOverrideReachesIt) {
    std::thread::id workerId;
    std::mutex m;
    std::condition_variable cv;
    // Handshake: phase 1 means the worker has written its record and published its id; phase 2
    // means the main thread is done with that record.
    int phase = 0;
    std::thread worker([&] {
        RegisterThreadErrors(std::this_thread::get_id());
        SetError(errWrite);
        {
            std::unique_lock<std::mutex> lk(m);
            workerId = std::this_thread::get_id();
            phase = 1;
            cv.notify_all();
            // The worker stays alive and registered while the main thread reads and writes its
            // record.
            cv.wait(lk, [&] { return phase == 2; });
        }
        EXPECT_EQ(GetErrorCode(), errChecksum);  // written by the main thread on our behalf
        UnregisterThreadErrors(std::this_thread::get_id());
    });
    {
        std::unique_lock<std::mutex> lk(m);
        cv.wait(lk, [&] { return phase == 1; });
    }
    // The main thread's own record is untouched by the worker's write.
    EXPECT_EQ(GetErrorCode(), 0);
    // From here until ClearErrorContext, the main thread's Get and Set calls act on the worker's
    // record.
    SetErrorContext(workerId);
    EXPECT_EQ(GetErrorCode(), errWrite);
    SetError(errChecksum);
    ClearErrorContext();
    EXPECT_EQ(GetErrorCode(), 0);
    {
        std::lock_guard<std::mutex> lk(m);
        phase = 2;
    }
    cv.notify_all();
    worker.join();
}

TEST_F(ErrorsTest, RaisingIsOptInAndFirstErrorWins) {
    // The fourth argument selects raising; 0 and 2 write without throwing.
    EXPECT_NO_THROW(SetError(errRead, 0, "", 0));
    EXPECT_NO_THROW(SetError(errRead, 0, "", 2));  // only exactly 1 raises
    EXPECT_THROW(SetError(errWrite, 0, "", 1), EXError);
    ClearError();
    // SetFirstError writes only while the record holds no error, so the second call leaves
    // errChecksum in place.
    SetFirstError(errChecksum);
    SetFirstError(errRead);
    EXPECT_EQ(GetErrorCode(), errChecksum);
    try {
        // The record already holds errChecksum, so errWrite is not stored, yet flag 1 still
        // raises.
        SetFirstError(errWrite, 0, "", 1);
        FAIL();
    } catch (const EXError& e) {
        EXPECT_STREQ(e.what(), "40");  // raises with the record's code after the write
    }
    // SetResult returns its first argument; a true result clears the record instead of storing the
    // code.
    EXPECT_TRUE(SetResult(true, errRead));
    EXPECT_EQ(GetErrorCode(), 0);
    // SetFirstResult with false records only the first failing code and returns false.
    EXPECT_FALSE(SetFirstResult(false, errRead));
    EXPECT_FALSE(SetFirstResult(false, errWrite));
    EXPECT_EQ(GetErrorCode(), errRead);
}

TEST_F(ErrorsTest, RaiseErrorOnAClearedRecordRaisesThree) {
    try {
        // With no error recorded, RaiseError stores errUnknown and raises with it.
        RaiseError();
        FAIL();
    } catch (const EXError& e) {
        EXPECT_STREQ(e.what(), "3");
    }
    EXPECT_EQ(GetErrorCode(), errUnknown);
}

TEST_F(ErrorsTest, FinalisedRegistryAnswersThreeAndNeverRaises) {
    // After Finalize no records remain: reads report errUnknown and writes are ignored, raise
    // requests included.
    errors::Finalize(0);
    EXPECT_EQ(GetErrorCode(), errUnknown);
    EXPECT_NO_THROW(SetError(errRead, 0, "", 1));
    EXPECT_EQ(GetErrorMessage(), "");
    EXPECT_EQ(errors::RecordCount(), 0);
}

TEST_F(ErrorsTest, ThreadObjectRemovesItsRecord) {
    struct Worker : TXThread {
        void Execute() override {
            RegisterThreadErrors(std::this_thread::get_id());
            SetError(errFileNotFound);
        }
    };
    // Counting from the current number keeps the check independent of records that already exist.
    int before = errors::RecordCount();
    {
        Worker w;
        w.Start();
        w.WaitFor();
        // The worker's own record is still there after the worker has finished.
        EXPECT_EQ(errors::RecordCount(), before + 1);
    }
    // Destroying the thread object removed that record, and the worker's error never reached the
    // main record.
    EXPECT_EQ(errors::RecordCount(), before);
    EXPECT_EQ(GetErrorCode(), 0);
}

}  // namespace
}  // namespace vx
