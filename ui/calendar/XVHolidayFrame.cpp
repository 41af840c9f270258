/*
 * Holds the holiday editor form and the page that hosts it beside a tree of holidays.
 * TXVHolidayFrame shows the gear's current event in widgets: LoadFrame fills them with m_loading
 * set so their change signals report nothing, and SaveFrame writes them back through the
 * recurrence helpers. Each user edit goes through Changed, which calls the gear's DataChanged once
 * Bind has given the frame a gear. TXVHolidaysPage owns the gear on the store and restarts a
 * single-shot timer on every modification so AutoSave runs after a pause. It places the tree and
 * the frame, and its destructor unhooks the frame, the tree and the store from the gear.
 */
#include "vexa/ui/XVHolidayFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "vexa/calendar/XVRecurrence.h"
#include "vexa/lang/XTexts.h"
#include "vexa/ui/XMessages.h"
#include "vexa/ui/XQtColors.h"
#include "vexa/ui/XUiText.h"

#include "XCalendarUi.h"

namespace vx {

using namespace calendar_ui;

// Builds the form top to bottom; the frame stays disabled and shows the one-time layout until
// LoadFrame gives it an event.
TXVHolidayFrame::TXVHolidayFrame(QWidget* parent) : QWidget(parent) {
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    // Makes a label whose buddy is the field, so its '&' mnemonic focuses that field, and gives
    // the field the spoken caption as its accessible name.
    auto label = [&](const QString& caption, QWidget* buddy) {
        auto* l = new QLabel(caption, this);
        l->setBuddy(buddy);
        buddy->setAccessibleName(Spoken(caption));
        return l;
    };

    m_summary = new QPlainTextEdit(this);
    m_summary->setObjectName("Summary");
    // Tab moves to the next field instead of typing a tab character into the summary.
    m_summary->setTabChangesFocus(true);
    // Three lines of text plus 12 pixels of padding.
    m_summary->setFixedHeight(m_summary->fontMetrics().lineSpacing() * 3 + 12);
    form->addRow(label(UiText(txt::Summary, "&Summary"), m_summary), m_summary);

    m_picture = new QPushButton(this);
    m_picture->setObjectName("Picture");
    m_picture->setIconSize(QSize(32, 32));
    m_picture->setToolTip(Spoken(UiText(txt::ChoosePicture, "Choose a picture")));
    auto* pictureLabel = label(UiText(txt::PictureLabel, "&Picture"), m_picture);
    // Starts the button on the "No picture" text before it is placed in the form.
    ShowPicture(QImage());
    form->addRow(pictureLabel, m_picture);

    m_category = new QComboBox(this);
    m_category->setObjectName("Category");
    // Editable so a category outside the list can be typed; LoadFrame fills the list from the
    // calendar's holiday categories.
    m_category->setEditable(true);
    form->addRow(label(UiText(txt::Category, "Category"), m_category), m_category);

    auto* colors = new QHBoxLayout;
    m_colorType = new QComboBox(this);
    m_colorType->setObjectName("ColorType");
    // The item order must follow TXVDayColorType, because the combo index is used as the type
    // directly: LoadFrame sets it from the event's type and SetCellColors selects vdcCustom by
    // index.
    m_colorType->addItem(UiText(txt::ColorTypeDay, "Day"));
    m_colorType->addItem(UiText(txt::ColorTypeHoliday, "Holiday"));
    m_colorType->addItem(UiText(txt::ColorTypeCustom, "Custom"));
    m_cell = new QPushButton(this);
    m_cell->setObjectName("DayColors");
    m_cell->setToolTip(Spoken(UiText(txt::DayCellColors, "Day colors")));
    m_cell->setAccessibleName(m_cell->toolTip());
    m_cell->setMinimumWidth(72);
    colors->addWidget(m_colorType, 1);
    colors->addWidget(m_cell);
    form->addRow(label(UiText(txt::ColorType, "Color &type"), m_colorType), colors);

    m_start = new QDateEdit(this);
    m_start->setObjectName("Start");
    m_start->setCalendarPopup(true);
    m_start->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    form->addRow(label(UiText(txt::RepeatStart, "Start"), m_start), m_start);

    // Indexes 0 to 3 must stay one time, weekly, monthly, yearly: LoadFrame maps frequencies onto
    // them and RepeatChosen uses the same index as the page of m_repeatPages.
    m_repeat = new QComboBox(this);
    m_repeat->setObjectName("Repeat");
    m_repeat->addItem(UiText(txt::RepeatOneTime, "One time"));
    m_repeat->addItem(UiText(txt::RepeatWeekly, "Weekly"));
    m_repeat->addItem(UiText(txt::RepeatMonthly, "Monthly"));
    m_repeat->addItem(UiText(txt::RepeatYearly, "Yearly"));
    form->addRow(label(UiText(txt::RepeatPage, "Repeat"), m_repeat), m_repeat);

    // Monday first; in LoadFrame, box d reads week day d + 1, so Monday is day 1 there.
    static const std::pair<uint32_t, const char*> days[7] = {
        {txt::Monday, "Monday"},     {txt::Tuesday, "Tuesday"}, {txt::Wednesday, "Wednesday"},
        {txt::Thursday, "Thursday"}, {txt::Friday, "Friday"},   {txt::Saturday, "Saturday"},
        {txt::Sunday, "Sunday"}};
    // Pages are added in the order of m_repeat's items; the one-time and yearly pages are empty.
    m_repeatPages = new QStackedWidget(this);
    m_repeatPages->addWidget(new QWidget(this));  // one time
    // Puts the "Every [n] unit" row on grid row 0 across four columns; spin is a reference so it
    // sets the member passed in. The range of 1 to 999 is the one LoadFrame clamps to.
    auto every = [&](QWidget* page, QGridLayout* grid, QSpinBox*& spin, uint32_t unit, const char* english) {
        auto* row = new QHBoxLayout;
        auto* everyLabel = new QLabel(UiText(txt::RepeatEvery, "Every"), page);
        spin = new QSpinBox(page);
        spin->setRange(1, 999);
        spin->setAccessibleName(Spoken(UiText(txt::RepeatEvery, "Every")) + QLatin1Char(' ') +
                                Spoken(UiText(unit, english)));
        everyLabel->setBuddy(spin);
        row->addWidget(everyLabel);
        row->addWidget(spin);
        row->addWidget(new QLabel(UiText(unit, english), page));
        row->addStretch(1);
        grid->addLayout(row, 0, 0, 1, 4);
    };
    // Lays seven day boxes in four columns starting at firstRow: d / 4 picks the row and d % 4 the
    // column. For Saturday (d = 5) that is row firstRow + 1, column 1. Monday to Thursday share
    // the first row.
    auto dayBoxes = [&](QWidget* page, QGridLayout* grid, QCheckBox** boxes, int firstRow) {
        for (int d = 0; d < 7; ++d) {
            boxes[d] = new QCheckBox(UiText(days[d].first, days[d].second), page);
            boxes[d]->setAccessibleName(Spoken(boxes[d]->text()));
            grid->addWidget(boxes[d], firstRow + d / 4, d % 4);
            connect(boxes[d], &QCheckBox::toggled, this, [this] { Changed(); });
        }
    };
    {
        auto* page = new QWidget(this);
        auto* grid = new QGridLayout(page);
        grid->setContentsMargins(0, 0, 0, 0);
        every(page, grid, m_weeks, txt::RepeatWeeks, "week(s)");
        // The weekly day boxes take rows 1 and 2, under the interval row.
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
            m_positions[p] = new QCheckBox(UiText(positions[p].first, positions[p].second), page);
            m_positions[p]->setAccessibleName(Spoken(m_positions[p]->text()));
            // First to Fourth fill row 1; Last (p = 4) goes to row 2, column 0.
            grid->addWidget(m_positions[p], 1 + p / 4, p % 4);
            connect(m_positions[p], &QCheckBox::toggled, this, [this] { Changed(); });
        }
        // The month's day boxes start at row 3, below the positions, and the last-day box follows
        // on row 5.
        dayBoxes(page, grid, m_monthDays, 3);
        m_lastDay = new QCheckBox(UiText(txt::RepeatLastDayOfMonth, "Last day of the month"), page);
        m_lastDay->setAccessibleName(Spoken(m_lastDay->text()));
        grid->addWidget(m_lastDay, 5, 0, 1, 4);
        connect(m_lastDay, &QCheckBox::toggled, this, [this] { Changed(); });
        m_repeatPages->addWidget(page);
    }
    m_repeatPages->addWidget(new QWidget(this));  // yearly
    // An empty label puts the repeat pages under the repeat field.
    form->addRow(QString(), m_repeatPages);

    auto* until = new QHBoxLayout;
    m_until = new QCheckBox(UiText(txt::RepeatUntil, "until"), this);
    m_until->setObjectName("Until");
    m_until->setAccessibleName(Spoken(m_until->text()));
    m_untilDate = new QDateEdit(this);
    m_untilDate->setObjectName("UntilDate");
    m_untilDate->setCalendarPopup(true);
    m_untilDate->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    m_untilDate->setAccessibleName(Spoken(m_until->text()));
    until->addWidget(m_until);
    until->addWidget(m_untilDate, 1);
    form->addRow(QString(), until);

    // The m_loading check keeps LoadFrame's setPlainText from writing the text back into the event
    // or marking it modified.
    connect(m_summary, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading || !m_gear || !m_gear->Event()) return;
        // The summary goes into the holiday at once, and the node is renamed while typing.
        m_gear->Event()->Summary = m_summary->toPlainText().toStdString();
        if (m_tree) m_tree->RefreshNode(m_gear->Event());
        Changed();
    });
    connect(m_picture, &QPushButton::clicked, this, [this] { ChoosePicture(); });
    connect(m_category, &QComboBox::currentTextChanged, this, [this] { Changed(); });
    // activated fires only on a user choice, so LoadFrame's setCurrentIndex and SetCellColors do
    // not recompute the colours.
    connect(m_colorType, &QComboBox::activated, this, [this](int index) { ColorTypeChosen(index); });
    connect(m_cell, &QPushButton::clicked, this, [this] { ChooseCellColors(); });
    connect(m_start, &QDateEdit::dateChanged, this, [this] { Changed(); });
    // currentIndexChanged also fires on programmatic changes; while loading, Changed does nothing.
    connect(m_repeat, &QComboBox::currentIndexChanged, this, [this](int index) { RepeatChosen(index); });
    connect(m_weeks, &QSpinBox::valueChanged, this, [this] { Changed(); });
    connect(m_months, &QSpinBox::valueChanged, this, [this] { Changed(); });
    connect(m_until, &QCheckBox::toggled, this, [this](bool on) {
        m_untilDate->setEnabled(on);
        Changed();
    });
    connect(m_untilDate, &QDateEdit::dateChanged, this, [this] { Changed(); });
    setEnabled(false);
    // Hides the repeat pages and the until row for the one-time start; with no gear yet, Changed
    // does nothing.
    RepeatChosen(0);
}

// The tree may be null; the summary and picture handlers check it before refreshing a node.
void TXVHolidayFrame::Bind(TXVTreeGear* gear, IXVTreeView* tree) {
    m_gear = gear;
    m_tree = tree;
    gear->AddFrame(this);
}

// Does nothing while LoadFrame runs or before Bind.
void TXVHolidayFrame::Changed() {
    if (!m_loading && m_gear) m_gear->DataChanged();
}

// max guards against -1, the index of a combo with no current item. Only the weekly (1) and
// monthly (2) pages have controls, so the stack is hidden otherwise. The until row shows for any
// repeat: index 3 (yearly) hides the stack but shows until.
void TXVHolidayFrame::RepeatChosen(int index) {
    m_repeatPages->setCurrentIndex(std::max(0, index));
    m_repeatPages->setVisible(index == 1 || index == 2);
    m_until->setVisible(index > 0);
    m_untilDate->setVisible(index > 0);
    Changed();
}

void TXVHolidayFrame::ShowPicture(const QImage& image) {
    // Without a picture the button says so; with one it shows it, named by its tool tip.
    m_picture->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    m_picture->setText(image.isNull() ? UiText(txt::NoPicture, "No picture") : QString());
    m_picture->setAccessibleName(image.isNull() ? Spoken(m_picture->text()) : m_picture->toolTip());
}

void TXVHolidayFrame::ShowCell() {
    // Draws a 56 by 20 sample day cell: the background, a bold "31" in the text colour, and a
    // border in the palette's Mid colour.
    QPixmap swatch(56, 20);
    swatch.fill(m_cellBg);
    QPainter painter(&swatch);
    painter.setPen(m_cellText);
    QFont font = m_cell->font();
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(swatch.rect(), Qt::AlignCenter, QStringLiteral("31"));
    painter.setPen(palette().color(QPalette::Mid));
    // Shrinking by one pixel keeps the right and bottom border lines inside the pixmap.
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    m_cell->setIcon(QIcon(swatch));
    // Matches the icon size to the swatch so it is not scaled.
    m_cell->setIconSize(swatch.size());
}

void TXVHolidayFrame::ColorTypeChosen(int index) {
    if (!m_gear) return;
    // Clamps an index outside 0 to 2 onto a valid type.
    const auto type = static_cast<TXVDayColorType>(std::clamp(index, 0, 2));
    TXCustomVEventObject* event = m_gear->Event();
    TXColor bg = 0, text = 0;
    if (type == vdcCustom) {
        // The cell keeps what it shows, its missing colours filled from the calendar.
        DayCellColors(m_gear->Colors, type, event && m_cellBg.isValid() ? FromQColor(m_cellBg) : clNone,
                      event && m_cellText.isValid() ? FromQColor(m_cellText) : clNone, bg, text);
    } else {
        // Day and Holiday take both colours wholly from the calendar's colours.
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
    // setCurrentIndex does not emit activated, so ColorTypeChosen does not replace the colours
    // just set.
    m_colorType->setCurrentIndex(vdcCustom);
    ShowCell();
    Changed();
}

void TXVHolidayFrame::ChooseCellColors() {
    // The two colours one after the other: the day's background, then its text.
    const QColor bg = ChooseColor(this, m_cellBg, Spoken(UiText(txt::Background, "Background")));
    // An invalid colour from either step leaves both colours unchanged.
    if (!bg.isValid()) return;
    const QColor text = ChooseColor(this, m_cellText, Spoken(UiText(txt::EditorText, "Text")));
    if (!text.isValid()) return;
    SetCellColors(bg, text);
}

// The picture loads straight into the event's image. An empty file name or a failed load changes
// nothing on screen.
void TXVHolidayFrame::ChoosePicture() {
    if (!m_gear || !m_gear->Event()) return;
    const QString file = ChoosePictureFile(this);
    if (file.isEmpty() || !m_gear->Event()->Image->LoadFromFile(file.toStdString())) return;
    ShowPicture(ImageOf(*m_gear->Event()->Image));
    // The tree node is refreshed because its text or icon may follow the event.
    if (m_tree) m_tree->RefreshNode(m_gear->Event());
    Changed();
}

// m_loading stays set until the end, so no setter below reports a change or writes into the event.
void TXVHolidayFrame::LoadFrame(TXVTreeGear& gear) {
    m_loading = true;
    TXCustomVEventObject* event = gear.Event();
    // Clears before refilling so categories do not pile up across loads; setEditText below keeps
    // the event's category even when it is not listed.
    m_category->clear();
    if (gear.Calendars)
        for (const std::string& c : gear.Calendars->HolidayCategories)
            m_category->addItem(QString::fromStdString(c));
    m_summary->setPlainText(event ? QString::fromStdString(event->Summary) : QString());
    ShowPicture(event ? ImageOf(*event->Image) : QImage());
    m_category->setEditText(event ? QString::fromStdString(event->Category) : QString());
    // Without an event, the holiday colour type, today's date and one time are shown, and the
    // frame is disabled at the end.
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
        // Any frequency other than weekly, monthly or yearly shows as one time.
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
    // Called directly because setCurrentIndex emits nothing when the index is unchanged, and the
    // pages must still match the choice.
    RepeatChosen(choice);
    // No rule or an interval of 0 gives 1, and anything above the spin maximum is cut: Interval
    // 1500 shows 999. Both spin boxes get the value, since only one page is visible.
    const int interval =
        rule && rule->Interval > 0 ? static_cast<int>(std::min<uint32_t>(rule->Interval, 999)) : 1;
    m_weeks->setValue(interval);
    m_months->setValue(interval);
    for (int d = 0; d < 7; ++d) m_weekDays[d]->setChecked(rule && rule->ByWeekDay.HasWeekDay(d + 1));
    const TXVMonthlyChoice monthly = rule ? ReadMonthly(*rule) : TXVMonthlyChoice{};
    for (int p = 0; p < 5; ++p) m_positions[p]->setChecked(monthly.positions[p]);
    for (int d = 0; d < 7; ++d) m_monthDays[d]->setChecked(monthly.days[d]);
    m_lastDay->setChecked(monthly.lastDayOfMonth);
    m_until->setChecked(rule && rule->EndType == vreEndDate);
    // Without an end date, the date box shows today.
    m_untilDate->setDate(rule && rule->EndDate > 0 ? ToQDate(rule->EndDate) : QDate::currentDate());
    m_untilDate->setEnabled(m_until->isChecked());
    setEnabled(event != nullptr);
    m_loading = false;
}

// Does nothing when the gear has no event.
void TXVHolidayFrame::SaveFrame(TXVTreeGear& gear) {
    TXCustomVEventObject* event = gear.Event();
    if (!event) return;
    event->Summary = m_summary->toPlainText().toStdString();
    // The category is stored trimmed.
    event->Category = m_category->currentText().trimmed().toStdString();
    event->ColorType = static_cast<TXVDayColorType>(std::clamp(m_colorType->currentIndex(), 0, 2));
    event->BgColor = FromQColor(m_cellBg);
    event->TextColor = FromQColor(m_cellText);
    const TXDateTime start = FromQDate(m_start->date());
    SetStartPage(*event, start, 0, false, false, start, 0);
    const int choice = m_repeat->currentIndex();
    SetRepeatChoice(*event, choice, true);
    // One time, or a repeat choice that left no rule item, ends the save; otherwise the first rule
    // item takes the until date, interval and days.
    if (choice == 0 || event->RRule.Count() == 0) return;
    TXVRecurrenceItem& rule = *event->RRule.Item(0);
    SetUntil(rule, m_until->isChecked(), FromQDate(m_untilDate->date()));
    if (choice == 1) {
        // The interval is passed both as text and as a number.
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
    m_gear->UseStore(&store);
    m_gear->TreeList = vtlHolidays;
    // Single-shot and restarted on each modification, so AutoSave runs kAutoSaveMs after the last
    // change.
    m_autoSave.setSingleShot(true);
    m_autoSave.setInterval(kAutoSaveMs);
    connect(&m_autoSave, &QTimer::timeout, this, [this] { m_gear->AutoSave(); });
    m_gear->OnModified = [this] { m_autoSave.start(); };
    // True only when the first button, Delete, is chosen.
    m_gear->Confirm = [](const std::string& question) {
        return Messages().Show(TXMessageKind::Question, question,
                               {UiText(txt::Delete, "&Delete").toStdString(),
                                UiText(txt::Cancel, "Cancel").toStdString()}) == 0;
    };
    m_gear->Report = [](const std::string& message) {
        Messages().Show(TXMessageKind::Warning, message, {UiText(txt::Ok, "OK").toStdString()});
    };
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(UiText(txt::New, "&New"), this);
    add->setObjectName("New");
    add->setAccessibleName(Spoken(add->text()));
    auto* remove = new QPushButton(UiText(txt::Delete, "&Delete"), this);
    remove->setObjectName("Delete");
    remove->setAccessibleName(Spoken(remove->text()));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    left->addLayout(buttons);
    m_tree = new TXVTreeWidget(false, this);
    m_tree->setObjectName("Holidays");
    m_tree->setAccessibleName(Spoken(UiText(txt::TabHolidays, "Holidays")));
    m_tree->Bind(m_gear.get());
    left->addWidget(m_tree, 1);
    layout->addLayout(left, 2);
    m_frame = new TXVHolidayFrame(this);
    m_frame->Bind(m_gear.get(), m_tree);
    auto* right = new QVBoxLayout;
    right->addWidget(m_frame);
    right->addStretch(1);
    layout->addLayout(right, 3);
    // A new holiday is dated today.
    connect(add, &QPushButton::clicked, this, [this] { m_gear->NewHoliday(Today()); });
    connect(remove, &QPushButton::clicked, this, [this] { m_gear->DeleteSelected(); });
    m_gear->FillTree();
    m_gear->Select(nullptr);
    // Tab goes New, Delete, then the tree.
    setTabOrder(add, remove);
    setTabOrder(remove, m_tree);
}

// Closes first, then drops the gear's pointers to the frame, the tree and the store, so the gear
// keeps none of them once the page's child widgets are destroyed.
TXVHolidaysPage::~TXVHolidaysPage() {
    m_gear->Close();
    m_gear->RemoveFrame(m_frame);
    m_gear->Tree = nullptr;
    m_gear->UseStore(nullptr);
}

bool TXVHolidaysPage::Close() {
    // A failed commit keeps the page open and skips Close.
    if (!m_gear->Commit()) return false;
    m_gear->Close();
    return true;
}

}  // namespace vx
