/*
 * Holds the process's application object in a lazily created slot and joins it to the start-up
 * services. Construction hooks the application's messages, turning activation messages into engine
 * notifications, and registers an expander for "<exen>", "<exe>" and "<data>". The destructor
 * undoes both and releases the single-instance guard when this object holds it.
 */
#include "vexa/core/XAPApp.h"

#include "vexa/core/XCoreEngine.h"
#include "vexa/core/XGears.h"

namespace vx {

namespace {
TXAPApp*& Slot() {
    static TXAPApp* app = nullptr;
    return app;
}
}  // namespace

TXAPApp::TXAPApp(TXApplication& app) : m_app(app) {
    m_app.AddMessageHook(TXMethod<bool(TXMessage&)>::Of<&TXAPApp::MessageHook>(this));
    // The lambda reads ExeName, ExeFolder and DataFolder at each expansion, so later changes to
    // them take effect; a text without '<' comes back unchanged.
    m_expander = TXMacros::Instance().Register([this](const std::string& text) {
        if (text.find('<') == std::string::npos) return text;
        return TXMacros::ReplaceAll(text,
                                    {{"<exen>", ExeName}, {"<exe>", ExeFolder}, {"<data>", DataFolder}});
    });
}

TXAPApp::~TXAPApp() {
    if (m_holding && m_guard) m_guard->Release();
    TXMacros::Instance().Unregister(m_expander);
    // Finalize of the application may already have freed it; the hook is removed only while it
    // still exists.
    if (TXApplication::Exists())
        m_app.RemoveMessageHook(TXMethod<bool(TXMessage&)>::Of<&TXAPApp::MessageHook>(this));
    if (Slot() == this) Slot() = nullptr;
}

TXAPApp& TXAPApp::Instance() {
    if (!Slot()) Slot() = new TXAPApp();
    return *Slot();
}

void TXAPApp::Finalize() {
    delete Slot();
    Slot() = nullptr;
}

bool TXAPApp::SingleInstance(const std::string& name) {
    // A terminating core application gets false without the guard being tried.
    if (TXAPCoreApp::Exists() && TXAPCoreApp::Instance().Terminated()) return false;
    if (!m_guard) return false;
    try {
        m_holding = m_guard->Acquire(name);
    } catch (...) {
        m_holding = false;
    }
    return m_holding;
}

bool TXAPApp::MessageHook(TXMessage& msg) {
    // Other messages pass on to the remaining hooks; every activation message is consumed, even
    // one with an unknown wParam.
    if (msg.msg != TXMsgWindow::ActivateMessage()) return false;
    TXAppEngine& engine = TXAPCoreApp::Instance().Engine();
    const auto argument = static_cast<int32_t>(msg.lParam);
    // wParam 0 announces a custom activation and 1 an open, both with lParam as a 32-bit argument;
    // 2 announces termination.
    switch (msg.wParam) {
        case 0:
            engine.NotifyAspect<TXAppCustomActivateAspect>(nullptr, argument);
            break;
        case 1:
            engine.NotifyAspect<TXAppOpenAspect>(nullptr, argument);
            break;
        case 2:
            engine.NotifyAspect<TXAppTerminateAspect>(nullptr);
            break;
        default:
            break;
    }
    return true;
}

}  // namespace vx
