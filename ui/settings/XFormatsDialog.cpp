/*
 * Lets the user edit a private copy of date format settings: the language, the first weekday, the
 * short and long date patterns, and a live sample of both. The constructor copies the caller's
 * settings into an owned object, builds and wires the widgets, then calls Show. Typing a pattern
 * or picking a weekday writes straight into the copy. Choosing a language or pressing the system
 * button refills the copy from a locale, and Show then redisplays every field. m_showing stops the
 * weekday box from writing back while Show refills it. EditFormats copies the result back to the
 * caller only when the dialog is accepted.
 */
#include "vexa/ui/XFormatsDialog.h"

#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

#include "vexa/core/XTime.h"
#include "vexa/design/XDateFormat.h"
#include "vexa/lang/XTexts.h"
#include "vexa/platform/XLocaleFormats.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/ui/XUiText.h"

namespace vx {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Whether the formats name the months and days as the locale does.
bool NamesOf(const TXFormatSettingsObject& f, const QLocale& locale) {
    // Month names sit at indexes 0 to 11, while Qt numbers the months 1 to 12.
    for (int m = 1; m <= 12; ++m)
        if (Q(f.LongMonthNames[m - 1]) != locale.standaloneMonthName(m, QLocale::LongFormat)) return false;
    // Index 0 of LongDayNames is Sunday, but Qt numbers Monday 1 through Sunday 7. So d 0 asks Qt
    // for day 7, and d 3 asks for day 3, Wednesday.
    for (int d = 0; d < 7; ++d)
        if (Q(f.LongDayNames[d]) != locale.standaloneDayName(d == 0 ? 7 : d, QLocale::LongFormat))
            return false;
    return true;
}

// Every locale Qt knows, by its own name ("Deutsch (Österreich)"), in alphabetical order.
const std::vector<std::pair<QString, QString>>& Locales() {
    // Built on the first call and reused afterwards, since asking Qt for every locale is costly.
    static const std::vector<std::pair<QString, QString>> all = [] {
        std::vector<std::pair<QString, QString>> out;
        for (const QLocale& l :
             QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
            // Skips the C locale and any locale with no native language name, since neither could
            // give a caption.
            if (l.language() == QLocale::C || l.nativeLanguageName().isEmpty()) continue;
            const QString territory = l.nativeTerritoryName();
            // Each pair holds the caption shown to the user and the locale name stored as item
            // data.
            out.push_back({territory.isEmpty() ? l.nativeLanguageName()
                                               : l.nativeLanguageName() + " (" + territory + ")",
                           l.name()});
        }
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
            // Sorts by caption in the user's collation, and breaks ties by locale name so equal
            // captions keep a fixed order.
            const int c = QString::localeAwareCompare(a.first, b.first);
            return c != 0 ? c < 0 : a.second < b.second;
        });
        // Removes pairs equal in both caption and name; the sort above makes such pairs adjacent.
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }();
    return all;
}

}  // namespace

TXFormatsDialog::TXFormatsDialog(const TXFormatSettingsObject& formats, QWidget* parent)
    : QDialog(parent), m_formats(MakeOwned<TXFormatSettingsObject>()) {
    m_formats->Assign(&formats);
    setObjectName("FormatsDialog");
    setWindowTitle(UiText(txt::FormatsTitle));
    auto* languageLabel = new QLabel(UiText(txt::FormatsLanguage));
    LanguageBox = new QComboBox;
    LanguageBox->setObjectName("LanguageBox");
    LanguageBox->setToolTip(UiText(txt::FormatsLanguageHint));
    LanguageBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    LanguageBox->setMaxVisibleItems(20);
    LanguageBox->addItem(UiText(txt::FormatsOwn), QString());
    for (const auto& [caption, name] : Locales()) LanguageBox->addItem(caption, name);
    languageLabel->setBuddy(LanguageBox);
    auto* firstDayLabel = new QLabel(UiText(txt::FormatsFirstDay));
    FirstDayBox = new QComboBox;
    FirstDayBox->setObjectName("FirstDayBox");
    // Relies on the text ids from Monday to Sunday being consecutive, so line index + 1 equals
    // FirstDay 1 to 7.
    for (uint32_t day = txt::Monday; day <= txt::Sunday; ++day) FirstDayBox->addItem(UiText(day));
    firstDayLabel->setBuddy(FirstDayBox);
    auto* shortLabel = new QLabel(UiText(txt::FormatsShortDate));
    ShortDateEdit = new QLineEdit;
    ShortDateEdit->setObjectName("ShortDateEdit");
    ShortDateEdit->setToolTip(UiText(txt::FormatsHint));
    shortLabel->setBuddy(ShortDateEdit);
    auto* longLabel = new QLabel(UiText(txt::FormatsLongDate));
    LongDateEdit = new QLineEdit;
    LongDateEdit->setObjectName("LongDateEdit");
    LongDateEdit->setToolTip(UiText(txt::FormatsHint));
    longLabel->setBuddy(LongDateEdit);
    for (QLineEdit* edit : {ShortDateEdit, LongDateEdit})
        edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 28);
    auto* sampleLabel = new QLabel(UiText(txt::FormatsSample));
    SampleLabel = new QLabel;
    SampleLabel->setObjectName("SampleLabel");
    SampleLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* hint = new QLabel(UiText(txt::FormatsHint));
    hint->setWordWrap(true);
    hint->setForegroundRole(QPalette::PlaceholderText);
    SystemBtn = new QPushButton(UiText(txt::FormatsSystem));
    SystemBtn->setObjectName("SystemBtn");
    // Gives each field the spoken form of its label's caption as its accessible name.
    for (const auto& [w, caption] :
         std::initializer_list<std::pair<QWidget*, QString>>{{LanguageBox, languageLabel->text()},
                                                             {FirstDayBox, firstDayLabel->text()},
                                                             {ShortDateEdit, shortLabel->text()},
                                                             {LongDateEdit, longLabel->text()},
                                                             {SampleLabel, sampleLabel->text()},
                                                             {SystemBtn, SystemBtn->text()}})
        w->setAccessibleName(Spoken(caption));

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->addRow(languageLabel, LanguageBox);
    form->addRow(firstDayLabel, FirstDayBox);
    form->addRow(shortLabel, ShortDateEdit);
    form->addRow(longLabel, LongDateEdit);
    form->addRow(sampleLabel, SampleLabel);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->addButton(SystemBtn, QDialogButtonBox::ResetRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* all = new QVBoxLayout(this);
    all->addLayout(form);
    all->addWidget(hint);
    all->addStretch(1);
    all->addWidget(buttons);
    setTabOrder(LanguageBox, FirstDayBox);
    setTabOrder(FirstDayBox, ShortDateEdit);
    setTabOrder(ShortDateEdit, LongDateEdit);

    // activated fires only on a user choice, not on Show's setCurrentIndex, so redisplaying never
    // reapplies a locale.
    connect(LanguageBox, &QComboBox::activated, this, [this](int line) {
        const QString name = LanguageBox->itemData(line).toString();
        if (!name.isEmpty()) ChooseLanguage(name);
    });
    connect(FirstDayBox, &QComboBox::currentIndexChanged, this, [this](int line) {
        // Show sets the index while m_showing is true, and that must not count as an edit. Line -1
        // means the box is empty.
        if (m_showing || line < 0) return;
        m_formats->FirstDay = line + 1;  // 1 Monday … 7 Sunday
    });
    // textEdited fires only for user typing, not for Show's setText, so the copy is written only
    // by real edits.
    connect(ShortDateEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_formats->ShortDateFormat = text.toStdString();
        ShowSample();
    });
    connect(LongDateEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_formats->LongDateFormat = text.toStdString();
        ShowSample();
    });
    connect(SystemBtn, &QPushButton::clicked, this, [this] {
        FillFormatsOfLocale(*m_formats, QLocale::system());
        Show();
    });
    Show();
}

TXFormatsDialog::~TXFormatsDialog() = default;

void TXFormatsDialog::ChooseLanguage(const QString& localeName) {
    const QLocale locale(localeName);
    // Qt falls back to C for a name it cannot parse; such a choice is ignored unless C was really
    // asked for.
    if (locale.language() == QLocale::C && localeName != "C") return;
    FillFormatsOfLocale(*m_formats, locale);
    Show();
}

// The language is the system's when the names are its own, else the first locale (its language's main
// country first) that names the months and days as the formats do; "(as set)" when none does.
void TXFormatsDialog::Show() {
    m_showing = true;
    int line = 0;
    // The system locale is tried first, and only when every month and day name matches.
    const QLocale system = QLocale::system();
    // findData gives -1 when the system locale is not listed, so the searches below still run.
    if (NamesOf(*m_formats, system)) line = LanguageBox->findData(system.name());
    if (line <= 0)
        for (int i = 1; i < LanguageBox->count() && line <= 0; ++i) {
            const QLocale l(LanguageBox->itemData(i).toString());
            // Accepts only a locale that is its language's default, e.g. for German de_DE passes
            // and de_AT does not.
            if (QLocale(l.language()).name() == l.name() && NamesOf(*m_formats, l)) line = i;
        }
    // Otherwise any listed locale whose names match is taken; if none does, line stays at or below
    // 0.
    if (line <= 0)
        for (int i = 1; i < LanguageBox->count() && line <= 0; ++i)
            if (NamesOf(*m_formats, QLocale(LanguageBox->itemData(i).toString()))) line = i;
    LanguageBox->setCurrentIndex(std::max(line, 0));
    // Out-of-range values are shown clamped: FirstDay 0 selects Monday (index 0), and 9 selects
    // Sunday (index 6).
    FirstDayBox->setCurrentIndex(std::clamp(m_formats->FirstDay, 1, 7) - 1);
    ShortDateEdit->setText(Q(m_formats->ShortDateFormat));
    LongDateEdit->setText(Q(m_formats->LongDateFormat));
    ShowSample();
    m_showing = false;
}

void TXFormatsDialog::ShowSample() {
    // Today's date is formatted with both patterns, using the copy's own settings, so the names
    // chosen show at once.
    const QDate today = QDate::currentDate();
    const TXDateTime date = EncodeDate(today.year(), today.month(), today.day());
    SampleLabel->setText(Q(FormatDate(m_formats->LongDateFormat, date, *m_formats)) +
                         QStringLiteral("  ·  ") +
                         Q(FormatDate(m_formats->ShortDateFormat, date, *m_formats)));
}

// Runs the dialog modally and returns true only on OK, after copying the edited settings back into
// formats.
bool EditFormats(QWidget* parent, TXFormatSettingsObject& formats) {
    TXFormatsDialog dialog(formats, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    formats.Assign(&dialog.Formats());
    return true;
}

}  // namespace vx
