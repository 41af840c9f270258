// The application service: the single-instance guard, the program's folders, the hook that turns posted
// activation requests into notifications, and the expander of "<exe>", "<exen>" and "<data>".
#pragma once

#include <string>

#include "vexa/core/XApplication.h"
#include "vexa/core/XSystem.h"

namespace vx {

class TXAPApp {
public:
    explicit TXAPApp(TXApplication& app = TXApplication::Instance());
    ~TXAPApp();
    static TXAPApp& Instance();
    static void Finalize();

    // Takes the guard of Name; false at once when the core application has terminated, or when another
    // process holds it. The guard is kept until Release or destruction.
    bool SingleInstance(const std::string& name);
    void SetSingleInstanceGuard(IXSingleInstance* guard) { m_guard = guard; }
    bool HoldsInstance() const { return m_holding; }

    std::string ExeFolder;  // with a trailing delimiter
    std::string ExeName;    // full file name
    std::string DataFolder;

    // Messages the loop retrieves: "DIZActivateApplication" with first parameter 0, 1 or 2 raises
    // TXAppCustomActivateAspect, TXAppOpenAspect or TXAppTerminateAspect on the application engine.
    bool MessageHook(TXMessage& msg);

private:
    TXApplication& m_app;
    IXSingleInstance* m_guard = nullptr;
    bool m_holding = false;
    int m_expander = 0;
};

}  // namespace vx
