// What the network tests share: a main loop they drive themselves, a scratch data folder, photo-pack bytes
// and a net engine whose job ends they record.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ScriptedServer.h"
#include "vexa/core/XApplication.h"
#include "vexa/core/XErrors.h"
#include "vexa/core/XMessageLoop.h"
#include "vexa/net/XNetEngine.h"
#include "vexa/net/XSecretStore.h"
#include "vexa/packs/XFotoPack.h"
#include "vexa/packs/XFotoPackFiler.h"
#include "vexa/storage/XFiler.h"

namespace vx::test {

namespace fs = std::filesystem;

// The bytes of a small photo pack with an ID and Count photos of Size bytes each.
inline std::string PackFileBytes(const std::string& id, int count = 1, size_t size = 1000) {
    // The photos get the names p0, p1 and so on, and all of them get the same "thumbnail" bytes.
    RegisterFotoPackClasses();
    TXFotoPack pack;
    pack.Clear();
    pack.Header.ID = id;
    pack.Header.Title.SetText(9, id);
    std::string noise(size, '\0');
    // A fixed-seed xorshift step fills the noise. Because x carries over from photo to photo, with
    // count 2 photo p1 gets different bytes from p0, yet every call with the same arguments yields
    // the same pack.
    uint32_t x = 2463534242u;
    for (int n = 0; n < count; ++n) {
        for (char& c : noise) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = static_cast<char>(x);
        }
        TXFotoItem* f = pack.Fotos.AddFoto();
        f->SetName("p" + std::to_string(n));
        f->Data().SetBytes(noise);
        f->Thn().SetBytes("thumbnail");
        pack.Header.FotoNames.push_back(f->GetName());
    }
    pack.Header.FotoCount = count;
    const fs::path file = fs::temp_directory_path() / ("vexa-net-pack-" + id + ".wfp");
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions that return
    // void. The pack goes through a temporary file named after the ID, and that file is removed
    // once its bytes have been read.
    EXPECT_TRUE(SaveObjectToFile(pack, FilerOf<TXFotoPackFiler>(), 0, file.string()));
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(file.string(), bytes));
    fs::remove(file);
    return bytes;
}

// Ignores whether the read succeeded, so a missing file shows up only in what the returned string
// holds.
inline std::string FileBytes(const fs::path& p) {
    std::string bytes;
    ReadFileBytes(p.string(), bytes);
    return bytes;
}

// Parent folders are created first. A failed write ends only this helper, since ASSERT returns
// from the function it sits in; the test goes on, marked as failed.
inline void WriteBytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    ASSERT_TRUE(SafeWriteFile(p.string(), bytes));
}

// Every file below the folder whose name ends in ".~tmp".
inline std::vector<std::string> TempFiles(const fs::path& dir) {
    std::vector<std::string> found;
    // With the error_code form, a folder that does not exist yields the end iterator, so the list
    // comes back empty instead of throwing.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string name = it->path().filename().string();
        if (name.size() >= 5 && name.compare(name.size() - 5, 5, ".~tmp") == 0) found.push_back(name);
    }
    return found;
}

class NetEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test thread becomes the main loop's owner, so ProcessMessages may run from here. The
        // fixture's memory store serves as the proxy secret store until TearDown unsets it.
        TXMessageLoop::Main().SetOwnerThread(std::this_thread::get_id());
        SetProxySecretStore(&secrets);
        // Each test gets a folder named after itself, emptied first so that files left by an
        // earlier run do not leak in.
        dir = fs::temp_directory_path() /
              ("vexa-net-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine = MakeComponent<TXNetEngine>();
        engine->OnActivate = TXNotifyEvent::Bind(this, [this](TXObject*) { ++activated; });
        engine->OnDeactivate = TXNotifyEvent::Bind(this, [this](TXObject*) { ++deactivated; });
    }
    void TearDown() override {
        // The engine goes first. The loop then handles whatever its teardown queued, and only
        // after that is the secret store unset and the folder removed.
        engine.reset();
        Loop().ProcessMessages();
        SetProxySecretStore(nullptr);
        fs::remove_all(dir);
    }
    TXMessageLoop& Loop() { return TXMessageLoop::Main(); }
    // Runs the main loop until the condition holds; false after the time-out.
    bool RunUntil(const std::function<bool()>& done, int ms = 20000) {
        // done is checked before each round, so a condition that already holds returns at once
        // after one last ProcessMessages. Otherwise the loop polls every 2 ms and gives up once
        // the deadline has passed (20000 ms by default).
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            Loop().ProcessMessages();
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Loop().ProcessMessages();
        return true;
    }
    // Each finished job appends its code and its message together, so codes[i] and messages[i]
    // always belong to the same job.
    TXNetWrapperEvent Record() {
        return TXNetWrapperEvent::Bind(this, [this](TXNetWrapper* w) {
            codes.push_back(w->ResultCode());
            messages.push_back(w->Message());
        });
    }
    // Starts a download of the address into the file and waits for its end; the job's code.
    int32_t Download(const std::string& url, const fs::path& to, int ms = 20000) {
        // Only a code added after this call counts as the job's end. If none arrives before the
        // time-out, the result is -999.
        const size_t before = codes.size();
        engine->DownloadFile("test", "", 0, false, "", to.string(), url, Record());
        EXPECT_TRUE(RunUntil([&] { return codes.size() > before; }, ms)) << url;
        return codes.size() > before ? codes.back() : -999;
    }

    TXMemorySecretStore secrets;
    fs::path dir;
    XComponentPtr<TXNetEngine> engine;
    TXScriptedServer server;
    std::vector<int32_t> codes;
    std::vector<std::string> messages;
    // Counts of the engine's OnActivate and OnDeactivate events.
    int activated = 0, deactivated = 0;
};

}  // namespace vx::test
