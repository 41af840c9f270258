#include "vexa/ui/XDesignPage.h"

#include "vexa/settings/XFotoDeskIni.h"

namespace vx {

TXDesignPage::TXDesignPage(const TXDesignDialogInput& input, QWidget* parent)
    : QWidget(parent), m_in(input) {}

void TXDesignPage::Raise(const std::string& command, const std::string& args) {
    if (m_loading) return;
    Saved();
    if (m_in.Command) m_in.Command(m_monitor, command, args);
}

// Every change is written at once: the month styles the pages edit in design mode's working copy go into the
// stored ones too, so the file holds them whatever way the window or the program ends.
void TXDesignPage::Saved() {
    if (m_loading) return;
    if (m_in.Settings && m_monitor >= 0 && m_monitor < m_in.Settings->Desktop->Monitors.Count())
        m_in.Settings->Desktop->Monitors.Item(m_monitor)->Design->Restore();
    if (m_in.SaveSettings) m_in.SaveSettings();
}

}  // namespace vx
