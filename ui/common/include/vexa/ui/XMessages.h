// Message boxes and questions. Every window of the program asks through the process's message service, so
// tests put one of their own in its place and answer for the user.
#pragma once

#include <string>
#include <vector>

namespace vx {

enum class TXMessageKind { Information, Warning, Question };

class IXMessages {
public:
    virtual ~IXMessages() = default;
    // Shows Text with one button per caption (at least one; "&" marks a button's key) and waits for the
    // answer: the index of the button chosen, −1 when the box was closed without one.
    virtual int Show(TXMessageKind kind, const std::string& text,
                     const std::vector<std::string>& buttons) = 0;
};

// The message boxes of the toolkit, with the program's title as their caption.
class TXQtMessages : public IXMessages {
public:
    explicit TXQtMessages(std::string title) : m_title(std::move(title)) {}
    int Show(TXMessageKind kind, const std::string& text, const std::vector<std::string>& buttons) override;

private:
    std::string m_title;
};

// Without a display nobody could answer a box: the text goes to the standard error as a line of the
// program's own ("vexa: …"), and no button is chosen (−1).
class TXConsoleMessages : public IXMessages {
public:
    explicit TXConsoleMessages(std::string program) : m_program(std::move(program)) {}
    int Show(TXMessageKind kind, const std::string& text, const std::vector<std::string>& buttons) override;

private:
    std::string m_program;
};

// The process's message service: the toolkit's boxes unless replaced (null restores them).
IXMessages& Messages();
void SetMessages(IXMessages* messages);

}  // namespace vx
