/*
 * Provides the rich-text editor frame of the calendar windows: a font, size and character-set row,
 * a toolbar of formatting buttons, and a QTextEdit whose links open through OpenLink. A bound
 * TXVTreeGear loads the selected note through LoadFrame and stores it through SaveFrame,
 * converting between the note's rich-text bytes and the QTextDocument. User edits reach the gear
 * through Changed; the m_updating flag silences that during programmatic loads and while UpdateBar
 * copies the format at the cursor back into the controls. The frame stays disabled until a load
 * gives it a note or a date.
 */
#include "vexa/ui/XRichEditorFrame.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "vexa/lang/XTexts.h"
#include "vexa/platform/XQtRichText.h"
#include "vexa/rtf/XRichText.h"
#include "vexa/rtf/XRichTextWriter.h"
#include "vexa/ui/XMessages.h"
#include "vexa/ui/XUiText.h"

#include "XCalendarUi.h"

namespace vx {

using namespace calendar_ui;

bool IsOpenableLink(const QUrl& url) {
    // The scheme is lowercased so "HTTP:" counts as well; an invalid URL is rejected whatever its
    // scheme.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                             scheme == QLatin1String("mailto"));
}

QPageLayout::Unit PageSetupUnit(const QLocale& locale) {
    // Paper is measured in inches in the United States (and the few places Qt counts with them), in
    // millimetres everywhere else, Britain included.
    return locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageLayout::Inch
                                                                   : QPageLayout::Millimeter;
}

TXEditorServices& TXEditorServices::Instance() {
    // A function-local static, created on first use and shared by every caller.
    static TXEditorServices services;
    return services;
}

namespace {

// The text box of the editor: a click on a link opens it (web and mail addresses only).
class LinkTextEdit : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

protected:
    void mouseMoveEvent(QMouseEvent* event) override {
        QTextEdit::mouseMoveEvent(event);
        const bool link = IsOpenableLink(QUrl(anchorAt(event->position().toPoint())));
        // The hand cursor shows only over links that a click would open.
        viewport()->setCursor(link ? Qt::PointingHandCursor : Qt::IBeamCursor);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        QTextEdit::mouseReleaseEvent(event);
        // Only a plain left click opens a link, so selecting text inside a link does not open it.
        if (event->button() != Qt::LeftButton || textCursor().hasSelection()) return;
        const QString href = anchorAt(event->position().toPoint());
        if (!href.isEmpty()) OpenLink(QUrl(href));
    }
};

// Value is stored in the text as CharsetProperty. 0 is also what UpdateBar assumes when a run has
// none.
struct Charset {
    uint32_t Key;
    const char* English;
    int Value;
};
const Charset kCharsets[] = {
    {txt::CharsetWestern, "Western", 0},         {txt::CharsetCentralEuropean, "Central European", 238},
    {txt::CharsetCyrillic, "Cyrillic", 204},     {txt::CharsetGreek, "Greek", 161},
    {txt::CharsetTurkish, "Turkish", 162},       {txt::CharsetHebrew, "Hebrew", 177},
    {txt::CharsetArabic, "Arabic", 178},         {txt::CharsetBaltic, "Baltic", 186},
    {txt::CharsetVietnamese, "Vietnamese", 163}, {txt::CharsetThai, "Thai", 222},
};

}  // namespace

TXRichEditorFrame::TXRichEditorFrame(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* fonts = new QHBoxLayout;
    fonts->setSpacing(6);
    m_font = new QFontComboBox(this);
    m_font->setObjectName("Font");
    m_font->setToolTip(UiText(txt::EditorFont, "Font"));
    Name(m_font, m_font->toolTip());
    m_size = new QComboBox(this);
    m_size->setObjectName("Size");
    m_size->setEditable(true);
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        m_size->addItem(QString::number(size));
    // Typed sizes must be whole numbers from 1 to 1638.
    m_size->setValidator(new QIntValidator(1, 1638, m_size));
    m_size->setToolTip(UiText(txt::EditorSize, "Font size"));
    Name(m_size, m_size->toolTip());
    m_size->setMinimumContentsLength(3);
    m_charset = new QComboBox(this);
    m_charset->setObjectName("Charset");
    // Each item carries its charset value as data, which UpdateBar looks up with findData.
    for (const Charset& c : kCharsets) m_charset->addItem(UiText(c.Key, c.English), c.Value);
    m_charset->setToolTip(UiText(txt::EditorCharset, "Character set"));
    Name(m_charset, m_charset->toolTip());
    fonts->addWidget(m_font, 3);
    fonts->addWidget(m_size, 0);
    fonts->addWidget(m_charset, 1);
    layout->addLayout(fonts);

    m_edit = new LinkTextEdit(this);
    m_edit->setObjectName("Editor");
    m_edit->setAcceptRichText(true);
    m_edit->setTabChangesFocus(false);
    m_edit->setAccessibleName(Spoken(UiText(txt::EditorText, "Text")));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    auto separator = [&] { buttons->addSpacing(8); };
    buttons->addWidget(Button(UiText(txt::EditorCut, "Cut"), "edit-cut", "Cut", [this] { m_edit->cut(); }));
    buttons->addWidget(
        Button(UiText(txt::EditorCopy, "Copy"), "edit-copy", "Copy", [this] { m_edit->copy(); }));
    buttons->addWidget(
        Button(UiText(txt::EditorPaste, "Paste"), "edit-paste", "Paste", [this] { m_edit->paste(); }));
    buttons->addWidget(Button(UiText(txt::Print, "&Print"), "document-print", "Print", [this] { Print(); }));
    separator();
    m_bold = Button(
        UiText(txt::EditorBold, "Bold"), "format-text-bold", "B",
        [this] {
            QTextCharFormat f;
            // The button has already toggled when clicked, so the format follows its new checked
            // state.
            f.setFontWeight(m_bold->isChecked() ? QFont::Bold : QFont::Normal);
            m_edit->mergeCurrentCharFormat(f);
        },
        true);
    m_italic = Button(
        UiText(txt::EditorItalic, "Italic"), "format-text-italic", "I",
        [this] {
            QTextCharFormat f;
            f.setFontItalic(m_italic->isChecked());
            m_edit->mergeCurrentCharFormat(f);
        },
        true);
    m_underline = Button(
        UiText(txt::EditorUnderline, "Underline"), "format-text-underline", "U",
        [this] {
            QTextCharFormat f;
            f.setFontUnderline(m_underline->isChecked());
            // Marks the underline as the user's own, so UpdateBar can tell it apart from one that
            // comes from a link.
            f.setProperty(LinkUnderlineProperty, false);
            m_edit->mergeCurrentCharFormat(f);
        },
        true);
    m_strike = Button(
        UiText(txt::EditorStrike, "Strike-out"), "format-text-strikethrough", "S",
        [this] {
            QTextCharFormat f;
            f.setFontStrikeOut(m_strike->isChecked());
            m_edit->mergeCurrentCharFormat(f);
        },
        true);
    m_bold->setShortcut(QKeySequence::Bold);
    m_italic->setShortcut(QKeySequence::Italic);
    m_underline->setShortcut(QKeySequence::Underline);
    for (QToolButton* b : {m_bold, m_italic, m_underline, m_strike}) buttons->addWidget(b);
    buttons->addWidget(Button(UiText(txt::EditorTextColor, "Text color"), "format-text-color", "A",
                              [this] { ChooseTextColor(); }));
    separator();
    auto align = [this](Qt::Alignment a) {
        // AlignAbsolute keeps left and right from being mirrored in right-to-left text.
        m_edit->setAlignment(a | Qt::AlignAbsolute);
        // Alignment changes block formats, so the change is reported and the bar refreshed here.
        Changed();
        UpdateBar();
    };
    m_left = Button(
        UiText(txt::EditorAlignLeft, "Align left"), "format-justify-left", "L",
        [align] { align(Qt::AlignLeft); }, true);
    m_center = Button(
        UiText(txt::EditorAlignCenter, "Center"), "format-justify-center", "C",
        [align] { align(Qt::AlignHCenter); }, true);
    m_right = Button(
        UiText(txt::EditorAlignRight, "Align right"), "format-justify-right", "R",
        [align] { align(Qt::AlignRight); }, true);
    for (QToolButton* b : {m_left, m_center, m_right}) buttons->addWidget(b);
    separator();
    m_bullets = Button(
        UiText(txt::EditorBullets, "Bullets"), "format-list-unordered", "•",
        [this] {
            QTextCursor cursor = m_edit->textCursor();
            if (QTextList* list = cursor.currentList()) {
                QTextBlockFormat block = cursor.blockFormat();
                // Taking a block out of its list also needs the object index cleared and the
                // indent reset, or the block keeps the list's indentation.
                list->remove(cursor.block());
                block.setObjectIndex(-1);
                block.setIndent(0);
                cursor.setBlockFormat(block);
            } else {
                QTextListFormat format;
                format.setStyle(QTextListFormat::ListDisc);
                cursor.createList(format);
            }
            Changed();
            UpdateBar();
        },
        true);
    buttons->addWidget(m_bullets);
    buttons->addWidget(Button(UiText(txt::EditorInsertPicture, "Insert picture"), "insert-image", "Picture",
                              [this] { InsertPicture(); }));
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(m_edit, 1);

    connect(m_font, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        // UpdateBar's setCurrentFont fires this signal; without the guard, moving the cursor would
        // reformat the text.
        if (m_updating) return;
        QTextCursor cursor = m_edit->textCursor();
        ChangeCharFormat(cursor, [&](QTextCharFormat& f) { f.setFontFamilies(QStringList{font.family()}); });
        m_edit->setTextCursor(cursor);
        m_edit->setFocus();
        Changed();
    });
    connect(m_size, &QComboBox::textActivated, this, [this](const QString& text) {
        const double points = text.toDouble();
        if (m_updating || points <= 0) return;
        QTextCursor cursor = m_edit->textCursor();
        ChangeCharFormat(cursor, [&](QTextCharFormat& f) {
            // A pixel size would override the point size, so it is cleared first.
            f.clearProperty(QTextFormat::FontPixelSize);
            f.setFontPointSize(points);
        });
        m_edit->setTextCursor(cursor);
        m_edit->setFocus();
        Changed();
    });
    connect(m_charset, &QComboBox::activated, this, [this](int index) {
        if (m_updating) return;
        const int charset = m_charset->itemData(index).toInt();
        QTextCursor cursor = m_edit->textCursor();
        ChangeCharFormat(cursor, [&](QTextCharFormat& f) { f.setProperty(CharsetProperty, charset); });
        m_edit->setTextCursor(cursor);
        m_edit->setFocus();
        Changed();
    });
    // Changed ignores this while m_updating is set, so LoadFrame's clear and rebuild do not mark
    // the note changed.
    connect(m_edit, &QTextEdit::textChanged, this, [this] { Changed(); });
    connect(m_edit, &QTextEdit::currentCharFormatChanged, this, [this] { UpdateBar(); });
    connect(m_edit, &QTextEdit::cursorPositionChanged, this, [this] { UpdateBar(); });
    setTabOrder(m_font, m_size);
    setTabOrder(m_size, m_charset);
    // Focus given to the frame goes to the text box.
    setFocusProxy(m_edit);
    // Disabled until LoadFrame enables it.
    setEnabled(false);
}

QToolButton* TXRichEditorFrame::Button(const QString& caption, const char* icon, const QString& fallbackText,
                                       std::function<void()> run, bool checkable) {
    auto* button = new QToolButton(this);
    // The spoken caption is used as object name, tooltip and accessible name.
    const QString plain = Spoken(caption);
    button->setObjectName(plain);
    button->setToolTip(plain);
    button->setAccessibleName(plain);
    button->setAutoRaise(true);
    button->setCheckable(checkable);
    // TabFocus: a click does not take focus from the text box, so formatting applies to its
    // selection.
    button->setFocusPolicy(Qt::TabFocus);
    const QIcon themed = ThemeIcon(icon);
    // Desktops whose theme lacks the icon get the short text instead.
    if (themed.isNull()) {
        button->setText(fallbackText);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    } else {
        button->setIcon(themed);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    connect(button, &QToolButton::clicked, this, [run = std::move(run)] { run(); });
    return button;
}

void TXRichEditorFrame::Bind(TXVTreeGear* gear) {
    m_gear = gear;
    // The gear is told about the frame, which it keeps as one of its frames.
    gear->AddFrame(this);
}

void TXRichEditorFrame::Changed() {
    // Nothing is reported when unbound or during programmatic updates.
    if (m_gear && !m_updating) m_gear->DataChanged();
}

void TXRichEditorFrame::UpdateBar() {
    m_updating = true;
    const QTextCharFormat f = m_edit->currentCharFormat();
    const QFont font = f.font();
    m_font->setCurrentFont(font);
    // A pixel size counts at 96 per inch: 16 px gives 12 pt. Otherwise the format's point size is
    // used, or the text box's own font size when that is unset.
    const double points =
        f.hasProperty(QTextFormat::FontPixelSize) && f.intProperty(QTextFormat::FontPixelSize) > 0
            ? f.intProperty(QTextFormat::FontPixelSize) * 72.0 / 96.0
            : (font.pointSizeF() > 0 ? font.pointSizeF() : m_edit->font().pointSizeF());
    // Rounded to a whole number: 10.5 shows as 11.
    m_size->setEditText(QString::number(std::lround(points)));
    const int charset = f.hasProperty(CharsetProperty) ? f.intProperty(CharsetProperty) : 0;
    const int index = m_charset->findData(charset);
    // An unknown charset shows the first item.
    m_charset->setCurrentIndex(index >= 0 ? index : 0);
    m_bold->setChecked(font.bold());
    m_italic->setChecked(font.italic());
    // An underline that comes from a link leaves the button unchecked.
    m_underline->setChecked(font.underline() && !f.boolProperty(LinkUnderlineProperty));
    m_strike->setChecked(font.strikeOut());
    const Qt::Alignment a = m_edit->alignment() & Qt::AlignHorizontal_Mask;
    m_center->setChecked(a & Qt::AlignHCenter);
    m_right->setChecked((a & Qt::AlignRight) != 0);
    // Left is checked whenever neither centre nor right applies, justified text included.
    m_left->setChecked(!(a & (Qt::AlignHCenter | Qt::AlignRight)));
    m_bullets->setChecked(m_edit->textCursor().currentList() != nullptr);
    m_updating = false;
}

void TXRichEditorFrame::LoadFrame(TXVTreeGear& gear) {
    TXCustomVNoteObject* note = gear.SelectedNote();
    // Guarded so clearing and rebuilding do not report a change to the gear.
    m_updating = true;
    m_edit->clear();
    // Resets the typing format so the previous note's formatting does not carry over.
    m_edit->setCurrentCharFormat(QTextCharFormat());
    if (note && !note->Description->Bytes().empty())
        BuildTextDocument(ReadRichText(note->Description->Bytes()), *m_edit->document(), m_edit->font(),
                          m_edit->palette().link().color());
    m_edit->document()->setModified(false);
    m_edit->moveCursor(QTextCursor::End);
    m_updating = false;
    // A day without a page takes typing too: the first key starts its page.
    setEnabled(note != nullptr || gear.CurrentDate() > 0);
    UpdateBar();
}

std::string TXRichEditorFrame::RichText() const {
    // An empty document is saved as an empty string, which LoadFrame then skips when reading.
    if (m_edit->document()->isEmpty()) return {};
    TXRichDocument rich = ReadTextDocument(*m_edit->document());
    // Text typed with the editor's own font names it, so that every reader shows the same face.
    const std::string family = m_edit->font().family().toStdString();
    // Runs without a font name get the text box's family.
    for (TXRichParagraph& para : rich.Paragraphs)
        for (TXRichRun& run : para.Runs)
            if (run.Format.FontName.empty()) run.Format.FontName = family;
    return WriteRichText(rich);
}

std::string TXRichEditorFrame::FirstLine() const {
    const QTextBlock first = m_edit->document()->begin();
    QString line = first.isValid() ? first.text() : QString();
    line = line.section(QChar::LineSeparator, 0, 0);
    line.remove(QChar::ObjectReplacementCharacter);
    return line.trimmed().toStdString();
}

void TXRichEditorFrame::SaveFrame(TXVTreeGear& gear) {
    TXCustomVNoteObject* note = gear.SelectedNote();
    // With no note selected, nothing is written.
    if (!note) return;
    note->DescriptionTitle = FirstLine();
    note->Description->SetBytes(RichText());
    m_edit->document()->setModified(false);
}

void TXRichEditorFrame::InsertPicture() {
    const QString file = ChoosePictureFile(this);
    if (file.isEmpty()) return;
    QImage picture(file);
    if (picture.isNull()) {
        Messages().Show(
            TXMessageKind::Warning,
            UiText(txt::FileUnreadable, "The file %s cannot be read.", file.toStdString()).toStdString(),
            {UiText(txt::Ok, "OK").toStdString()});
        return;
    }
    // A small picture on the window's colour, put straight into the text: what the user copied stays on
    // the clipboard.
    QImage icon(32, 32, QImage::Format_RGB32);
    icon.fill(palette().color(QPalette::Base));
    {
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage scaled = picture.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage((32 - scaled.width()) / 2, (32 - scaled.height()) / 2, scaled);
    }
    // A process-wide counter, so each resource name is unique across frames.
    static int pictures = 0;
    const QString name = QStringLiteral("vexa-inserted:%1").arg(++pictures);
    // The image becomes a resource of this document only, referenced by name from the inserted
    // image.
    m_edit->document()->addResource(QTextDocument::ImageResource, QUrl(name), icon);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(32);
    format.setHeight(32);
    m_edit->textCursor().insertImage(format);
    m_edit->setFocus();
}

void TXRichEditorFrame::ChooseTextColor() {
    const QColor color = ChooseColor(this, m_edit->currentCharFormat().foreground().color(),
                                     Spoken(UiText(txt::EditorTextColor, "Text color")));
    // Cancelling gives an invalid colour and leaves the text unchanged.
    if (!color.isValid()) return;
    QTextCursor cursor = m_edit->textCursor();
    ChangeCharFormat(cursor, [&](QTextCharFormat& f) {
        f.setForeground(color);
        // Marks the colour as the user's own, not a link colour.
        f.setProperty(LinkColorProperty, false);
    });
    m_edit->setTextCursor(cursor);
    Changed();
}

void TXRichEditorFrame::Print() {
    QPrinter printer(QPrinter::HighResolution);
    QPageLayout page = printer.pageLayout();
    page.setUnits(PageSetupUnit(QLocale()));
    // Margins are 0.75 inch where the page is measured in inches, and 20 mm otherwise.
    page.setMargins(QMarginsF(
        page.units() == QPageLayout::Inch ? 0.75 : 20, page.units() == QPageLayout::Inch ? 0.75 : 20,
        page.units() == QPageLayout::Inch ? 0.75 : 20, page.units() == QPageLayout::Inch ? 0.75 : 20));
    printer.setPageLayout(page);
    QPageSetupDialog setup(&printer, this);
    // Cancelling either the page setup or the print dialog prints nothing.
    if (setup.exec() != QDialog::Accepted) return;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    printer.setDocName(QStringLiteral("Vexa"));
    m_edit->document()->print(&printer);
    // Only a printer left in the error state is reported.
    if (printer.printerState() == QPrinter::Error)
        Messages().Show(TXMessageKind::Warning,
                        UiText(txt::PrintError, "The page could not be printed.").toStdString(),
                        {UiText(txt::Ok, "OK").toStdString()});
}

}  // namespace vx
