/*
 * Carries out the message service. The toolkit box maps each caption to a button and turns the
 * clicked one back into its index. The console variant writes one line to standard error. Messages
 * hands out whichever service SetMessages installed, falling back to one static toolkit instance.
 */
#include "vexa/ui/XMessages.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

namespace vx {

namespace {
IXMessages* g_messages = nullptr;
}  // namespace

int TXQtMessages::Show(TXMessageKind kind, const std::string& text, const std::vector<std::string>& buttons) {
    // Any kind other than Question or Warning shows as information.
    QMessageBox box(kind == TXMessageKind::Question  ? QMessageBox::Question
                    : kind == TXMessageKind::Warning ? QMessageBox::Warning
                                                     : QMessageBox::Information,
                    QString::fromStdString(m_title), QString::fromStdString(text));
    std::vector<QAbstractButton*> added;
    // The first caption takes the accept role and becomes the default button; every later caption
    // takes the reject role.
    for (size_t i = 0; i < buttons.size(); ++i)
        added.push_back(box.addButton(QString::fromStdString(buttons[i]),
                                      i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    // With no captions an OK button is added, so clicking it still answers 0.
    if (added.empty()) added.push_back(box.addButton(QMessageBox::Ok));
    box.setDefaultButton(static_cast<QPushButton*>(added.front()));
    box.exec();
    // Added follows the order of Buttons, so the position of the clicked button is the answer;
    // when no added button matches, the answer is -1.
    for (size_t i = 0; i < added.size(); ++i)
        if (box.clickedButton() == added[i]) return static_cast<int>(i);
    return -1;
}

int TXConsoleMessages::Show(TXMessageKind kind, const std::string& text, const std::vector<std::string>&) {
    // One line each; the text's own line breaks go.
    std::string line = text;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    std::fprintf(stderr, "%s: %s%s\n", m_program.c_str(), line.c_str(),
                 kind == TXMessageKind::Question ? " (not answered: there is no display)" : "");
    return -1;
}

IXMessages& Messages() {
    static TXQtMessages qt("Vexa");
    // The static toolkit service is built on the first call even when a replacement is set; null
    // in g_messages falls back to it.
    return g_messages ? *g_messages : qt;
}

void SetMessages(IXMessages* messages) {
    g_messages = messages;
}

}  // namespace vx
