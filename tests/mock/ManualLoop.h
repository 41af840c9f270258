// A main message loop driven by a manual clock: time moves only through Advance, so timer tests never sleep.
#pragma once

#include <gtest/gtest.h>

#include "vexa/core/XAPApp.h"
#include "vexa/core/XApplication.h"
#include "vexa/core/XCoreEngine.h"
#include "vexa/core/XMessageLoop.h"

namespace vx::test {

class ManualLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        TXMessageLoop::Main().SetDriver(&driver);
        TXMessageLoop::Main().SetOwnerThread(std::this_thread::get_id());
    }
    void TearDown() override {
        TXAPApp::Finalize();
        TXApplication::Finalize();
        TXAPCoreApp::Finalize();
        Loop().ProcessMessages();  // clears a leftover quit request
        TXMessageLoop::Main().SetDriver(nullptr);
    }
    TXMessageLoop& Loop() { return TXMessageLoop::Main(); }
    // Moves time forward, processing messages and timers on the way.
    void Advance(uint64_t ms) { driver.Advance(Loop(), ms); }

    TXPlainLoopDriver driver{true};
};

}  // namespace vx::test
