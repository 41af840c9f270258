/*
 * Shows a dialog where the user picks a calendar template, month, year, font, colours and
 * background transparency, previews the composed page and prints it. The constructor builds the
 * controls from TXPrintDialogInput, copies the settings' styles into its own m_styles, and selects
 * the template printed last. Choosing a row loads that template's design into m_template. Every
 * later change then runs ApplyStyles, which composes the preview's own page from the template, the
 * styles and the controls. The printer is chosen through an IXPrinterDialog, styles and template
 * name go back to the settings when the dialog ends, and the dialog listens to the calendar store
 * while it lives.
 */
#include "vexa/ui/XFotoPrintDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "vexa/design/XDesign.h"
#include "vexa/design/XPrintJob.h"
#include "vexa/design/XPrintPage.h"
#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"
#include "vexa/media/XBitmap.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/storage/XStreamObjects.h"
#include "vexa/ui/XPagePreview.h"
#include "vexa/ui/XQtImages.h"
#include "vexa/ui/XUiText.h"

#include "vexa/ui/XQtColors.h"
#include "vexa/ui/XTemplateThumbnail.h"

namespace vx {

namespace {

// Restores the print button and the cursor however printing ends.
struct BusyPrinting {
    QPushButton* button;
    // The button must outlive this object, since the destructor dereferences it; the cursor is
    // restored before the button is enabled again.
    BusyPrinting(QPushButton* b) : button(b) {
        button->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyPrinting() {
        QApplication::restoreOverrideCursor();
        button->setEnabled(true);
    }
};

}  // namespace

// Returns true only when the user accepts Qt's standard print dialog, which edits the passed
// printer in place.
bool TXQtPrinterDialog::Execute(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// Edits go to m_styles, not to the caller's settings; they reach the settings only through
// StoreSettings when the dialog ends.
TXFotoPrintDlg::TXFotoPrintDlg(const TXPrintDialogInput& input, IXPrinterDialog& printerDialog,
                               QWidget* parent)
    : QDialog(parent),
      m_in(input),
      m_printerDialog(printerDialog),
      m_styles(MakeOwned<TXFotoPrintDesignIniObject>()),
      m_template(MakeOwned<TXPageObject>()) {
    setObjectName("FotoPrintDlg");
    setWindowTitle(UiText(txt::PrintCaption));
    resize(782, 532);
    // Without settings, m_styles keeps the values of a freshly made style object.
    if (m_in.Settings) m_styles->Assign(m_in.Settings);
    // Removed again in the destructor, so store notifications such as StoreReloaded reach the
    // dialog only while it exists.
    if (m_in.Calendars) m_in.Calendars->AddListener(this);

    // The top bar: month, year, font, colours, transparency, print and close.
    auto* monthLabel = new QLabel(UiText(txt::Month));
    MonthEdit = new QComboBox;
    // Index 0 is January, so month m sits at index m - 1; the constructor and ApplyStyles both
    // rely on this.
    for (int m = 1; m <= 12; ++m) MonthEdit->addItem(QLocale().standaloneMonthName(m, QLocale::LongFormat));
    monthLabel->setBuddy(MonthEdit);
    auto* yearLabel = new QLabel(UiText(txt::Year));
    YearUpDown = new QSpinBox;
    // The same range the opening year is clamped to below.
    YearUpDown->setRange(1900, 9999);
    YearUpDown->setGroupSeparatorShown(false);
    yearLabel->setBuddy(YearUpDown);
    FontButton = new QPushButton(UiText(txt::PrintFont));
    ColorsButton = new QPushButton(UiText(txt::PrintColors));
    auto* transparencyLabel = new QLabel(UiText(txt::Transparency));
    TransparencyTrack = new QSlider(Qt::Horizontal);
    // Each step stands for 10 units of background alpha; see SetTransparency for the mapping.
    TransparencyTrack->setRange(0, 25);
    TransparencyTrack->setPageStep(5);
    TransparencyTrack->setMinimumWidth(110);
    transparencyLabel->setBuddy(TransparencyTrack);
    PrintButton = new QPushButton(UiText(txt::Print));
    PrintButton->setDefault(true);
    CloseButton = new QPushButton(UiText(txt::Close));

    // Screen readers say each control by its caption.
    const std::pair<QWidget*, QString> names[] = {{MonthEdit, UiText(txt::Month)},
                                                  {YearUpDown, UiText(txt::Year)},
                                                  {FontButton, FontButton->text()},
                                                  {ColorsButton, ColorsButton->text()},
                                                  {TransparencyTrack, UiText(txt::Transparency)},
                                                  {PrintButton, PrintButton->text()},
                                                  {CloseButton, CloseButton->text()}};
    for (const auto& [widget, caption] : names) widget->setAccessibleName(Spoken(caption));
    MonthEdit->setObjectName("MonthEdit");
    YearUpDown->setObjectName("YearUpDown");
    TransparencyTrack->setObjectName("TransparencyTrack");

    auto* bar = new QHBoxLayout;
    bar->addWidget(monthLabel);
    bar->addWidget(MonthEdit);
    bar->addSpacing(6);
    bar->addWidget(yearLabel);
    bar->addWidget(YearUpDown);
    bar->addSpacing(12);
    bar->addWidget(FontButton);
    bar->addWidget(ColorsButton);
    bar->addSpacing(12);
    bar->addWidget(transparencyLabel);
    bar->addWidget(TransparencyTrack, 1);
    bar->addSpacing(12);
    bar->addWidget(PrintButton);
    bar->addWidget(CloseButton);

    // The templates on the left, the page on the right.
    auto* templatesLabel = new QLabel(UiText(txt::PrintTemplates));
    TemplateBox = new QListWidget;
    TemplateBox->setObjectName("TemplateBox");
    TemplateBox->setAccessibleName(Spoken(UiText(txt::PrintTemplates)));
    TemplateBox->setViewMode(QListView::IconMode);
    TemplateBox->setFlow(QListView::LeftToRight);
    TemplateBox->setWrapping(true);
    TemplateBox->setResizeMode(QListView::Adjust);
    TemplateBox->setMovement(QListView::Static);
    TemplateBox->setIconSize(QSize(124, 124));
    TemplateBox->setGridSize(QSize(140, 178));
    TemplateBox->setWordWrap(true);
    TemplateBox->setSelectionMode(QAbstractItemView::SingleSelection);
    // Room for two grid columns of 140 pixels, 24 pixels of margin and a vertical scroll bar.
    TemplateBox->setFixedWidth(2 * 140 + 24 + TXCustomPreview::ScrollBarExtent());
    templatesLabel->setBuddy(TemplateBox);
    // Rows are added in the order of Items, so a row number is also an index into Items, which
    // SelectTemplate relies on.
    if (m_in.Templates)
        for (int i = 0; i < m_in.Templates->Items.Count(); ++i) {
            // Every entry of Items is taken to be a TXTemplateItem.
            const auto* item = static_cast<const TXTemplateItem*>(m_in.Templates->Items.Item(i));
            auto* entry = new QListWidgetItem(QPixmap::fromImage(TemplateThumbnail(*item)),
                                              QString::fromStdString(item->GetName()));
            entry->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
            entry->setToolTip(entry->text());
            TemplateBox->addItem(entry);
        }

    m_previewArea = new QScrollArea;
    m_previewArea->setObjectName("PreviewArea");
    m_previewArea->setAlignment(Qt::AlignCenter);
    m_previewArea->setBackgroundRole(QPalette::Dark);
    m_previewArea->setFocusPolicy(Qt::NoFocus);
    // The preview owns the page that ApplyStyles composes into and that PrintClicked prints.
    m_preview = new TXPagePreview;
    m_preview->setObjectName("Preview");
    m_preview->setAccessibleName(Spoken(UiText(txt::PrintCaption)));
    m_previewArea->setWidget(m_preview);
    // The preview sets its own size from its zoom, and the scroll area only scrolls it.
    m_previewArea->setWidgetResizable(false);

    m_message = new QLabel;
    m_message->setObjectName("Message");
    m_message->setWordWrap(true);
    // Stays hidden until ShowMessage is given non-empty text.
    m_message->setVisible(false);

    auto* left = new QVBoxLayout;
    left->addWidget(templatesLabel);
    left->addWidget(TemplateBox, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(m_previewArea, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(bar);
    all->addLayout(body, 1);
    all->addWidget(m_message);

    setTabOrder(MonthEdit, YearUpDown);
    setTabOrder(YearUpDown, FontButton);
    setTabOrder(FontButton, ColorsButton);
    setTabOrder(ColorsButton, TransparencyTrack);
    setTabOrder(TransparencyTrack, PrintButton);
    setTabOrder(PrintButton, CloseButton);
    setTabOrder(CloseButton, TemplateBox);

    // Opening: the month and year given, the transparency of the styles, the template printed last.
    MonthEdit->setCurrentIndex(std::clamp(m_in.Month, 1, 12) - 1);
    YearUpDown->setValue(std::clamp(m_in.Year, 1900, 9999));
    // Inverts SetTransparency with integer division: alpha 255 gives 0, 205 gives 5, and 0 gives
    // 25.
    TransparencyTrack->setValue(std::clamp((255 - m_styles->prnMonthAlpha->BgAlpha) / 10, 0, 25));
    // When no template name matches, the first row is chosen; when several match, the last one
    // wins.
    int selected = 0;
    for (int i = 0; i < TemplateBox->count(); ++i)
        if (m_in.Settings && TemplateBox->item(i)->text().toStdString() == m_in.Settings->prnTemplate)
            selected = i;

    // The connections come after the initial values are set, so those settings run no handlers.
    connect(MonthEdit, &QComboBox::currentIndexChanged, this, [this] { ApplyStyles(); });
    connect(YearUpDown, &QSpinBox::valueChanged, this, [this] { ApplyStyles(); });
    connect(TransparencyTrack, &QSlider::valueChanged, this, [this](int v) { SetTransparency(v); });
    connect(FontButton, &QPushButton::clicked, this, [this] { EditFont(); });
    connect(ColorsButton, &QPushButton::clicked, this, [this] { EditColors(); });
    connect(PrintButton, &QPushButton::clicked, this, [this] { PrintClicked(); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(TemplateBox, &QListWidget::currentRowChanged, this, [this](int row) { SelectTemplate(row); });
    // Setting the current row after connecting lets SelectTemplate load that template and compose
    // the first preview.
    if (TemplateBox->count() > 0) TemplateBox->setCurrentRow(selected);
}

TXFotoPrintDlg::~TXFotoPrintDlg() {
    if (m_in.Calendars) m_in.Calendars->RemoveListener(this);
}

// The store was read anew: the page's calendar items pointed into the old one.
void TXFotoPrintDlg::StoreReloaded() {
    // Composing again builds the page's calendar items from the reloaded store.
    ApplyStyles();
}

int TXFotoPrintDlg::SelectedTemplate() const {
    // -1 when no row is current.
    return TemplateBox->currentRow();
}

void TXFotoPrintDlg::SelectTemplate(int index) {
    // A row of -1 or past the end is ignored, leaving the current template and preview as they
    // are.
    if (!m_in.Templates || index < 0 || index >= m_in.Templates->Items.Count()) return;
    const auto* item = static_cast<const TXTemplateItem*>(m_in.Templates->Items.Item(index));
    // The old template is dropped before loading, so after a failed load m_template holds whatever
    // the load left in the fresh object and the preview is not recomposed.
    m_template = MakeOwned<TXPageObject>();
    if (!LoadDesignText(item->TemplateData().Bytes(), *m_template)) {
        ShowMessage(UiText(txt::PrintError) + " " + QString::fromStdString(item->GetName()), true);
        return;
    }
    ApplyStyles();
}

void TXFotoPrintDlg::ApplyStyles() {
    // Skips composing while no template with a positive width is loaded.
    if (m_template->Width <= 0) return;
    TXPrintInput in;
    in.Month = MonthEdit->currentIndex() + 1;
    in.Year = YearUpDown->value();
    in.Format = m_in.Format;
    in.Calendar = m_in.Calendars ? &m_in.Calendars->Engine() : nullptr;
    in.Pack = m_in.Pack;
    in.Print = m_styles.get();
    in.UseDefaultColors = m_useDefaultColors;
    in.LgID = m_in.LgID;
    in.Ads = m_in.Ads;
    // Cleared so that ComposePrintPage fills it for this composition alone.
    m_photoDefaults.Clear();
    // Writes into the preview's own page; FitPage then sizes the control for it and RefreshImage
    // renders it.
    ComposePrintPage(*m_preview->Page(), *m_template, in, m_photoDefaults);
    m_preview->FitPage();
    m_preview->RefreshImage();
}

void TXFotoPrintDlg::SetTransparency(int position) {
    position = std::clamp(position, 0, 25);
    // Position 0 gives alpha 255, 5 gives 205 and 24 gives 15, while 25 gives 0 rather than 5, so
    // the far end is fully transparent.
    m_styles->prnMonthAlpha->BgAlpha = static_cast<uint8_t>(position == 25 ? 0 : 255 - 10 * position);
    // A direct call moves the slider to match; when the slider itself made the call, the values
    // are equal and no second change signal is raised.
    if (TransparencyTrack->value() != position) TransparencyTrack->setValue(position);
    ApplyStyles();
}

void TXFotoPrintDlg::SetFontName(const std::string& name, bool bold, bool italic) {
    TXFontObject& font = *m_styles->prnMonthFontStyle->Font;
    font.Name = name;
    // Bit 1 is bold and bit 2 is italic, so bold italic is stored as 3; EditFont reads the same
    // bits.
    font.Style = static_cast<uint8_t>((bold ? 1 : 0) | (italic ? 2 : 0));
    ApplyStyles();
}

void TXFotoPrintDlg::SetUseDefaultColors(bool on) {
    m_useDefaultColors = on;
    ApplyStyles();
}

void TXFotoPrintDlg::EditFont() {
    const TXFontObject& current = *m_styles->prnMonthFontStyle->Font;
    QFont initial(QString::fromStdString(current.Name));
    initial.setBold(current.Style & 1);
    initial.setItalic(current.Style & 2);
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, this, Spoken(UiText(txt::PrintFont)));
    // A cancelled font dialog changes nothing.
    if (ok) SetFontName(font.family().toStdString(), font.bold(), font.italic());
}

// The calendar colours: the photo's own, or the print colours with the panel's colour of one's choice.
void TXFotoPrintDlg::EditColors() {
    QDialog dialog(this);
    dialog.setWindowTitle(Spoken(UiText(txt::CalendarColors)));
    auto* usePhoto = new QCheckBox(UiText(txt::UseDefaultColors));
    usePhoto->setAccessibleName(Spoken(usePhoto->text()));
    usePhoto->setChecked(m_useDefaultColors);
    auto* edit = new QPushButton(UiText(txt::EditCalendarColors));
    edit->setAccessibleName(Spoken(edit->text()));
    TXCalendarColors& colors = *m_styles->prnMonthColors->CalendarColors;
    // The panel colour is edited on this copy and written to the styles only when the dialog is
    // accepted.
    TXColor panel = colors.BgColor;
    // Capturing the locals by reference is fine because the dialog runs modally inside this
    // method.
    QObject::connect(edit, &QPushButton::clicked, &dialog, [&] {
        const QColor c = QColorDialog::getColor(ToQColor(panel), &dialog, Spoken(edit->text()));
        if (c.isValid()) panel = FromQColor(c);
    });
    // The panel colour can be edited only while the photo's own colours are not in use.
    QObject::connect(usePhoto, &QCheckBox::toggled, edit, [edit](bool on) { edit->setEnabled(!on); });
    edit->setEnabled(!usePhoto->isChecked());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(usePhoto);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    // Cancel discards both the picked colour and the checkbox state.
    if (dialog.exec() != QDialog::Accepted) return;
    colors.BgColor = panel;
    // Also recomposes the preview through ApplyStyles.
    SetUseDefaultColors(usePhoto->isChecked());
}

bool TXFotoPrintDlg::PrintClicked() {
    // The name is stored before any check, so the choice is kept even when printing is cancelled;
    // it is empty when no row is current.
    if (m_in.Settings)
        m_in.Settings->prnTemplate =
            TemplateBox->currentItem() ? TemplateBox->currentItem()->text().toStdString() : "";
    // Nothing has been composed yet.
    if (!m_preview->Page() || m_preview->Page()->Width <= 0) return false;
    QPrinter printer(QPrinter::HighResolution);
    SetupPrinterForPage(printer, *m_preview->Page(), kPrintDpi);
    // A cancelled printer dialog returns false with no message.
    if (!m_printerDialog.Execute(printer, this)) return false;
    TXPrintOutcome outcome;
    {
        BusyPrinting busy(PrintButton);
        // The preview's page is printed at 600 dpi and then shown again at the preview's resolution.
        outcome = m_preview->PrintPage(printer, m_in.Title, kPrintDpi, nullptr, false);
        m_preview->FitPage();
        m_preview->RefreshImage();
    }
    if (!outcome.Ok) {
        ShowMessage(UiText(txt::PrintError) + " " + QString::fromStdString(outcome.Error), true);
        return false;
    }
    // An empty note hides the message line.
    ShowMessage(QString::fromStdString(outcome.Note), false);
    return true;
}

void TXFotoPrintDlg::ShowMessage(const QString& text, bool error) {
    m_message->setText(text);
    // Errors are shown in red; other messages use the default style.
    m_message->setStyleSheet(error ? "color: #b00020;" : "");
    m_message->setVisible(!text.isEmpty());
    if (!text.isEmpty()) m_message->setAccessibleName(text);
}

std::string TXFotoPrintDlg::Message() const {
    // A hidden message reads as empty.
    return m_message->isVisible() ? m_message->text().toStdString() : std::string();
}

void TXFotoPrintDlg::StoreSettings() {
    if (!m_in.Settings) return;
    const std::string chosen =
        TemplateBox->currentItem() ? TemplateBox->currentItem()->text().toStdString() : "";
    // The template name is set after Assign so that the chosen name is the one kept.
    m_in.Settings->Assign(m_styles.get());
    m_in.Settings->prnTemplate = chosen;
}

void TXFotoPrintDlg::done(int result) {
    // Every way the dialog ends through done, Close included, stores the styles and template.
    StoreSettings();
    QDialog::done(result);
}

int TXFotoPrintDialog::Execute(const TXPrintDialogInput& input, IXPrinterDialog& printerDialog,
                               QWidget* parent) {
    // Returns the result code of exec.
    TXFotoPrintDlg dialog(input, printerDialog, parent);
    return dialog.exec();
}

}  // namespace vx
