/*
 * Tests on a worker thread whether the first usable content server answers a HEAD request, and
 * hands the answer to a callback on the Qt main thread. Test joins any earlier worker, then gives
 * the new one copies of the address, the proxy settings and the shared cancel flag. The destructor
 * sets that flag, which stops the transfer and drops any answer still queued.
 */
#include "vexa/ui/XPartnerSiteTest.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include "vexa/net/XHttpClient.h"
#include "vexa/net/XProxySettings.h"
#include "vexa/net/XServers.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/ui/XEditionsPage.h"

namespace vx {

TXPartnerSiteTest::~TXPartnerSiteTest() {
    *m_cancel = true;
    // With the flag set, the progress callback answers false, so the join waits only until the
    // request notices it.
    if (m_thread.joinable()) m_thread.join();
}

std::string TXPartnerSiteTest::Address() const {
    // The built-in placeholder domains are never asked: without a server of the user's there is none.
    const TXServerCollection& servers = m_settings.Editions->TocServers;
    for (int i = 0; i < servers.Count(); ++i) {
        if (IsPlaceholderServer(servers.Item(i)->Domain)) continue;
        const std::string base = ServerBaseAddress(servers.Item(i)->Domain);
        if (!base.empty()) return base;
    }
    return {};
}

void TXPartnerSiteTest::Test(std::function<void(bool)> done) {
    if (m_thread.joinable()) m_thread.join();  // the previous test has answered: its thread has ended
    const std::string address = Address();
    // The worker gets its own settings object, assigned from the global instance before the thread
    // starts, so it does not read the global one while the test runs.
    std::shared_ptr<TXProxySettings> proxy = MakeOwned<TXProxySettings>();
    proxy->Assign(&TXProxySettings::Instance());
    // The QPointer lets the worker see that the application object is gone and skip posting the
    // answer.
    QPointer<QCoreApplication> app = QCoreApplication::instance();
    m_thread =
        std::thread([address, proxy = std::move(proxy), cancel = m_cancel, app, done = std::move(done)] {
            bool online = false;
            // With no usable server, the test reports offline without opening a connection.
            if (!address.empty()) {
                TXHttpClient client;
                client.ApplyProxy(*proxy);
                client.SetStandardHeaders();
                // Redirects are not followed, so the test judges only the first server's own
                // answer.
                client.SetFollowRedirects(false);
                client.SetTotalTimeoutMs(kCheckAddressTimeoutMs);
                client.OnWork = [cancel](int64_t, int64_t) { return !*cancel; };
                online = client.Head(address).Completed();
            }
            // The flag is checked here and again inside the queued call, because the destructor
            // may run between the posting and the delivery.
            if (*cancel || !app) return;
            QMetaObject::invokeMethod(
                app,
                [cancel, done, online] {
                    if (!*cancel) done(online);
                },
                Qt::QueuedConnection);
        });
}

}  // namespace vx
