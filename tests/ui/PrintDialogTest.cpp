// The print dialog off screen: what it opens with, the transparency track, names for screen readers and the
// keyboard order, printing through a printer dialog that answers without a window, and a failed print.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <filesystem>

#include "vexa/calendar/XVCalendarStore.h"
#include "vexa/core/XTime.h"
#include "vexa/design/XDesign.h"
#include "vexa/lang/XLanguageList.h"
#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"
#include "vexa/platform/XQtGui.h"
#include "vexa/resources/XBuiltInLanguages.h"
#include "vexa/resources/XBuiltInTemplates.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/storage/XStreamObjects.h"
#include "vexa/ui/XFotoPrintDialog.h"
#include "vexa/ui/XPagePreview.h"

// Fontconfig keeps a few allocations made through Qt's font database until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace vx {
namespace {

// Prints to a PDF file of the test's choosing, or cancels.
class PdfPrinterDialog : public IXPrinterDialog {
public:
    std::string File;
    bool Confirm = true;
    int Asked = 0;
    bool Execute(QPrinter& printer, QWidget*) override {
        ++Asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(File));
        return Confirm;
    }
};

// Another program changes the calendar store while the printer dialog asks, and the store is read anew
// (the running program does so half a second later, whatever window is open).
class ReloadingPrinterDialog : public PdfPrinterDialog {
public:
    explicit ReloadingPrinterDialog(TXVCalendarStore& store) : m_store(store) {}
    bool Execute(QPrinter& printer, QWidget* parent) override {
        TXVCalendarStore other(m_store.Root());
        other.Reload();
        auto* h = static_cast<TXVHolidayObject*>(other.Calendars().Holidays->AddNewItem());
        h->Summary = "Carnival";
        h->DTStart->DateOnly = true;
        h->DTStart->DDate = EncodeDate(2028, 2, 29);
        h->DTEnd->DateOnly = true;
        h->DTEnd->DDate = h->DTStart->DDate;
        h->ColorType = vdcHoliday;
        h->Commit();
        m_store.Reload();
        return PdfPrinterDialog::Execute(printer, parent);
    }

private:
    TXVCalendarStore& m_store;
};

class PrintDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "vexa-tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QApplication(argc, argv);
        InstallQtCanvas();
        RegisterDesignClasses();
        RegisterSettingsClasses();
        RegisterStreamObjectClasses();
        // The captions of the built-in English.
        static TXLanguageList languages;
        for (const TXEmbeddedFile& f : BuiltInLanguages()) languages.AddLanguageStream(f.Data, f.Size);
        languages.MakeCurrent(languages.IndexOf(9));
    }
    void SetUp() override {
        LoadBuiltInTemplates(layouts, templates);
        settings = MakeComponent<TXFotoDeskIni>();
        input.Templates = &templates;
        input.Settings = settings->PrintDesign.get();
        input.Month = 2;
        input.Year = 2028;
        dir = std::filesystem::temp_directory_path() /
              ("vexa-print-dialog-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    TXTemplatesBox layouts, templates;
    XComponentPtr<TXFotoDeskIni> settings;
    TXPrintDialogInput input;
    std::filesystem::path dir;
};

TEST_F(PrintDialog, OpensWithTheMonthTheStylesAndTheTemplatePrintedLast) {
    settings->PrintDesign->prnTemplate = "Image top - 12 months - portrait";
    settings->PrintDesign->prnMonthAlpha->BgAlpha = 205;
    PdfPrinterDialog printer;
    TXFotoPrintDlg dialog(input, printer);
    EXPECT_EQ(dialog.size(), QSize(782, 532));
    EXPECT_EQ(dialog.MonthEdit->currentIndex(), 1);
    EXPECT_EQ(dialog.YearUpDown->value(), 2028);
    EXPECT_EQ(dialog.YearUpDown->minimum(), 1900);
    EXPECT_EQ(dialog.YearUpDown->maximum(), 9999);
    EXPECT_EQ(dialog.TransparencyTrack->value(), 5);
    EXPECT_EQ(dialog.TemplateBox->count(), 10);
    ASSERT_NE(dialog.TemplateBox->currentItem(), nullptr);
    EXPECT_EQ(dialog.TemplateBox->currentItem()->text().toStdString(), "Image top - 12 months - portrait");
    EXPECT_FALSE(dialog.TemplateBox->currentItem()->icon().isNull());  // the thumbnail
    // The page shown is the template for day 1 of February 2028, fitted to the preview.
    TXPageObject& page = *dialog.Preview()->Page();
    EXPECT_EQ(page.Width, 21000);
    EXPECT_GT(page.DPI, 0);
    EXPECT_FALSE(dialog.Preview()->Image().Empty());
}

TEST_F(PrintDialog, TheTransparencyTrackSetsTheCalendarBackgroundsOpacity) {
    PdfPrinterDialog printer;
    TXFotoPrintDlg dialog(input, printer);
    const std::pair<int, int> cases[] = {{0, 255}, {1, 245}, {12, 135}, {24, 15}, {25, 0}};
    for (const auto& [position, alpha] : cases) {
        dialog.TransparencyTrack->setValue(position);
        EXPECT_EQ(dialog.Styles().prnMonthAlpha->BgAlpha, alpha) << position;
    }
    dialog.reject();  // closing keeps the styles in the settings
    EXPECT_EQ(settings->PrintDesign->prnMonthAlpha->BgAlpha, 0);
}

// Every control is named for screen readers by its caption, and Tab reaches each in order.
TEST_F(PrintDialog, ControlsAreNamedAndReachedByTheKeyboard) {
    PdfPrinterDialog printer;
    TXFotoPrintDlg dialog(input, printer);
    auto plain = [](uint32_t key) {
        QString s = QString::fromStdString(TXLg::Current().Text(key));
        return s.remove('&').remove("...").trimmed();
    };
    const std::pair<QWidget*, QString> controls[] = {{dialog.MonthEdit, plain(txt::Month)},
                                                     {dialog.YearUpDown, plain(txt::Year)},
                                                     {dialog.FontButton, plain(txt::PrintFont)},
                                                     {dialog.ColorsButton, plain(txt::PrintColors)},
                                                     {dialog.TransparencyTrack, plain(txt::Transparency)},
                                                     {dialog.PrintButton, plain(txt::Print)},
                                                     {dialog.CloseButton, plain(txt::Close)},
                                                     {dialog.TemplateBox, plain(txt::PrintTemplates)}};
    for (const auto& [widget, caption] : controls) {
        EXPECT_FALSE(caption.isEmpty());
        EXPECT_EQ(widget->accessibleName(), caption);
        EXPECT_TRUE(widget->focusPolicy() & Qt::TabFocus) << caption.toStdString();
    }
    for (size_t i = 0; i + 1 < std::size(controls); ++i) {
        QWidget* next = controls[i].first->nextInFocusChain();
        while (next && (!(next->focusPolicy() & Qt::TabFocus) || controls[i].first->isAncestorOf(next)))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, controls[i + 1].first) << controls[i].second.toStdString();
    }
}

TEST_F(PrintDialog, PrintsThePageAndRemembersTheTemplate) {
    PdfPrinterDialog printer;
    printer.File = (dir / "page.pdf").string();
    TXFotoPrintDlg dialog(input, printer);
    dialog.TemplateBox->setCurrentRow(3);
    const std::string chosen = dialog.TemplateBox->currentItem()->text().toStdString();
    printer.Confirm = false;  // cancelled: nothing printed
    EXPECT_FALSE(dialog.PrintClicked());
    EXPECT_FALSE(std::filesystem::exists(printer.File));
    printer.Confirm = true;
    ASSERT_TRUE(dialog.PrintClicked()) << dialog.Message();
    EXPECT_GT(std::filesystem::file_size(printer.File), 1000u);
    EXPECT_TRUE(dialog.PrintButton->isEnabled());
    EXPECT_EQ(settings->PrintDesign->prnTemplate, chosen);
    EXPECT_FALSE(dialog.Preview()->Image().Empty());  // shown again after printing
}

// The page printed after the store was read anew is composed from the new data, never from the freed ones.
TEST_F(PrintDialog, TheStoreReadAnewWhileItAsksIsWhatPrints) {
    TXVCalendarStore store((dir / "Calendars").string());
    ASSERT_TRUE(store.Reload());
    input.Calendars = &store;
    settings->PrintDesign->prnTemplate = "1 month - landscape";  // a month grid with the day colours
    ReloadingPrinterDialog printer(store);
    printer.File = (dir / "page.pdf").string();
    TXFotoPrintDlg dialog(input, printer);
    ASSERT_TRUE(dialog.PrintClicked()) << dialog.Message();
    EXPECT_GT(std::filesystem::file_size(printer.File), 1000u);
    EXPECT_GT(store.Engine().Evaluations(), 0) << "the page asked the new store for its month";
    EXPECT_TRUE(store.Engine().EnsureMonth(2028, 2).days[28].holiday);
}

// A print that fails ends the job, gives the button and the cursor back and says what failed; the dialog
// stays open.
TEST_F(PrintDialog, AFailedPrintSaysWhyAndTheDialogStays) {
    PdfPrinterDialog printer;
    printer.File = (dir / "no-such-folder" / "page.pdf").string();
    TXFotoPrintDlg dialog(input, printer);
    dialog.show();
    EXPECT_FALSE(dialog.PrintClicked());
    EXPECT_EQ(printer.Asked, 1);
    EXPECT_TRUE(dialog.PrintButton->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialog.isVisible());
    const std::string message = dialog.Message();
    EXPECT_NE(message.find(TXLg::Current().Text(txt::PrintError)), std::string::npos) << message;
    EXPECT_NE(message.find(printer.File), std::string::npos) << message;
}

}  // namespace
}  // namespace vx
