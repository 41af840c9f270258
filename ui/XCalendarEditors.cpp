/*
 * Qt widgets for editing calendar data through a shared TXVTreeGear: a rich text editor for notes
 * and journal pages, a one-column list of a tab's items, a holiday form, a holidays page, and the
 * dialogs built from them. Each view binds to a gear: the list becomes gear->Tree, and the editor
 * and form are added with AddFrame and expose LoadFrame and SaveFrame, which take the gear. User
 * edits call Changed, which forwards to DataChanged only after binding and never while an
 * m_updating or m_loading flag marks the widgets being filled from data. The page and dialogs
 * point the gear's OnModified at a single-shot timer that calls AutoSave, and they close through
 * Commit, which may refuse and keep the window open. The hooks in TXEditorServices, when set,
 * replace the Qt defaults for opening links, choosing pictures and choosing colours.
 */
#include "vexa/ui/XCalendarEditors.h"

#include <QApplication>
#include <QBuffer>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "vexa/calendar/XVRecurrence.h"
#include "vexa/core/XClock.h"
#include "vexa/core/XTime.h"
#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"
#include "vexa/media/XBitmap.h"
#include "vexa/platform/XQtRichText.h"
#include "vexa/platform/XTrayIcon.h"
#include "vexa/rtf/XRichText.h"
#include "vexa/rtf/XRichTextWriter.h"
#include "vexa/storage/XStreamObjects.h"
#include "vexa/ui/XMessages.h"

#include "XQtColors.h"

namespace vx {

namespace {

// A text of the language, the English words when it has none.
QString Say(uint32_t key, const char* english, const std::string& value = {}) {
    // With an empty value, the plain lookup is used; otherwise the value goes to the language text
    // for substitution.
    std::string text = value.empty() ? TXLg::Current().Text(key) : TXLg::Current().Text(key, value);
    // An empty text means the language has no entry, so the English words stand in.
    if (text.empty()) {
        text = english;
        // Only the first "%s" of the English text is replaced. For example, "The file %s cannot be
        // read." with "a.png" gives "The file a.png cannot be read."; with no value, the "%s"
        // simply disappears.
        if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
    }
    return QString::fromStdString(text);
}

// A caption without its "&" key marks, for accessible names and tool tips.
QString Plain(QString caption) {
    // The lookahead drops an "&" only when no second "&" follows it. "&Delete" becomes "Delete",
    // and "R&&D" becomes "R&D", because only the second ampersand is removed.
    caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return caption;
}

// The fallback changes Qt's process-wide theme name, so every later icon lookup uses it.
// "edit-cut" serves as the probe icon. If neither theme has it, the name is left at "Adwaita", so
// later calls no longer take this branch.
QIcon ThemeIcon(const char* name) {
    // Desktops without an icon theme of their own get one that is commonly installed.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        for (const char* theme : {"breeze", "Adwaita"}) {
            QIcon::setThemeName(QString::fromLatin1(theme));
            if (QIcon::hasThemeIcon(QStringLiteral("edit-cut"))) break;
        }
    }
    return QIcon::fromTheme(QString::fromLatin1(name));
}

QDate ToQDate(TXDateTime dt) {
    // Only the date parts are used, so any time of day in the value is dropped.
    const TXDateParts p = DecodeDateTime(dt);
    return QDate(p.year, p.month, p.day);
}

TXDateTime FromQDate(const QDate& d) {
    return EncodeDate(d.year(), d.month(), d.day());
}

TXDateTime Today() {
    // Rounding down removes the fraction, so the value compares equal to other floored dates, as
    // the journal's day comparison expects.
    return std::floor(TXSystemTimeSource::Instance().LocalNow());
}

QImage ImageOf(const TXImageObject& image) {
    // An empty image object or a failed conversion yields a null QImage, which callers treat as
    // "no picture".
    if (image.IsEmpty()) return {};
    TXBitmap bitmap;
    if (!TXImageObjectToPictureConverter::Convert(image, bitmap) || bitmap.Empty()) return {};
    // 32-bit bitmaps are read as ARGB32; every other depth is read as 24-bit BGR.
    const QImage::Format format = bitmap.BitsPerPixel() == 32 ? QImage::Format_ARGB32 : QImage::Format_BGR888;
    // The QImage only wraps the bitmap's scan lines, and the bitmap is destroyed on return, so
    // copy() gives the result its own pixels.
    return QImage(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(), bitmap.Stride(), format).copy();
}

void Name(QWidget* widget, const QString& caption) {
    widget->setAccessibleName(Plain(caption));
}

}  // namespace

// Only valid http, https and mailto addresses count; the scheme is lowered first, so "HTTPS"
// passes too. Any other scheme, such as file, is never opened by the editor's click or hover
// handling.
bool IsOpenableLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                             scheme == QLatin1String("mailto"));
}

// Print uses this with the default locale to pick both the unit of the page setup and the size of
// its margins.
QPageLayout::Unit PageSetupUnit(const QLocale& locale) {
    // Paper is measured in inches in the United States (and the few places Qt counts with them), in
    // millimetres everywhere else, Britain included.
    return locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageLayout::Inch
                                                                   : QPageLayout::Millimeter;
}

// One instance per process, made on first use. Its OpenLink, ChoosePicture and ChooseColor hooks
// are tested before use; when empty, the helpers below fall back to Qt's own dialogs and desktop
// services.
TXEditorServices& TXEditorServices::Instance() {
    static TXEditorServices services;
    return services;
}

namespace {

void OpenLink(const QUrl& url) {
    // Links are filtered before the hook runs, so a hook never sees a scheme that IsOpenableLink
    // refuses.
    if (!IsOpenableLink(url)) return;
    if (TXEditorServices::Instance().OpenLink)
        TXEditorServices::Instance().OpenLink(url);
    else
        QDesktopServices::openUrl(url);
}

QString ChoosePictureFile(QWidget* parent) {
    if (TXEditorServices::Instance().ChoosePicture) return TXEditorServices::Instance().ChoosePicture(parent);
    QStringList patterns;
    // The filter lists every format the Qt image reader supports, as in "Pictures (*.bmp *.png
    // ...)". A cancelled dialog returns an empty string, and every caller stops on that.
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QFileDialog::getOpenFileName(parent, Say(txt::ChoosePicture, "Choose a picture"), QString(),
                                        Say(txt::PictureFiles, "Pictures") + QStringLiteral(" (") +
                                            patterns.join(QLatin1Char(' ')) + QStringLiteral(")"));
}

QColor ChooseColor(QWidget* parent, const QColor& current, const QString& title) {
    if (TXEditorServices::Instance().ChooseColor)
        return TXEditorServices::Instance().ChooseColor(parent, current, title);
    // A cancelled dialog returns an invalid colour; callers check isValid before using it.
    return QColorDialog::getColor(current, parent, title);
}

// The text box of the editor: a click on a link opens it (web and mail addresses only).
class LinkTextEdit : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

protected:
    void mouseMoveEvent(QMouseEvent* event) override {
        QTextEdit::mouseMoveEvent(event);
        // The base handler runs first, then the cursor is reset on every move: a pointing hand
        // only over an openable link, the text beam everywhere else.
        const bool link = IsOpenableLink(QUrl(anchorAt(event->position().toPoint())));
        viewport()->setCursor(link ? Qt::PointingHandCursor : Qt::IBeamCursor);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        QTextEdit::mouseReleaseEvent(event);
        // Links open only on a left-button release that leaves no selection, so dragging across a
        // link to select text does not open it.
        if (event->button() != Qt::LeftButton || textCursor().hasSelection()) return;
        const QString href = anchorAt(event->position().toPoint());
        if (!href.isEmpty()) OpenLink(QUrl(href));
    }
};

// Key and English give the combo's caption. Value is the number stored in a character format's
// CharsetProperty and in the combo's item data.
struct Charset {
    uint32_t Key;
    const char* English;
    int Value;
};
// The order here is the combo's order. The first entry is also where UpdateBar falls back when a
// format carries no charset or one not listed.
const Charset kCharsets[] = {
    {txt::CharsetWestern, "Western", 0},         {txt::CharsetCentralEuropean, "Central European", 238},
    {txt::CharsetCyrillic, "Cyrillic", 204},     {txt::CharsetGreek, "Greek", 161},
    {txt::CharsetTurkish, "Turkish", 162},       {txt::CharsetHebrew, "Hebrew", 177},
    {txt::CharsetArabic, "Arabic", 178},         {txt::CharsetBaltic, "Baltic", 186},
    {txt::CharsetVietnamese, "Vietnamese", 163}, {txt::CharsetThai, "Thai", 222},
};

}  // namespace

// ---- the editor frame ----

TXRichEditorFrame::TXRichEditorFrame(QWidget* parent) : QWidget(parent) {
    // The layout runs top to bottom: a row of font, size and charset combos, a row of tool
    // buttons, then the text box, which takes all spare height.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* fonts = new QHBoxLayout;
    fonts->setSpacing(6);
    m_font = new QFontComboBox(this);
    m_font->setObjectName("Font");
    m_font->setToolTip(Say(txt::EditorFont, "Font"));
    Name(m_font, m_font->toolTip());
    m_size = new QComboBox(this);
    m_size->setObjectName("Size");
    // The size box is editable, so sizes outside the preset list can be typed; the validator
    // accepts whole numbers from 1 to 1638.
    m_size->setEditable(true);
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        m_size->addItem(QString::number(size));
    m_size->setValidator(new QIntValidator(1, 1638, m_size));
    m_size->setToolTip(Say(txt::EditorSize, "Font size"));
    Name(m_size, m_size->toolTip());
    m_size->setMinimumContentsLength(3);
    m_charset = new QComboBox(this);
    m_charset->setObjectName("Charset");
    for (const Charset& c : kCharsets) m_charset->addItem(Say(c.Key, c.English), c.Value);
    m_charset->setToolTip(Say(txt::EditorCharset, "Character set"));
    Name(m_charset, m_charset->toolTip());
    fonts->addWidget(m_font, 3);
    fonts->addWidget(m_size, 0);
    fonts->addWidget(m_charset, 1);
    layout->addLayout(fonts);

    m_edit = new LinkTextEdit(this);
    m_edit->setObjectName("Editor");
    m_edit->setAcceptRichText(true);
    // Tab inserts a tab character in the text instead of moving focus. The tool buttons use
    // TabFocus, so they are still reachable by keyboard.
    m_edit->setTabChangesFocus(false);
    m_edit->setAccessibleName(Plain(Say(txt::EditorText, "Text")));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    auto separator = [&] { buttons->addSpacing(8); };
    buttons->addWidget(Button(Say(txt::EditorCut, "Cut"), "edit-cut", "Cut", [this] { m_edit->cut(); }));
    buttons->addWidget(Button(Say(txt::EditorCopy, "Copy"), "edit-copy", "Copy", [this] { m_edit->copy(); }));
    buttons->addWidget(
        Button(Say(txt::EditorPaste, "Paste"), "edit-paste", "Paste", [this] { m_edit->paste(); }));
    buttons->addWidget(Button(Say(txt::Print, "&Print"), "document-print", "Print", [this] { Print(); }));
    separator();
    // Qt toggles a checkable button before emitting clicked, so each format handler reads the new
    // checked state. mergeCurrentCharFormat applies to the selection, or to the typing format when
    // nothing is selected.
    m_bold = Button(
        Say(txt::EditorBold, "Bold"), "format-text-bold", "B",
        [this] {
            QTextCharFormat f;
            f.setFontWeight(m_bold->isChecked() ? QFont::Bold : QFont::Normal);
            m_edit->mergeCurrentCharFormat(f);
        },
        true);
    m_italic = Button(
        Say(txt::EditorItalic, "Italic"), "format-text-italic", "I",
        [this] {
            QTextCharFormat f;
            f.setFontItalic(m_italic->isChecked());
            m_edit->mergeCurrentCharFormat(f);
        },
        true);
    m_underline = Button(
        Say(txt::EditorUnderline, "Underline"), "format-text-underline", "U",
        [this] {
            QTextCharFormat f;
            f.setFontUnderline(m_underline->isChecked());
            // Setting LinkUnderlineProperty to false marks the underline as the user's own.
            // UpdateBar shows the Underline button checked only for such underlines, never for one
            // carried by a link.
            f.setProperty(LinkUnderlineProperty, false);
            m_edit->mergeCurrentCharFormat(f);
        },
        true);
    m_strike = Button(
        Say(txt::EditorStrike, "Strike-out"), "format-text-strikethrough", "S",
        [this] {
            QTextCharFormat f;
            f.setFontStrikeOut(m_strike->isChecked());
            m_edit->mergeCurrentCharFormat(f);
        },
        true);
    // Only bold, italic and underline get standard shortcuts; strike-out has none.
    m_bold->setShortcut(QKeySequence::Bold);
    m_italic->setShortcut(QKeySequence::Italic);
    m_underline->setShortcut(QKeySequence::Underline);
    for (QToolButton* b : {m_bold, m_italic, m_underline, m_strike}) buttons->addWidget(b);
    buttons->addWidget(Button(Say(txt::EditorTextColor, "Text color"), "format-text-color", "A",
                              [this] { ChooseTextColor(); }));
    separator();
    // AlignAbsolute keeps left and right from being mirrored in right-to-left paragraphs. Changed
    // and UpdateBar are called directly, so the data is marked and the alignment buttons follow at
    // once.
    auto align = [this](Qt::Alignment a) {
        m_edit->setAlignment(a | Qt::AlignAbsolute);
        Changed();
        UpdateBar();
    };
    m_left = Button(
        Say(txt::EditorAlignLeft, "Align left"), "format-justify-left", "L",
        [align] { align(Qt::AlignLeft); }, true);
    m_center = Button(
        Say(txt::EditorAlignCenter, "Center"), "format-justify-center", "C",
        [align] { align(Qt::AlignHCenter); }, true);
    m_right = Button(
        Say(txt::EditorAlignRight, "Align right"), "format-justify-right", "R",
        [align] { align(Qt::AlignRight); }, true);
    for (QToolButton* b : {m_left, m_center, m_right}) buttons->addWidget(b);
    separator();
    m_bullets = Button(
        Say(txt::EditorBullets, "Bullets"), "format-list-unordered", "•",
        [this] {
            QTextCursor cursor = m_edit->textCursor();
            // Removing a paragraph from its list alone would keep the list's indent and object
            // link. Clearing the object index and the indent turns it back into a plain paragraph.
            if (QTextList* list = cursor.currentList()) {
                QTextBlockFormat block = cursor.blockFormat();
                list->remove(cursor.block());
                block.setObjectIndex(-1);
                block.setIndent(0);
                cursor.setBlockFormat(block);
            } else {
                // Outside a list, a disc-bullet list is created from the cursor's paragraph, or
                // from all paragraphs of the selection.
                QTextListFormat format;
                format.setStyle(QTextListFormat::ListDisc);
                cursor.createList(format);
            }
            Changed();
            UpdateBar();
        },
        true);
    buttons->addWidget(m_bullets);
    buttons->addWidget(Button(Say(txt::EditorInsertPicture, "Insert picture"), "insert-image", "Picture",
                              [this] { InsertPicture(); }));
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(m_edit, 1);

    connect(m_font, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        // UpdateBar sets the font combo itself under m_updating. This guard keeps that from being
        // written back into the text as a font change.
        if (m_updating) return;
        QTextCursor cursor = m_edit->textCursor();
        ChangeCharFormat(cursor, [&](QTextCharFormat& f) { f.setFontFamilies(QStringList{font.family()}); });
        // The changed cursor is set back so its selection and format stick, and focus returns to
        // the text so typing can continue.
        m_edit->setTextCursor(cursor);
        m_edit->setFocus();
        Changed();
    });
    connect(m_size, &QComboBox::textActivated, this, [this](const QString& text) {
        // textActivated fires only when the user chooses or enters a size. Text that is not a
        // number gives 0 and is ignored, as are negative numbers.
        const double points = text.toDouble();
        if (m_updating || points <= 0) return;
        QTextCursor cursor = m_edit->textCursor();
        ChangeCharFormat(cursor, [&](QTextCharFormat& f) {
            // The pixel size is cleared because UpdateBar prefers a pixel size over a point size;
            // the typed points are then what the bar shows.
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
    // Every text change goes through Changed, which ignores changes while m_updating is set.
    // LoadFrame's clearing and rebuilding therefore does not mark the note as edited.
    connect(m_edit, &QTextEdit::textChanged, this, [this] { Changed(); });
    connect(m_edit, &QTextEdit::currentCharFormatChanged, this, [this] { UpdateBar(); });
    connect(m_edit, &QTextEdit::cursorPositionChanged, this, [this] { UpdateBar(); });
    setTabOrder(m_font, m_size);
    setTabOrder(m_size, m_charset);
    setFocusProxy(m_edit);
    // The frame stays disabled until LoadFrame finds a note or a current date.
    setEnabled(false);
}

QToolButton* TXRichEditorFrame::Button(const QString& caption, const char* icon, const QString& fallbackText,
                                       std::function<void()> run, bool checkable) {
    auto* button = new QToolButton(this);
    // The name, tool tip and accessible name all use the caption without key marks; for example,
    // "&Print" gives "Print".
    const QString plain = Plain(caption);
    button->setObjectName(plain);
    button->setToolTip(plain);
    button->setAccessibleName(plain);
    button->setAutoRaise(true);
    button->setCheckable(checkable);
    button->setFocusPolicy(Qt::TabFocus);
    const QIcon themed = ThemeIcon(icon);
    // When the icon theme has no such icon, the button shows its short fallback text (such as "B"
    // or "Picture") instead.
    if (themed.isNull()) {
        button->setText(fallbackText);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    } else {
        button->setIcon(themed);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    // The action is moved into the slot, which owns it for the button's lifetime.
    connect(button, &QToolButton::clicked, this, [run = std::move(run)] { run(); });
    return button;
}

void TXRichEditorFrame::Bind(TXVTreeGear* gear) {
    m_gear = gear;
    // Until Bind sets m_gear, Changed reports nothing.
    gear->AddFrame(this);
}

void TXRichEditorFrame::Changed() {
    // Changed does nothing before Bind and nothing while the frame fills its own widgets.
    if (m_gear && !m_updating) m_gear->DataChanged();
}

void TXRichEditorFrame::UpdateBar() {
    // m_updating is set for the whole refresh, so the combo and button signals raised by setting
    // them here do not change the text.
    m_updating = true;
    const QTextCharFormat f = m_edit->currentCharFormat();
    const QFont font = f.font();
    m_font->setCurrentFont(font);
    // A pixel size is turned into points at 72 per 96 pixels: 16 px shows as 12 pt. Without one,
    // the format's point size is used, and failing that the editor's own. std::lround rounds
    // halves away from zero, so 10.5 shows as 11.
    const double points =
        f.hasProperty(QTextFormat::FontPixelSize) && f.intProperty(QTextFormat::FontPixelSize) > 0
            ? f.intProperty(QTextFormat::FontPixelSize) * 72.0 / 96.0
            : (font.pointSizeF() > 0 ? font.pointSizeF() : m_edit->font().pointSizeF());
    m_size->setEditText(QString::number(std::lround(points)));
    // A format without a charset counts as 0. A value missing from the combo selects its first
    // entry.
    const int charset = f.hasProperty(CharsetProperty) ? f.intProperty(CharsetProperty) : 0;
    const int index = m_charset->findData(charset);
    m_charset->setCurrentIndex(index >= 0 ? index : 0);
    m_bold->setChecked(font.bold());
    m_italic->setChecked(font.italic());
    m_underline->setChecked(font.underline() && !f.boolProperty(LinkUnderlineProperty));
    m_strike->setChecked(font.strikeOut());
    // Left is checked whenever neither centre nor right is set, so justified paragraphs show as
    // left-aligned.
    const Qt::Alignment a = m_edit->alignment() & Qt::AlignHorizontal_Mask;
    m_center->setChecked(a & Qt::AlignHCenter);
    m_right->setChecked((a & Qt::AlignRight) != 0);
    m_left->setChecked(!(a & (Qt::AlignHCenter | Qt::AlignRight)));
    m_bullets->setChecked(m_edit->textCursor().currentList() != nullptr);
    m_updating = false;
}

void TXRichEditorFrame::LoadFrame(TXVTreeGear& gear) {
    TXCustomVNoteObject* note = gear.SelectedNote();
    m_updating = true;
    m_edit->clear();
    // Clearing the document does not reset the typing format. Resetting it keeps the previous
    // note's bold or colour out of the next note.
    m_edit->setCurrentCharFormat(QTextCharFormat());
    // Empty stored bytes leave the box empty, which matches RichText returning an empty string for
    // an empty document.
    if (note && !note->Description->Bytes().empty())
        BuildTextDocument(ReadRichText(note->Description->Bytes()), *m_edit->document(), m_edit->font(),
                          m_edit->palette().link().color());
    m_edit->document()->setModified(false);
    // The cursor ends after the last character, so typing continues the note.
    m_edit->moveCursor(QTextCursor::End);
    m_updating = false;
    // A day without a page takes typing too: the first key starts its page.
    setEnabled(note != nullptr || gear.CurrentDate() > 0);
    UpdateBar();
}

std::string TXRichEditorFrame::RichText() const {
    // An empty document saves as no bytes at all rather than as an empty rich text.
    if (m_edit->document()->isEmpty()) return {};
    TXRichDocument rich = ReadTextDocument(*m_edit->document());
    // Text typed with the editor's own font names it, so that every reader shows the same face.
    const std::string family = m_edit->font().family().toStdString();
    // Only runs without a font name are changed; faces the user picked are kept.
    for (TXRichParagraph& para : rich.Paragraphs)
        for (TXRichRun& run : para.Runs)
            if (run.Format.FontName.empty()) run.Format.FontName = family;
    return WriteRichText(rich);
}

std::string TXRichEditorFrame::FirstLine() const {
    const QTextBlock first = m_edit->document()->begin();
    QString line = first.isValid() ? first.text() : QString();
    // Only the first paragraph is used, and only up to its first soft line break. Picture
    // placeholders are then removed and blanks trimmed: "  Shopping" followed by a line break and
    // "milk" gives "Shopping".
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
    // Clearing the modified flag marks the document as matching what is now stored in the note.
    m_edit->document()->setModified(false);
}

void TXRichEditorFrame::InsertPicture() {
    const QString file = ChoosePictureFile(this);
    if (file.isEmpty()) return;
    QImage picture(file);
    // A file Qt cannot decode is reported with its name and nothing is inserted.
    if (picture.isNull()) {
        Messages().Show(
            TXMessageKind::Warning,
            Say(txt::FileUnreadable, "The file %s cannot be read.", file.toStdString()).toStdString(),
            {Say(txt::Ok, "OK").toStdString()});
        return;
    }
    // A small picture on the window's colour, put straight into the text: what the user copied stays on
    // the clipboard.
    QImage icon(32, 32, QImage::Format_RGB32);
    // Every picture is reduced to a 32 × 32 icon, centred and keeping its proportions. A 64 × 32
    // picture becomes 32 × 16, drawn 8 pixels from the top on the base colour.
    icon.fill(palette().color(QPalette::Base));
    {
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage scaled = picture.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage((32 - scaled.width()) / 2, (32 - scaled.height()) / 2, scaled);
    }
    // The counter is shared by every editor in the process, so each inserted resource gets its own
    // "vexa-inserted:N" name and never replaces an earlier picture in the document.
    static int pictures = 0;
    const QString name = QStringLiteral("vexa-inserted:%1").arg(++pictures);
    m_edit->document()->addResource(QTextDocument::ImageResource, QUrl(name), icon);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(32);
    format.setHeight(32);
    m_edit->textCursor().insertImage(format);
    m_edit->setFocus();
}

void TXRichEditorFrame::ChooseTextColor() {
    // The dialog opens on the colour of the current character format.
    const QColor color = ChooseColor(this, m_edit->currentCharFormat().foreground().color(),
                                     Plain(Say(txt::EditorTextColor, "Text color")));
    if (!color.isValid()) return;
    QTextCursor cursor = m_edit->textCursor();
    ChangeCharFormat(cursor, [&](QTextCharFormat& f) {
        f.setForeground(color);
        // Setting LinkColorProperty to false marks the colour as chosen by the user rather than
        // taken from a link.
        f.setProperty(LinkColorProperty, false);
    });
    m_edit->setTextCursor(cursor);
    Changed();
}

void TXRichEditorFrame::Print() {
    QPrinter printer(QPrinter::HighResolution);
    QPageLayout page = printer.pageLayout();
    page.setUnits(PageSetupUnit(QLocale()));
    // All four margins are 0.75 inch in inch units and 20 millimetres otherwise.
    page.setMargins(QMarginsF(
        page.units() == QPageLayout::Inch ? 0.75 : 20, page.units() == QPageLayout::Inch ? 0.75 : 20,
        page.units() == QPageLayout::Inch ? 0.75 : 20, page.units() == QPageLayout::Inch ? 0.75 : 20));
    printer.setPageLayout(page);
    QPageSetupDialog setup(&printer, this);
    // The user passes through page setup and then the print dialog; cancelling either prints
    // nothing.
    if (setup.exec() != QDialog::Accepted) return;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    printer.setDocName(QStringLiteral("Vexa"));
    m_edit->document()->print(&printer);
    // Only an error state after printing is reported; a successful print says nothing.
    if (printer.printerState() == QPrinter::Error)
        Messages().Show(TXMessageKind::Warning,
                        Say(txt::PrintError, "The page could not be printed.").toStdString(),
                        {Say(txt::Ok, "OK").toStdString()});
}

// ---- the tree ----

TXVTreeWidget::TXVTreeWidget(bool newestFirst, QWidget* parent)
    : QTreeWidget(parent), m_newestFirst(newestFirst) {
    // The list is one column of top-level rows with no header and one selection at a time; rows
    // are never edited in place.
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    setColumnCount(1);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
        // Changes made by the code itself run under m_syncing and are not passed on. The gear
        // hears of a new selection only when the user makes it, first through
        // TreeSelectionChanging and then through TreeSelectionChanged.
        if (m_syncing || !m_gear) return;
        m_gear->TreeSelectionChanging();
        m_gear->TreeSelectionChanged(Object(current));
    });
}

void TXVTreeWidget::Bind(TXVTreeGear* gear) {
    // Setting gear->Tree is how the gear reaches this list.
    m_gear = gear;
    gear->Tree = this;
}

TXCustomVDataObject* TXVTreeWidget::Object(const QTreeWidgetItem* item) {
    // Each row stores a raw pointer to its object in UserRole. The list does not own the objects,
    // and a null item gives a null object.
    return item ? static_cast<TXCustomVDataObject*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

QTreeWidgetItem* TXVTreeWidget::Item(TXCustomVDataObject* object) const {
    if (!object) return nullptr;
    // The search is a linear walk over the top-level rows, comparing pointers.
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (Object(topLevelItem(i)) == object) return topLevelItem(i);
    return nullptr;
}

namespace {

TXDateTime StartOf(const TXCustomVDataObject* o) {
    // Journals and events are ordered by their start date. Any other kind counts as 0, so it sorts
    // before every dated item.
    if (auto* j = dynamic_cast<const TXVJournalObject*>(o)) return j->DTStart->DDate;
    if (auto* e = dynamic_cast<const TXCustomVEventObject*>(o)) return e->DTStart->DDate;
    return 0;
}

}  // namespace

void TXVTreeWidget::AddNode(TXCustomVDataObject* object) {
    auto* item = new QTreeWidgetItem;
    item->setData(0, Qt::UserRole, QVariant::fromValue<void*>(object));
    const TXDateTime start = StartOf(object);
    int at = 0;
    // The new row goes before the first row that is later (oldest first) or earlier (newest
    // first), so equal starts keep the order they were added in. For example, with oldest first
    // and starts 1, 3, 3, a new 3 lands at index 3, after both.
    while (at < topLevelItemCount()) {
        const TXDateTime other = StartOf(Object(topLevelItem(at)));
        if (m_newestFirst ? other < start : other > start) break;
        ++at;
    }
    // Inserting can move the current row, so it runs under m_syncing to keep the gear from seeing
    // a selection change.
    m_syncing = true;
    insertTopLevelItem(at, item);
    m_syncing = false;
    RefreshNode(object);
}

void TXVTreeWidget::RemoveNode(TXCustomVDataObject* object) {
    m_syncing = true;
    // Deleting the item removes its row. An object without a row gives a null item, and deleting
    // null does nothing.
    delete Item(object);
    m_syncing = false;
}

void TXVTreeWidget::RefreshNode(TXCustomVDataObject* object) {
    QTreeWidgetItem* item = Item(object);
    if (!item) return;
    // The text comes from the object's DisplayText. Notes with a readable image get it as their
    // icon; every other row has its icon cleared.
    item->setText(0, QString::fromStdString(object->DisplayText()));
    QIcon icon;
    if (auto* note = dynamic_cast<TXCustomVNoteObject*>(object)) {
        const QImage image = ImageOf(*note->Image);
        if (!image.isNull()) icon = QIcon(QPixmap::fromImage(image));
    }
    item->setIcon(0, icon);
}

void TXVTreeWidget::SetSelectedNode(TXCustomVDataObject* object) {
    m_syncing = true;
    QTreeWidgetItem* item = Item(object);
    setCurrentItem(item);
    // A null or missing object leaves no current row and no selection.
    if (!item) clearSelection();
    m_syncing = false;
}

TXCustomVDataObject* TXVTreeWidget::SelectedNode() const {
    return Object(currentItem());
}

void TXVTreeWidget::Fill(TXVTabObject* tab) {
    m_syncing = true;
    // Clearing the rows can change the current item, which is why it runs under m_syncing.
    clear();
    m_syncing = false;
    for (int i = 0; tab && i < tab->Items.Count(); ++i) {
        TXCustomVDataObject* item = tab->Items.Node(i);
        if (item->Has(dsNew)) continue;  // made in memory only, not yet a page
        AddNode(item);
    }
    // After a refill nothing is selected, and the gear is not told.
    SetSelectedNode(nullptr);
}

void TXVTreeWidget::keyPressEvent(QKeyEvent* event) {
    // Delete goes to the gear, which decides what to delete; without a gear the key keeps its
    // normal meaning.
    if (event->key() == Qt::Key_Delete && m_gear) {
        m_gear->DeleteSelected();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TXVTreeWidget::contextMenuEvent(QContextMenuEvent* event) {
    // The menu appears only when a gear is bound and a row is selected.
    if (!m_gear || !SelectedNode()) return;
    QMenu menu(this);
    menu.addAction(Say(txt::ChangeIcon, "Change &Icon..."), this, [this] { ChangeIcon(); });
    menu.addAction(Say(txt::Delete, "&Delete"), this, [this] { m_gear->DeleteSelected(); });
    menu.exec(event->globalPos());
}

void TXVTreeWidget::ChangeIcon() {
    // The note is taken from the gear's selection, not from this list's current row.
    auto* note = dynamic_cast<TXCustomVNoteObject*>(m_gear->Selected());
    if (!note) return;
    const QString file = ChoosePictureFile(this);
    if (file.isEmpty()) return;
    // A file that cannot be loaded leaves the note's image unchanged and nothing is marked.
    if (!note->Image->LoadFromFile(file.toStdString())) return;
    m_gear->DataChanged();
    RefreshNode(note);
}

// ---- the holiday frame ----

TXVHolidayFrame::TXVHolidayFrame(QWidget* parent) : QWidget(parent) {
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    // Each label is tied to its field for keyboard focus, and the field takes the caption without
    // key marks as its accessible name.
    auto label = [&](const QString& caption, QWidget* buddy) {
        auto* l = new QLabel(caption, this);
        l->setBuddy(buddy);
        buddy->setAccessibleName(Plain(caption));
        return l;
    };

    m_summary = new QPlainTextEdit(this);
    m_summary->setObjectName("Summary");
    m_summary->setTabChangesFocus(true);
    // The summary box is three text lines tall plus 12 pixels.
    m_summary->setFixedHeight(m_summary->fontMetrics().lineSpacing() * 3 + 12);
    form->addRow(label(Say(txt::Summary, "&Summary"), m_summary), m_summary);

    m_picture = new QPushButton(this);
    m_picture->setObjectName("Picture");
    m_picture->setIconSize(QSize(32, 32));
    m_picture->setToolTip(Plain(Say(txt::ChoosePicture, "Choose a picture")));
    auto* pictureLabel = label(Say(txt::PictureLabel, "&Picture"), m_picture);
    // Called once here so the button starts out saying "No picture".
    ShowPicture(QImage());
    form->addRow(pictureLabel, m_picture);

    m_category = new QComboBox(this);
    m_category->setObjectName("Category");
    m_category->setEditable(true);
    form->addRow(label(Say(txt::Category, "Category"), m_category), m_category);

    auto* colors = new QHBoxLayout;
    m_colorType = new QComboBox(this);
    m_colorType->setObjectName("ColorType");
    // The row order matches the day colour type values. The index is cast straight to
    // TXVDayColorType and back, and vdcCustom is used as an index, so the three entries must stay
    // in this order.
    m_colorType->addItem(Say(txt::ColorTypeDay, "Day"));
    m_colorType->addItem(Say(txt::ColorTypeHoliday, "Holiday"));
    m_colorType->addItem(Say(txt::ColorTypeCustom, "Custom"));
    m_cell = new QPushButton(this);
    m_cell->setObjectName("DayColors");
    m_cell->setToolTip(Plain(Say(txt::DayCellColors, "Day colors")));
    m_cell->setAccessibleName(m_cell->toolTip());
    m_cell->setMinimumWidth(72);
    colors->addWidget(m_colorType, 1);
    colors->addWidget(m_cell);
    form->addRow(label(Say(txt::ColorType, "Color &type"), m_colorType), colors);

    m_start = new QDateEdit(this);
    m_start->setObjectName("Start");
    m_start->setCalendarPopup(true);
    m_start->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    form->addRow(label(Say(txt::RepeatStart, "Start"), m_start), m_start);

    m_repeat = new QComboBox(this);
    m_repeat->setObjectName("Repeat");
    // The row indexes 0 to 3 (one time, weekly, monthly, yearly) are the choice numbers that
    // LoadFrame sets and SaveFrame passes to SetRepeatChoice.
    m_repeat->addItem(Say(txt::RepeatOneTime, "One time"));
    m_repeat->addItem(Say(txt::RepeatWeekly, "Weekly"));
    m_repeat->addItem(Say(txt::RepeatMonthly, "Monthly"));
    m_repeat->addItem(Say(txt::RepeatYearly, "Yearly"));
    form->addRow(label(Say(txt::RepeatPage, "Repeat"), m_repeat), m_repeat);

    static const std::pair<uint32_t, const char*> days[7] = {
        {txt::Monday, "Monday"},     {txt::Tuesday, "Tuesday"}, {txt::Wednesday, "Wednesday"},
        {txt::Thursday, "Thursday"}, {txt::Friday, "Friday"},   {txt::Saturday, "Saturday"},
        {txt::Sunday, "Sunday"}};
    // The stack pages follow the same indexes: an empty page for one time, the weekly page, the
    // monthly page, and an empty page for yearly.
    m_repeatPages = new QStackedWidget(this);
    m_repeatPages->addWidget(new QWidget(this));  // one time
    // The spin box takes 1 to 999, and LoadFrame clips stored intervals to that range.
    auto every = [&](QWidget* page, QGridLayout* grid, QSpinBox*& spin, uint32_t unit, const char* english) {
        auto* row = new QHBoxLayout;
        auto* everyLabel = new QLabel(Say(txt::RepeatEvery, "Every"), page);
        spin = new QSpinBox(page);
        spin->setRange(1, 999);
        spin->setAccessibleName(Plain(Say(txt::RepeatEvery, "Every")) + QLatin1Char(' ') +
                                Plain(Say(unit, english)));
        everyLabel->setBuddy(spin);
        row->addWidget(everyLabel);
        row->addWidget(spin);
        row->addWidget(new QLabel(Say(unit, english), page));
        row->addStretch(1);
        grid->addLayout(row, 0, 0, 1, 4);
    };
    auto dayBoxes = [&](QWidget* page, QGridLayout* grid, QCheckBox** boxes, int firstRow) {
        // Seven boxes from Monday to Sunday, four to a row: Monday to Thursday on firstRow, Friday
        // to Sunday on the row below. Box d stands for week day d + 1 when LoadFrame reads a rule.
        for (int d = 0; d < 7; ++d) {
            boxes[d] = new QCheckBox(Say(days[d].first, days[d].second), page);
            boxes[d]->setAccessibleName(Plain(boxes[d]->text()));
            grid->addWidget(boxes[d], firstRow + d / 4, d % 4);
            connect(boxes[d], &QCheckBox::toggled, this, [this] { Changed(); });
        }
    };
    {
        auto* page = new QWidget(this);
        auto* grid = new QGridLayout(page);
        grid->setContentsMargins(0, 0, 0, 0);
        every(page, grid, m_weeks, txt::RepeatWeeks, "week(s)");
        dayBoxes(page, grid, m_weekDays, 1);
        m_repeatPages->addWidget(page);
    }
    {
        auto* page = new QWidget(this);
        auto* grid = new QGridLayout(page);
        grid->setContentsMargins(0, 0, 0, 0);
        every(page, grid, m_months, txt::RepeatMonths, "month(s)");
        static const std::pair<uint32_t, const char*> positions[5] = {{txt::RepeatFirst, "First"},
                                                                      {txt::RepeatSecond, "Second"},
                                                                      {txt::RepeatThird, "Third"},
                                                                      {txt::RepeatFourth, "Fourth"},
                                                                      {txt::RepeatLast, "Last"}};
        for (int p = 0; p < 5; ++p) {
            m_positions[p] = new QCheckBox(Say(positions[p].first, positions[p].second), page);
            m_positions[p]->setAccessibleName(Plain(m_positions[p]->text()));
            // First to Fourth fill row 1 and Last sits on row 2. The monthly day boxes therefore
            // start at row 3 and take rows 3 and 4, leaving row 5 for the last-day box.
            grid->addWidget(m_positions[p], 1 + p / 4, p % 4);
            connect(m_positions[p], &QCheckBox::toggled, this, [this] { Changed(); });
        }
        dayBoxes(page, grid, m_monthDays, 3);
        m_lastDay = new QCheckBox(Say(txt::RepeatLastDayOfMonth, "Last day of the month"), page);
        m_lastDay->setAccessibleName(Plain(m_lastDay->text()));
        grid->addWidget(m_lastDay, 5, 0, 1, 4);
        connect(m_lastDay, &QCheckBox::toggled, this, [this] { Changed(); });
        m_repeatPages->addWidget(page);
    }
    m_repeatPages->addWidget(new QWidget(this));  // yearly
    form->addRow(QString(), m_repeatPages);

    auto* until = new QHBoxLayout;
    m_until = new QCheckBox(Say(txt::RepeatUntil, "until"), this);
    m_until->setObjectName("Until");
    m_until->setAccessibleName(Plain(m_until->text()));
    m_untilDate = new QDateEdit(this);
    m_untilDate->setObjectName("UntilDate");
    m_untilDate->setCalendarPopup(true);
    m_untilDate->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    m_untilDate->setAccessibleName(Plain(m_until->text()));
    until->addWidget(m_until);
    until->addWidget(m_untilDate, 1);
    form->addRow(QString(), until);

    connect(m_summary, &QPlainTextEdit::textChanged, this, [this] {
        // Typing is ignored while loading and when no event is selected.
        if (m_loading || !m_gear || !m_gear->Event()) return;
        // The summary goes into the holiday at once, and the node is renamed while typing.
        m_gear->Event()->Summary = m_summary->toPlainText().toStdString();
        if (m_tree) m_tree->RefreshNode(m_gear->Event());
        Changed();
    });
    connect(m_picture, &QPushButton::clicked, this, [this] { ChoosePicture(); });
    connect(m_category, &QComboBox::currentTextChanged, this, [this] { Changed(); });
    // activated fires only on a user choice. LoadFrame's setCurrentIndex therefore does not
    // recompute the colours it has just loaded.
    connect(m_colorType, &QComboBox::activated, this, [this](int index) { ColorTypeChosen(index); });
    connect(m_cell, &QPushButton::clicked, this, [this] { ChooseCellColors(); });
    connect(m_start, &QDateEdit::dateChanged, this, [this] { Changed(); });
    // currentIndexChanged also fires when the code sets the index, so LoadFrame's changes switch
    // the pages too.
    connect(m_repeat, &QComboBox::currentIndexChanged, this, [this](int index) { RepeatChosen(index); });
    connect(m_weeks, &QSpinBox::valueChanged, this, [this] { Changed(); });
    connect(m_months, &QSpinBox::valueChanged, this, [this] { Changed(); });
    connect(m_until, &QCheckBox::toggled, this, [this](bool on) {
        m_untilDate->setEnabled(on);
        Changed();
    });
    connect(m_untilDate, &QDateEdit::dateChanged, this, [this] { Changed(); });
    setEnabled(false);
    // Starting at "one time" hides the repeat pages and the until line. Changed does nothing yet,
    // because no gear is bound.
    RepeatChosen(0);
}

void TXVHolidayFrame::Bind(TXVTreeGear* gear, IXVTreeView* tree) {
    m_gear = gear;
    m_tree = tree;
    gear->AddFrame(this);
}

void TXVHolidayFrame::Changed() {
    if (!m_loading && m_gear) m_gear->DataChanged();
}

void TXVHolidayFrame::RepeatChosen(int index) {
    // The index is clipped at 0 because the signal sends -1 for an empty combo.
    m_repeatPages->setCurrentIndex(std::max(0, index));
    // Only the weekly and monthly choices have options to show; the until line belongs to every
    // repeating choice.
    m_repeatPages->setVisible(index == 1 || index == 2);
    m_until->setVisible(index > 0);
    m_untilDate->setVisible(index > 0);
    Changed();
}

void TXVHolidayFrame::ShowPicture(const QImage& image) {
    // Without a picture the button says so; with one it shows it, named by its tool tip.
    m_picture->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    m_picture->setText(image.isNull() ? Say(txt::NoPicture, "No picture") : QString());
    // With a picture, the button has no text, so its tool tip serves as its accessible name.
    m_picture->setAccessibleName(image.isNull() ? Plain(m_picture->text()) : m_picture->toolTip());
}

void TXVHolidayFrame::ShowCell() {
    // The swatch is a 56 × 20 sample day cell: a bold "31" in the text colour on the background,
    // framed in the palette's Mid colour.
    QPixmap swatch(56, 20);
    swatch.fill(m_cellBg);
    QPainter painter(&swatch);
    painter.setPen(m_cellText);
    QFont font = m_cell->font();
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(swatch.rect(), Qt::AlignCenter, QStringLiteral("31"));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    m_cell->setIcon(QIcon(swatch));
    m_cell->setIconSize(swatch.size());
}

void TXVHolidayFrame::ColorTypeChosen(int index) {
    // Colours cannot be computed before a gear is bound.
    if (!m_gear) return;
    // Indexes outside 0 to 2 are clipped to a valid day colour type.
    const auto type = static_cast<TXVDayColorType>(std::clamp(index, 0, 2));
    TXCustomVEventObject* event = m_gear->Event();
    TXColor bg = 0, text = 0;
    if (type == vdcCustom) {
        // The cell keeps what it shows, its missing colours filled from the calendar.
        DayCellColors(m_gear->Colors, type, event && m_cellBg.isValid() ? FromQColor(m_cellBg) : clNone,
                      event && m_cellText.isValid() ? FromQColor(m_cellText) : clNone, bg, text);
    } else {
        // Day and holiday types pass clNone for both colours, so the cell shows what DayCellColors
        // gives from the calendar's Colors.
        DayCellColors(m_gear->Colors, type, clNone, clNone, bg, text);
    }
    m_cellBg = ToQColor(bg);
    m_cellText = ToQColor(text);
    ShowCell();
    Changed();
}

void TXVHolidayFrame::SetCellColors(const QColor& background, const QColor& text) {
    m_cellBg = background;
    m_cellText = text;
    // Setting the index from code does not emit activated, so ColorTypeChosen does not run and
    // overwrite the chosen colours.
    m_colorType->setCurrentIndex(vdcCustom);
    ShowCell();
    Changed();
}

void TXVHolidayFrame::ChooseCellColors() {
    // The two colours one after the other: the day's background, then its text.
    const QColor bg = ChooseColor(this, m_cellBg, Plain(Say(txt::Background, "Background")));
    // Cancelling either dialog leaves both colours as they were.
    if (!bg.isValid()) return;
    const QColor text = ChooseColor(this, m_cellText, Plain(Say(txt::EditorText, "Text")));
    if (!text.isValid()) return;
    SetCellColors(bg, text);
}

void TXVHolidayFrame::ChoosePicture() {
    // Nothing happens without a bound gear and a selected event.
    if (!m_gear || !m_gear->Event()) return;
    const QString file = ChoosePictureFile(this);
    // The file is loaded straight into the event's image, and only a successful load updates the
    // button and the list row.
    if (file.isEmpty() || !m_gear->Event()->Image->LoadFromFile(file.toStdString())) return;
    ShowPicture(ImageOf(*m_gear->Event()->Image));
    if (m_tree) m_tree->RefreshNode(m_gear->Event());
    Changed();
}

void TXVHolidayFrame::LoadFrame(TXVTreeGear& gear) {
    // m_loading stays set until the end, so none of the widget signals raised while filling reach
    // the gear.
    m_loading = true;
    TXCustomVEventObject* event = gear.Event();
    m_category->clear();
    // The category list is refilled from the store's holiday categories each time, and then the
    // event's own category text is set in the edit box.
    if (gear.Calendars)
        for (const std::string& c : gear.Calendars->HolidayCategories)
            m_category->addItem(QString::fromStdString(c));
    m_summary->setPlainText(event ? QString::fromStdString(event->Summary) : QString());
    ShowPicture(event ? ImageOf(*event->Image) : QImage());
    m_category->setEditText(event ? QString::fromStdString(event->Category) : QString());
    // With no event selected, the form shows the holiday colour type and today's date.
    const TXVDayColorType type = event ? event->ColorType : vdcHoliday;
    m_colorType->setCurrentIndex(type);
    TXColor bg = 0, text = 0;
    DayCellColors(gear.Colors, type, event ? event->BgColor : clNone, event ? event->TextColor : clNone, bg,
                  text);
    m_cellBg = ToQColor(bg);
    m_cellText = ToQColor(text);
    ShowCell();
    m_start->setDate(event ? ToQDate(event->DTStart->DDate) : QDate::currentDate());
    const TXVRecurrenceItem* rule = event ? event->Rule() : nullptr;
    int choice = 0;
    if (rule) {
        // Weekly, monthly and yearly rules map to their combo rows; any other frequency shows as
        // one time.
        switch (rule->Frequency) {
            case vfqWeekly:
                choice = 1;
                break;
            case vfqMonthly:
                choice = 2;
                break;
            case vfqYearly:
                choice = 3;
                break;
            default:
                choice = 0;
                break;
        }
    }
    m_repeat->setCurrentIndex(choice);
    // Called directly because setCurrentIndex emits nothing when the index does not change, and
    // the pages must still match.
    RepeatChosen(choice);
    const int interval =
        rule && rule->Interval > 0 ? static_cast<int>(std::min<uint32_t>(rule->Interval, 999)) : 1;
    m_weeks->setValue(interval);
    m_months->setValue(interval);
    // The weekday boxes are checked from ByWeekDay, where 1 is Monday.
    for (int d = 0; d < 7; ++d) m_weekDays[d]->setChecked(rule && rule->ByWeekDay.HasWeekDay(d + 1));
    const TXVMonthlyChoice monthly = rule ? ReadMonthly(*rule) : TXVMonthlyChoice{};
    for (int p = 0; p < 5; ++p) m_positions[p]->setChecked(monthly.positions[p]);
    for (int d = 0; d < 7; ++d) m_monthDays[d]->setChecked(monthly.days[d]);
    m_lastDay->setChecked(monthly.lastDayOfMonth);
    m_until->setChecked(rule && rule->EndType == vreEndDate);
    // Without an end date, the date box shows today; it is enabled only when "until" is checked.
    m_untilDate->setDate(rule && rule->EndDate > 0 ? ToQDate(rule->EndDate) : QDate::currentDate());
    m_untilDate->setEnabled(m_until->isChecked());
    setEnabled(event != nullptr);
    m_loading = false;
}

void TXVHolidayFrame::SaveFrame(TXVTreeGear& gear) {
    TXCustomVEventObject* event = gear.Event();
    // With no event selected, nothing is written.
    if (!event) return;
    event->Summary = m_summary->toPlainText().toStdString();
    event->Category = m_category->currentText().trimmed().toStdString();
    // The colour type is clipped to 0 to 2, matching ColorTypeChosen.
    event->ColorType = static_cast<TXVDayColorType>(std::clamp(m_colorType->currentIndex(), 0, 2));
    event->BgColor = FromQColor(m_cellBg);
    event->TextColor = FromQColor(m_cellText);
    const TXDateTime start = FromQDate(m_start->date());
    SetStartPage(*event, start, 0, false, false, start, 0);
    const int choice = m_repeat->currentIndex();
    SetRepeatChoice(*event, choice, true);
    // A one-time event, or a choice that leaves no rule, keeps no until date, interval or days.
    if (choice == 0 || event->RRule.Count() == 0) return;
    TXVRecurrenceItem& rule = *event->RRule.Item(0);
    SetUntil(rule, m_until->isChecked(), FromQDate(m_untilDate->date()));
    if (choice == 1) {
        // The interval is passed both as text and as a number. Only the page for the chosen
        // frequency is read; the other page's settings are ignored.
        SetInterval(rule, std::to_string(m_weeks->value()), static_cast<uint32_t>(m_weeks->value()), false);
        std::array<bool, 7> days{};
        for (int d = 0; d < 7; ++d) days[d] = m_weekDays[d]->isChecked();
        SetWeeklyDays(rule, days);
    } else if (choice == 2) {
        SetInterval(rule, std::to_string(m_months->value()), static_cast<uint32_t>(m_months->value()), false);
        TXVMonthlyChoice monthly;
        for (int p = 0; p < 5; ++p) monthly.positions[p] = m_positions[p]->isChecked();
        for (int d = 0; d < 7; ++d) monthly.days[d] = m_monthDays[d]->isChecked();
        monthly.lastDayOfMonth = m_lastDay->isChecked();
        SetMonthly(rule, monthly);
    }
}

// ---- the holidays page ----

TXVHolidaysPage::TXVHolidaysPage(TXVCalendarStore& store, QWidget* parent)
    : QWidget(parent), m_gear(MakeComponent<TXVTreeGear>()) {
    // The page owns its gear and lists the holidays tab of the store it is given.
    m_gear->UseStore(&store);
    m_gear->TreeList = vtlHolidays;
    m_autoSave.setSingleShot(true);
    // Every change restarts the single-shot timer, so AutoSave runs once, kAutoSaveMs after the
    // last edit in a burst.
    m_autoSave.setInterval(kAutoSaveMs);
    connect(&m_autoSave, &QTimer::timeout, this, [this] { m_gear->AutoSave(); });
    m_gear->OnModified = [this] { m_autoSave.start(); };
    // The question counts as confirmed only when the first button, Delete, is chosen.
    m_gear->Confirm = [](const std::string& question) {
        return Messages().Show(TXMessageKind::Question, question,
                               {Say(txt::Delete, "&Delete").toStdString(),
                                Say(txt::Cancel, "Cancel").toStdString()}) == 0;
    };
    m_gear->Report = [](const std::string& message) {
        Messages().Show(TXMessageKind::Warning, message, {Say(txt::Ok, "OK").toStdString()});
    };
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(Say(txt::New, "&New"), this);
    add->setObjectName("New");
    add->setAccessibleName(Plain(add->text()));
    auto* remove = new QPushButton(Say(txt::Delete, "&Delete"), this);
    remove->setObjectName("Delete");
    remove->setAccessibleName(Plain(remove->text()));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    left->addLayout(buttons);
    // false lists the holidays oldest first.
    m_tree = new TXVTreeWidget(false, this);
    m_tree->setObjectName("Holidays");
    m_tree->setAccessibleName(Plain(Say(txt::TabHolidays, "Holidays")));
    m_tree->Bind(m_gear.get());
    left->addWidget(m_tree, 1);
    layout->addLayout(left, 2);
    m_frame = new TXVHolidayFrame(this);
    // The frame also gets the list, so typing a summary or choosing a picture updates the
    // holiday's row at once.
    m_frame->Bind(m_gear.get(), m_tree);
    auto* right = new QVBoxLayout;
    right->addWidget(m_frame);
    right->addStretch(1);
    layout->addLayout(right, 3);
    connect(add, &QPushButton::clicked, this, [this] { m_gear->NewHoliday(Today()); });
    connect(remove, &QPushButton::clicked, this, [this] { m_gear->DeleteSelected(); });
    // The list is filled from the gear, then nothing is selected, which leaves the frame empty and
    // disabled.
    m_gear->FillTree();
    m_gear->Select(nullptr);
    setTabOrder(add, remove);
    setTabOrder(remove, m_tree);
}

TXVHolidaysPage::~TXVHolidaysPage() {
    // This runs before the child widgets are deleted. The gear is closed and loses its pointers to
    // the frame, the list and the store, so nothing left in it refers to them afterwards.
    m_gear->Close();
    m_gear->RemoveFrame(m_frame);
    m_gear->Tree = nullptr;
    m_gear->UseStore(nullptr);
}

bool TXVHolidaysPage::Close() {
    // A failed commit leaves the gear open and returns false, so the caller keeps the window.
    if (!m_gear->Commit()) return false;
    m_gear->Close();
    return true;
}

// ---- the windows ----

TXVCalendarDialog::TXVCalendarDialog(TXVCalendarStore& store, QWidget* parent)
    : QDialog(parent), m_gear(MakeComponent<TXVTreeGear>()) {
    setWindowIcon(TrayIconFrame(0));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // The dialog's own gear works on the store it is given; subclasses add their views and bind
    // them to it.
    m_gear->UseStore(&store);
    m_autoSave.setSingleShot(true);
    m_autoSave.setInterval(kAutoSaveMs);
    connect(&m_autoSave, &QTimer::timeout, this, [this] { m_gear->AutoSave(); });
    // Each change restarts the single-shot timer, as on the holidays page.
    m_gear->OnModified = [this] { m_autoSave.start(); };
    m_gear->Report = [this](const std::string& message) {
        Messages().Show(TXMessageKind::Warning, message, {Say(txt::Ok, "OK").toStdString()});
    };
    m_gear->Confirm = [](const std::string& question) {
        return Messages().Show(TXMessageKind::Question, question,
                               {Say(txt::Delete, "&Delete").toStdString(),
                                Say(txt::Cancel, "Cancel").toStdString()}) == 0;
    };
}

TXVCalendarDialog::~TXVCalendarDialog() {
    // Going with the program: what can be saved is; the objects are let go either way.
    if (!m_finished) {
        m_finished = true;
        m_gear->Close();
        if (OnClosed) OnClosed();
    }
    m_gear->UseStore(nullptr);
}

QWidget* TXVCalendarDialog::CloseButtons() {
    auto* box = new QDialogButtonBox(this);
    // The button has the reject role, and it closes through close(), so it goes through closeEvent
    // and Finish like the window's own close button.
    QPushButton* close = box->addButton(Say(txt::Close, "&Close"), QDialogButtonBox::RejectRole);
    close->setObjectName("Close");
    close->setAccessibleName(Plain(close->text()));
    // Without auto-default, Return does not press Close while it has focus.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    return box;
}

bool TXVCalendarDialog::Finish() {
    // Finish runs once; later calls return true without committing again.
    if (m_finished) return true;
    // A save that failed keeps the window open with its text (the gear said why).
    if (!m_gear->Commit()) return false;
    m_finished = true;
    // Stopping the timer keeps a pending AutoSave from running after the gear is closed.
    m_autoSave.stop();
    m_gear->Close();
    if (OnClosed) OnClosed();
    return true;
}

// Escape and reject also arrive here, so they too go through Finish and are refused when the save
// fails.
void TXVCalendarDialog::done(int result) {
    if (!Finish()) return;
    QDialog::done(result);
}

// The window's close button takes this path; ignoring the event keeps the window open.
void TXVCalendarDialog::closeEvent(QCloseEvent* event) {
    if (!Finish()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

namespace {

void SizeToScreen(QWidget* window, int width, int height) {
    // Sizes in the program's units (they scale with the screen's factor), within the screen's room.
    const QSize room = window->screen() ? window->screen()->availableSize() : QSize(1024, 768);
    // Each side is capped at nine tenths of the screen's free area. For example, 860 wide on an
    // area 900 wide becomes 810. Without a screen, 1024 × 768 stands in for the area.
    window->resize(std::min(width, room.width() * 9 / 10), std::min(height, room.height() * 9 / 10));
}

}  // namespace

TXVQuickNoteDialog::TXVQuickNoteDialog(TXVCalendarStore& store, QWidget* parent)
    : TXVCalendarDialog(store, parent) {
    setObjectName("QuickNote");
    setWindowTitle(Plain(Say(txt::QuickNoteWindow, "Quick Note")));
    auto* layout = new QVBoxLayout(this);
    m_frame = new TXRichEditorFrame(this);
    m_frame->Bind(m_gear.get());
    layout->addWidget(m_frame, 1);
    layout->addWidget(CloseButtons());
    SizeToScreen(this, 560, 420);
    // The default quick note is selected only when the store has quick notes.
    if (m_gear->Calendars->QuickNotes) m_gear->Select(m_gear->Calendars->QuickNotes->DefaultQuickNote());
    m_frame->setFocus();
}

TXVSimpleJournalDialog::TXVSimpleJournalDialog(TXVCalendarStore& store, QWidget* parent)
    : TXVCalendarDialog(store, parent) {
    setObjectName("Journal");
    setWindowTitle(Plain(Say(txt::JournalWindow, "Journal")));
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    auto* left = new QWidget(splitter);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    // The pages are listed newest first.
    m_tree = new TXVTreeWidget(true, left);
    m_tree->setObjectName("Pages");
    auto* pages = new QLabel(Say(txt::Pages, "&Pages"), left);
    pages->setBuddy(m_tree);
    m_tree->setAccessibleName(Plain(pages->text()));
    m_tree->Bind(m_gear.get());
    m_gear->TreeList = vtlJournals;
    m_calendar = new QCalendarWidget(left);
    m_calendar->setObjectName("Calendar");
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setGridVisible(false);
    auto* day = new QLabel(Say(txt::CalendarDay, "&Day"), left);
    day->setBuddy(m_calendar);
    m_calendar->setAccessibleName(Plain(day->text()));
    column->addWidget(pages);
    column->addWidget(m_tree, 1);
    column->addWidget(day);
    column->addWidget(m_calendar);
    m_frame = new TXRichEditorFrame(splitter);
    m_frame->Bind(m_gear.get());
    splitter->addWidget(left);
    splitter->addWidget(m_frame);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    layout->addWidget(CloseButtons());
    // The gear gets this dialog as its month view; ShowDate below moves the calendar without
    // firing its selection handler.
    m_gear->MonthView = this;
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] {
        const TXDateTime date = FromQDate(m_calendar->selectedDate());
        // Days are compared after rounding down, so picking the day already shown does not call
        // GoToDate again.
        if (std::floor(date) != std::floor(m_gear->CurrentDate())) m_gear->GoToDate(date);
    });
    setTabOrder(m_tree, m_calendar);
    setTabOrder(m_calendar, m_frame);
    SizeToScreen(this, 860, 560);
    // The left column gets the calendar's width plus 8 pixels, and the editor gets the rest.
    splitter->setSizes({m_calendar->sizeHint().width() + 8, 560});
}

void TXVSimpleJournalDialog::SetDate(TXDateTime date) {
    // The day is kept rounded down. Its journal is found or made right away, but the gear moves to
    // it only once the window is shown; before that, showEvent does it.
    m_date = std::floor(date);
    if (m_gear->Calendars && m_gear->Calendars->Journals)
        m_gear->Calendars->Journals->FindOrCreateJournal(m_date);
    if (m_shown) m_gear->GoToDate(m_date);
}

void TXVSimpleJournalDialog::ShowDate(TXDateTime date) {
    // The blocker keeps this selection from reaching the selection handler and calling GoToDate a
    // second time.
    const QSignalBlocker block(m_calendar);
    m_calendar->setSelectedDate(ToQDate(date));
}

void TXVSimpleJournalDialog::showEvent(QShowEvent* event) {
    TXVCalendarDialog::showEvent(event);
    // The fill and the move to a date happen only on the first show.
    if (m_shown) return;
    m_shown = true;
    m_gear->FillTree();
    m_gear->Select(nullptr);
    m_gear->GoToDate(Today());
    // The dialog ends on the date given to SetDate when there is one, and on today otherwise.
    if (m_date > 0) m_gear->GoToDate(m_date);
    m_frame->Editor()->setFocus();
}

TXVHolidaysDialog::TXVHolidaysDialog(TXVCalendarStore& store, QWidget* parent)
    : TXVCalendarDialog(store, parent) {
    setObjectName("Holidays");
    setWindowTitle(Plain(Say(txt::HolidaysWindow, "Holidays")));
    auto* layout = new QVBoxLayout(this);
    // The page creates its own gear on the same store, separate from the dialog's.
    m_page = new TXVHolidaysPage(store, this);
    layout->addWidget(m_page, 1);
    layout->addWidget(CloseButtons());
    SizeToScreen(this, 720, 520);
}

bool TXVHolidaysDialog::Finish() {
    if (m_finished) return true;
    // The page's gear commits first; a failure keeps the dialog open before the dialog's own gear
    // is committed.
    if (m_page && !m_page->Close()) return false;
    return TXVCalendarDialog::Finish();
}

}  // namespace vx
