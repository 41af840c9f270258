// The layout and style page of the design dialog.
#include "vexa/ui/XFotoLayoutPage.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "vexa/design/XDesign.h"
#include "vexa/desk/XDesignValues.h"
#include "vexa/lang/XTexts.h"
#include "vexa/media/XBitmap.h"
#include "vexa/media/XColorRef.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/storage/XStreamObjects.h"
#include "vexa/ui/XQtColors.h"
#include "vexa/ui/XTemplateThumbnail.h"

namespace vx {

using namespace design_values;

namespace {

// The role that holds a layout's name in the layout view.
constexpr int kLayoutNameRole = Qt::UserRole;

// A script by the name of its character set in the language file where there is one, else by Qt's name.
QString ScriptName(QFontDatabase::WritingSystem ws) {
    // Each writing system that has a character-set name in the language texts is paired with that
    // text's identifier; Latin is shown under the western character-set name.
    static const std::pair<QFontDatabase::WritingSystem, uint32_t> named[] = {
        {QFontDatabase::Latin, txt::CharsetWestern}, {QFontDatabase::Cyrillic, txt::CharsetCyrillic},
        {QFontDatabase::Greek, txt::CharsetGreek},   {QFontDatabase::Hebrew, txt::CharsetHebrew},
        {QFontDatabase::Arabic, txt::CharsetArabic}, {QFontDatabase::Vietnamese, txt::CharsetVietnamese},
        {QFontDatabase::Thai, txt::CharsetThai}};
    // The first pair whose writing system matches decides the label; anything not in the table
    // falls through to Qt's own name.
    for (const auto& [w, text] : named)
        if (w == ws) return UiText(text);
    return QFontDatabase::writingSystemName(ws);
}

// Builds one horizontal slider for the style column, running from the given minimum up to
// kTrackMax, with page steps and ticks every 5 positions and the hint text as its tooltip. The
// caller owns the slider once it is put in a layout.
QSlider* Track(int minimum, uint32_t hint) {
    auto* t = new QSlider(Qt::Horizontal);
    t->setRange(minimum, kTrackMax);
    t->setPageStep(5);
    t->setTickPosition(QSlider::TicksBelow);
    t->setTickInterval(5);
    t->setMinimumWidth(140);
    t->setToolTip(UiText(hint));
    return t;
}

// The calendar colours dialog: the photo's own colours, or eleven colours of the user's.
bool EditCalendarColors(QWidget* parent, bool& useDefault, TXCalendarColors& colors) {
    // The dialog lives on the stack, so every widget added to its layout is destroyed when the
    // function returns.
    QDialog dialog(parent);
    dialog.setWindowTitle(Spoken(UiText(txt::CalendarColors)));
    auto* usePhoto = new QCheckBox(UiText(txt::UseDefaultColors));
    usePhoto->setAccessibleName(Spoken(usePhoto->text()));
    usePhoto->setChecked(useDefault);
    // All edits go to this copy; the caller's colours are touched only after OK, so Cancel leaves
    // both outputs exactly as they came in.
    TXCalendarColors edited;
    edited.Assign(&colors);
    struct Entry {
        uint32_t text;
        // A pointer to member lets one loop build a button for each colour field and read or write
        // that field through edited.*field.
        TXColor TXCalendarColors::*field;
    };
    static const Entry entries[] = {{txt::ColorBackground, &TXCalendarColors::BgColor},
                                    {txt::ColorDays, &TXCalendarColors::DayColor},
                                    {txt::ColorSaturdays, &TXCalendarColors::SaturdayColor},
                                    {txt::ColorSundays, &TXCalendarColors::SundayColor},
                                    {txt::ColorHolidays, &TXCalendarColors::HolidayColor},
                                    {txt::ColorToday, &TXCalendarColors::TodayColor},
                                    {txt::ColorDayShadow, &TXCalendarColors::DayShadowColor},
                                    {txt::ColorGrid, &TXCalendarColors::GridColor},
                                    {txt::ColorSaturdayBackground, &TXCalendarColors::SaturdayBgColor},
                                    {txt::ColorSundayBackground, &TXCalendarColors::SundayBgColor},
                                    {txt::ColorHolidayBackground, &TXCalendarColors::HolidayBgColor}};
    auto* grid = new QGridLayout;
    std::vector<QPushButton*> buttons;
    for (size_t i = 0; i < std::size(entries); ++i) {
        const Entry& e = entries[i];
        auto* button = new QPushButton(UiText(e.text));
        button->setAccessibleName(button->text());
        // The swatch is redrawn from the edited copy, which the lambda holds by reference; this is
        // valid because the dialog runs modally inside this function. An invalid colour is painted
        // transparent.
        auto paint = [button, &edited, e] {
            QPixmap swatch(16, 16);
            const QColor c = ToQColor(edited.*e.field);
            swatch.fill(c.isValid() ? c : Qt::transparent);
            button->setIcon(QIcon(swatch));
        };
        paint();
        // Closing the colour picker with Cancel yields an invalid colour, which leaves the field
        // and its swatch unchanged.
        QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &edited, e, paint, button] {
            const QColor c = QColorDialog::getColor(ToQColor(edited.*e.field), &dialog, button->text());
            if (!c.isValid()) return;
            edited.*e.field = FromQColor(c);
            paint();
        });
        // Buttons fill two columns row by row: entry 0 goes to (0,0), 1 to (0,1), 2 to (1,0). The
        // eleven entries take six rows, and the last row holds one button.
        grid->addWidget(button, static_cast<int>(i) / 2, static_cast<int>(i) % 2);
        buttons.push_back(button);
    }
    // With the photo's colours in use, the colour buttons are disabled. Values already edited are
    // still kept and returned on OK, because colors takes the edited copy whatever the checkbox
    // says.
    auto enable = [&buttons](bool usePhotoColors) {
        for (QPushButton* b : buttons) b->setEnabled(!usePhotoColors);
    };
    QObject::connect(usePhoto, &QCheckBox::toggled, &dialog, enable);
    // Called once by hand so the buttons start in the state that matches the initial checkbox
    // value; toggled only fires on later changes.
    enable(usePhoto->isChecked());
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(usePhoto);
    layout->addLayout(grid);
    layout->addWidget(box);
    // Both the flag and the colours are written back only when the dialog is accepted.
    if (dialog.exec() != QDialog::Accepted) return false;
    useDefault = usePhoto->isChecked();
    colors.Assign(&edited);
    return true;
}

}  // namespace

// Builds the page in three steps: the layout list, the style controls, then the handlers. Those
// handlers write straight into the design settings of the monitor given to Load.
TXFotoLEDesignFre::TXFotoLEDesignFre(const TXDesignDialogInput& input, QWidget* parent)
    : TXDesignPage(input, parent) {
    setObjectName("FotoLEDesignFre");
    auto* layoutLabel = new QLabel(UiText(txt::CalendarLayout));
    LayoutView = new QListWidget;
    LayoutView->setObjectName("LayoutView");
    LayoutView->setViewMode(QListView::IconMode);
    LayoutView->setFlow(QListView::LeftToRight);
    LayoutView->setWrapping(true);
    LayoutView->setResizeMode(QListView::Adjust);
    LayoutView->setMovement(QListView::Static);
    LayoutView->setSelectionMode(QAbstractItemView::SingleSelection);
    LayoutView->setIconSize(QSize(124, 93));
    LayoutView->setWordWrap(true);
    LayoutView->setTextElideMode(Qt::ElideNone);
    LayoutView->setToolTip(UiText(txt::LayoutHint));
    layoutLabel->setBuddy(LayoutView);
    // Each layout by what it shows; its name (what the settings store) in its tooltip and description. A
    // cell is as wide as the longest first line of a caption (its month and place), the rest wraps.
    int cell = 134;
    // Without layouts the list stays empty and each cell keeps its 134-pixel base width.
    if (m_in.Layouts) {
        // Captions are read by the same index as the template items, so the code relies on there
        // being one caption for each item.
        const std::vector<std::string> captions = LayoutCaptions(*m_in.Layouts);
        for (int i = 0; i < m_in.Layouts->Items.Count(); ++i) {
            const auto* item = static_cast<const TXTemplateItem*>(m_in.Layouts->Items.Item(i));
            const QString caption = QString::fromStdString(captions[static_cast<size_t>(i)]);
            const QString name = QString::fromStdString(item->GetName());
            auto* entry = new QListWidgetItem(QPixmap::fromImage(TemplateThumbnail(*item)), caption);
            // The stored name, not the caption, is what Load compares against LayoutID and what
            // the row handler writes back.
            entry->setData(kLayoutNameRole, name);
            entry->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
            entry->setToolTip(caption + "\n(" + name + ")");
            entry->setData(Qt::AccessibleTextRole,
                           QString(caption).replace('\n', QStringLiteral(" \u00B7 ")));
            entry->setData(Qt::AccessibleDescriptionRole, name);
            LayoutView->addItem(entry);
            // Only the first caption line sets the width, plus 16 pixels. For example, a 200-pixel
            // first line makes the cell 216 pixels wide; the remaining lines wrap within that
            // width.
            cell = std::max(cell, fontMetrics().horizontalAdvance(caption.section('\n', 0, 0)) + 16);
        }
    }
    // The width is capped at two icon widths, 248 pixels, so a first line measuring 300 pixels
    // still gives a 248-pixel cell.
    cell = std::min(cell, 124 * 2);
    // Two layouts to a row at the least (the window then still fits a 1920 × 1080 screen at 200 %), each
    // with three lines of caption.
    LayoutView->setGridSize(QSize(cell, 93 + 3 * fontMetrics().lineSpacing() + 12));
    // The minimum width fits two cells side by side plus a vertical scroll bar and 8 pixels, so
    // the list never drops to a single column.
    LayoutView->setMinimumWidth(2 * cell + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);

    auto* fontLabel = new QLabel(UiText(txt::CalendarBaseFont));
    CalFontBox = new QFontComboBox;
    CalFontBox->setObjectName("CalFontBox");
    fontLabel->setBuddy(CalFontBox);
    auto* scriptLabel = new QLabel(UiText(txt::CalendarScript));
    CalFontCharsetBox = new QComboBox;
    CalFontCharsetBox->setObjectName("CalFontCharsetBox");
    CalFontCharsetBox->setToolTip(UiText(txt::CalendarScriptHint));
    scriptLabel->setBuddy(CalFontCharsetBox);
    CalBoldBtn = new QCheckBox(UiText(txt::Bold));
    CalBoldBtn->setObjectName("CalBoldBtn");
    CalItalicBtn = new QCheckBox(UiText(txt::Italic));
    CalItalicBtn->setObjectName("CalItalicBtn");
    auto* leadingLabel = new QLabel(UiText(txt::SetLeading));
    DaySpaceBox = new QComboBox;
    DaySpaceBox->setObjectName("DaySpaceBox");
    // The order of these entries matters: the handler stores the chosen index directly as
    // DaySpace, and Load maps the stored value back through LeadingLine.
    for (uint32_t t : {txt::LeadingVeryTight, txt::LeadingTight, txt::LeadingNormal, txt::LeadingLoose,
                       txt::LeadingVeryLoose})
        DaySpaceBox->addItem(UiText(t));
    leadingLabel->setBuddy(DaySpaceBox);
    auto* contrastLabel = new QLabel(UiText(txt::MonthNameVisibility));
    MonthContrastTrack = Track(0, txt::ContrastHint);
    MonthContrastTrack->setObjectName("MonthContrastTrack");
    contrastLabel->setBuddy(MonthContrastTrack);
    auto* transparencyLabel = new QLabel(UiText(txt::BackgroundTransparency));
    TransparencyTrack = Track(0, txt::TransparencyHint);
    TransparencyTrack->setObjectName("TransparencyTrack");
    transparencyLabel->setBuddy(TransparencyTrack);
    auto* notesLabel = new QLabel(UiText(txt::NotesTransparency));
    NotesTransparencyTrack = Track(0, txt::NotesTransparencyHint);
    NotesTransparencyTrack->setObjectName("NotesTransparencyTrack");
    notesLabel->setBuddy(NotesTransparencyTrack);
    ColorsBtn = new QPushButton(UiText(txt::EditCalendarColors));
    ColorsBtn->setObjectName("ColorsBtn");

    // Each control is read aloud under its label's text, or under its own text for the checkboxes
    // and the button.
    for (const auto& [w, caption] :
         std::initializer_list<std::pair<QWidget*, QString>>{{LayoutView, layoutLabel->text()},
                                                             {CalFontBox, fontLabel->text()},
                                                             {CalFontCharsetBox, scriptLabel->text()},
                                                             {CalBoldBtn, CalBoldBtn->text()},
                                                             {CalItalicBtn, CalItalicBtn->text()},
                                                             {DaySpaceBox, leadingLabel->text()},
                                                             {MonthContrastTrack, contrastLabel->text()},
                                                             {TransparencyTrack, transparencyLabel->text()},
                                                             {NotesTransparencyTrack, notesLabel->text()},
                                                             {ColorsBtn, ColorsBtn->text()}})
        w->setAccessibleName(Spoken(caption));

    auto* styles = new QHBoxLayout;
    styles->addWidget(CalBoldBtn);
    styles->addWidget(CalItalicBtn);
    styles->addStretch(1);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(fontLabel, CalFontBox);
    form->addRow(scriptLabel, CalFontCharsetBox);
    form->addRow(QString(), styles);
    form->addRow(leadingLabel, DaySpaceBox);
    form->addRow(contrastLabel, MonthContrastTrack);
    form->addRow(transparencyLabel, TransparencyTrack);
    form->addRow(notesLabel, NotesTransparencyTrack);
    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addWidget(ColorsBtn, 0, Qt::AlignLeft);
    right->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addWidget(layoutLabel);
    left->addWidget(LayoutView, 1);
    // The styles keep the width they need; the layouts take the rest.
    auto* styleBox = new QWidget;
    styleBox->setLayout(right);
    right->setContentsMargins(0, 0, 0, 0);
    // The Maximum policy keeps the style column at its size hint, so any extra window width goes
    // to the layout list, which has stretch 1.
    styleBox->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* all = new QHBoxLayout(this);
    all->addLayout(left, 1);
    all->addSpacing(12);
    all->addWidget(styleBox, 0);
    // The tab order follows the visual order: the list first, then the style column from top to
    // bottom.
    setTabOrder(LayoutView, CalFontBox);
    setTabOrder(CalFontBox, CalFontCharsetBox);
    setTabOrder(CalFontCharsetBox, CalBoldBtn);
    setTabOrder(CalBoldBtn, CalItalicBtn);
    setTabOrder(CalItalicBtn, DaySpaceBox);
    setTabOrder(DaySpaceBox, MonthContrastTrack);
    setTabOrder(MonthContrastTrack, TransparencyTrack);
    setTabOrder(TransparencyTrack, NotesTransparencyTrack);
    setTabOrder(NotesTransparencyTrack, ColorsBtn);

    // The design is looked up again on every call, so after Load switches m_monitor the handlers
    // write to the new monitor. Each caller checks m_in.Settings first, because the lookup
    // dereferences it without a check.
    auto design = [this]() -> TXFotoDesignIniObject& {
        return *m_in.Settings->Desktop->Monitor(m_monitor)->Design;
    };
    connect(LayoutView, &QListWidget::currentRowChanged, this, [this, design](int row) {
        // A row below zero means there is no current item, for example while the list is being
        // cleared, so nothing is written.
        if (m_loading || !m_in.Settings || row < 0) return;
        design().LayoutID = LayoutView->item(row)->data(kLayoutNameRole).toString().toStdString();
        Raise("layout");
    });
    connect(CalFontBox, &QFontComboBox::currentFontChanged, this, [this, design](const QFont& font) {
        if (m_loading || !m_in.Settings) return;
        // The script list is rebuilt for the new font before the settings change. ListScripts
        // suppresses the handlers itself and writes nothing to the settings.
        ListScripts();
        // Both calendar fonts take the name (with the default character set).
        design().WorkingMonthFontStyle().Font->Name = font.family().toStdString();
        design().WorkingMonthStyle().Font->Name = font.family().toStdString();
        Raise("style");
    });
    auto style = [this, design](TXFontStyle flag, bool on) {
        if (m_loading || !m_in.Settings) return;
        uint8_t& s = design().WorkingMonthFontStyle().Font->Style;
        // Only the bit at position flag changes, and every other style bit stays as it was.
        // Turning a flag on ORs in 1 shifted by flag; turning it off masks that bit out.
        s = on ? static_cast<uint8_t>(s | (1u << flag)) : static_cast<uint8_t>(s & ~(1u << flag));
        Raise("style");
    };
    connect(CalBoldBtn, &QCheckBox::toggled, this, [style](bool on) { style(fsBold, on); });
    connect(CalItalicBtn, &QCheckBox::toggled, this, [style](bool on) { style(fsItalic, on); });
    // The combo index is stored directly as the leading value.
    connect(DaySpaceBox, &QComboBox::currentIndexChanged, this, [this, design](int line) {
        if (m_loading || !m_in.Settings || line < 0) return;
        design().WorkingMonthStyle().DaySpace = line;
        Raise("style");
    });
    connect(MonthContrastTrack, &QSlider::valueChanged, this, [this, design](int position) {
        if (m_loading || !m_in.Settings) return;
        // The slider position is converted by ContrastOfPosition rather than stored as is; Load
        // applies ContrastPosition to convert the stored value back.
        design().WorkingMonthContrast().BlendContrast = ContrastOfPosition(position);
        Raise("style");
    });
    connect(TransparencyTrack, &QSlider::valueChanged, this, [this, design](int position) {
        if (m_loading || !m_in.Settings) return;
        design().WorkingMonthAlpha().BgAlpha = AlphaOfTransparency(position);
        Raise("style");
    });
    connect(NotesTransparencyTrack, &QSlider::valueChanged, this, [this, design](int position) {
        if (m_loading || !m_in.Settings) return;
        design().WorkingNotesAlpha().NotesAlpha = AlphaOfTransparency(position);
        Raise("style");
    });
    connect(ColorsBtn, &QPushButton::clicked, this, [this] { EditColors(); });
    // The script narrows the fonts offered to those that write it; the stored font stays as it is.
    connect(CalFontCharsetBox, &QComboBox::activated, this, [this](int line) {
        if (m_loading || line < 0) return;
        // While the font list is filtered, a changed current font must not be written to the
        // settings. m_loading is raised so the font handler ignores that change, and the previous
        // value is restored afterwards.
        const bool loading = std::exchange(m_loading, true);
        CalFontBox->setWritingSystem(
            static_cast<QFontDatabase::WritingSystem>(CalFontCharsetBox->itemData(line).toInt()));
        m_loading = loading;
    });
}

// The scripts the chosen font writes, behind "(Default)" (every font); the script chosen before stays when
// the font writes it too, else the box returns to "(Default)" and every font is offered again.
void TXFotoLEDesignFre::ListScripts() {
    // The previous m_loading value is saved and restored rather than cleared, so a call from Load,
    // which already holds the flag, does not end Load's suppression early.
    const bool loading = std::exchange(m_loading, true);
    // Index 0 is always "(Default)"; only a later index is a real script. The choice is read
    // before clear() discards it.
    const int chosen =
        CalFontCharsetBox->currentIndex() > 0 ? CalFontCharsetBox->currentData().toInt() : QFontDatabase::Any;
    CalFontCharsetBox->clear();
    CalFontCharsetBox->addItem(UiText(txt::DefaultCharset), static_cast<int>(QFontDatabase::Any));
    for (QFontDatabase::WritingSystem ws : QFontDatabase::writingSystems(CalFontBox->currentFont().family()))
        if (ws != QFontDatabase::Any && ws != QFontDatabase::Symbol && ws != QFontDatabase::Other)
            CalFontCharsetBox->addItem(ScriptName(ws), static_cast<int>(ws));
    // findData returns -1 when the new font lacks the script and 0 when the choice was
    // "(Default)"; in both cases the box falls back to index 0.
    const int line = CalFontCharsetBox->findData(chosen);
    CalFontCharsetBox->setCurrentIndex(line > 0 ? line : 0);
    // When the script is dropped but the font list is still filtered, the filter is lifted. The
    // current font is saved first and set again so the choice survives the list being refilled.
    if (line <= 0 && CalFontBox->writingSystem() != QFontDatabase::Any) {
        const QFont font = CalFontBox->currentFont();
        CalFontBox->setWritingSystem(QFontDatabase::Any);
        CalFontBox->setCurrentFont(font);
    }
    m_loading = loading;
}

void TXFotoLEDesignFre::Load(int monitor) {
    // m_monitor is set before the settings check so that later handlers and EditColors use the
    // same monitor.
    m_monitor = monitor;
    if (!m_in.Settings) return;
    // With m_loading set, every value pushed into the controls below fires handlers that return
    // early, so loading writes nothing back.
    m_loading = true;
    const TXFotoDesignIniObject& d = *m_in.Settings->Desktop->Monitor(monitor)->Design;
    int row = 0;
    // If no item matches LayoutID the first row is selected. If several match, the last one wins.
    for (int i = 0; i < LayoutView->count(); ++i)
        if (LayoutView->item(i)->data(kLayoutNameRole).toString().toStdString() == d.LayoutID) row = i;
    if (LayoutView->count() > 0) {
        LayoutView->setCurrentRow(row);
        LayoutView->scrollToItem(LayoutView->item(row));
    }
    const TXFontObject& font = *d.WorkingMonthFontStyle().Font;
    // The font is set before the scripts are listed, so the list reflects the stored font.
    CalFontBox->setCurrentFont(QFont(QString::fromStdString(font.Name)));
    ListScripts();
    CalBoldBtn->setChecked(font.Style & (1u << fsBold));
    CalItalicBtn->setChecked(font.Style & (1u << fsItalic));
    DaySpaceBox->setCurrentIndex(LeadingLine(d.WorkingMonthStyle().DaySpace));
    MonthContrastTrack->setValue(ContrastPosition(d.WorkingMonthContrast().BlendContrast));
    TransparencyTrack->setValue(TransparencyPosition(d.WorkingMonthAlpha().BgAlpha));
    NotesTransparencyTrack->setValue(TransparencyPosition(d.WorkingNotesAlpha().NotesAlpha));
    m_loading = false;
}

// The stored and the working colours both take what the dialog gives; a cancelled dialog changes nothing.
void TXFotoLEDesignFre::EditColors() {
    // Works on a copy of the stored colours; settings change only when the editor confirms.
    if (!m_in.Settings) return;
    TXFotoDesignIniObject& d = *m_in.Settings->Desktop->Monitor(m_monitor)->Design;
    bool useDefault = d.UseDefaultColors;
    TXCalendarColors colors;
    colors.Assign(d.MonthColors->CalendarColors.get());
    // An editor supplied with the dialog input takes precedence; otherwise the local dialog is
    // shown.
    const bool confirmed = m_in.EditColors ? m_in.EditColors(this, useDefault, colors)
                                           : EditCalendarColors(this, useDefault, colors);
    if (!confirmed) return;
    d.UseDefaultColors = useDefault;
    // The stored colours and the working month colours get the same values, so what is saved and
    // what is shown agree.
    d.MonthColors->CalendarColors->Assign(&colors);
    d.WorkingMonthColors().CalendarColors->Assign(&colors);
    // Colour changes raise "image_style" instead of the "style" key raised by the other style
    // controls.
    Raise("image_style");
}

}  // namespace vx
