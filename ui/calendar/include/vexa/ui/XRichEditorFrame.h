// The rich-text editor of notes and journal pages under its formatting bar, and what the calendar windows
// ask the desktop for (links, pictures, colours).
#pragma once

#include <QPageLayout>
#include <QWidget>
#include <functional>
#include <string>

#include "vexa/calendar/XVDataGears.h"

class QComboBox;
class QFontComboBox;
class QLocale;
class QTextEdit;
class QToolButton;

namespace vx {

// Links in the texts open on a click only when they are web or mail addresses (http, https, mailto).
bool IsOpenableLink(const QUrl& url);
// The page set-up shows millimetres, or inches where the locale measures in them.
QPageLayout::Unit PageSetupUnit(const QLocale& locale);

// What the windows ask the desktop for; tests put their own in place (an empty function restores the
// toolkit's dialogs and the desktop's handlers).
struct TXEditorServices {
    std::function<void(const QUrl&)> OpenLink;
    // A picture file to insert or to attach; empty when the user cancelled.
    std::function<QString(QWidget* parent)> ChoosePicture;
    // A colour, starting from Current; invalid when the user cancelled.
    std::function<QColor(QWidget* parent, const QColor& current, const QString& title)> ChooseColor;
    static TXEditorServices& Instance();
};

// The rich-text editor under its formatting bar: font, size and character set; cut, copy, paste, print;
// bold, italic, underline, strike-out, text colour; alignment; bullets; insert picture.
class TXRichEditorFrame : public QWidget, public IXVDataFrame {
public:
    explicit TXRichEditorFrame(QWidget* parent = nullptr);
    void Bind(TXVTreeGear* gear);
    void LoadFrame(TXVTreeGear& gear) override;
    void SaveFrame(TXVTreeGear& gear) override;
    QTextEdit* Editor() const { return m_edit; }
    // The editor's commands.
    void InsertPicture();
    void ChooseTextColor();
    void Print();
    // The text the editor saves (RTF), its first line as the title.
    std::string RichText() const;
    std::string FirstLine() const;

private:
    QToolButton* Button(const QString& caption, const char* icon, const QString& fallbackText,
                        std::function<void()> run, bool checkable = false);
    void UpdateBar();
    void Changed();

    TXVTreeGear* m_gear = nullptr;
    QTextEdit* m_edit = nullptr;
    QFontComboBox* m_font = nullptr;
    QComboBox* m_size = nullptr;
    QComboBox* m_charset = nullptr;
    QToolButton *m_bold = nullptr, *m_italic = nullptr, *m_underline = nullptr, *m_strike = nullptr;
    QToolButton *m_left = nullptr, *m_center = nullptr, *m_right = nullptr, *m_bullets = nullptr;
    bool m_updating = false;
};

}  // namespace vx
