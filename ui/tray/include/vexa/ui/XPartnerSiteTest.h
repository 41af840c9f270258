// The connection test of the minute check: a HEAD request to the first catalogue server of the settings
// (none, and offline, when they name only the built-in placeholders), through the program's proxy settings,
// on a thread of its own. The answer comes back on the main thread; the user interface never waits for it.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "vexa/ui/XTrayDesk.h"

namespace vx {

class TXFotoDeskIni;

class TXPartnerSiteTest : public IXConnectionTest {
public:
    explicit TXPartnerSiteTest(const TXFotoDeskIni& settings) : m_settings(settings) {}
    // Stops a test under way (its request is aborted) and waits for its thread.
    ~TXPartnerSiteTest() override;
    // Any answer of the site (whatever its status) counts as online; no answer within 15 s as offline.
    void Test(std::function<void(bool online)> done) override;
    // The address asked: the base address of the first catalogue server that is no placeholder (empty when
    // there is none).
    std::string Address() const;

private:
    const TXFotoDeskIni& m_settings;
    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace vx
