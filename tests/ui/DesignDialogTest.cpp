// The design dialog off screen: what each control of the photo, layout and options pages writes into the
// selected monitor's settings and which command it raises, the edges of the track bars, the monitor
// selector, packs installed while the window is open, the order of the pages, names for screen readers,
// distinct keyboard markers per page and Escape.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <map>
#include <set>

#include "mock/WidgetsApp.h"
#include "vexa/calendar/XVActiveCalendar.h"
#include "vexa/calendar/XVTree.h"
#include "vexa/core/XSystem.h"
#include "vexa/design/XDesign.h"
#include "vexa/desk/XDeskControls.h"
#include "vexa/lang/XLanguageList.h"
#include "vexa/lang/XLg.h"
#include "vexa/media/XBitmap.h"
#include "vexa/media/XGradient.h"
#include "vexa/packs/XFotoPackFiler.h"
#include "vexa/packs/XFotoPackHeaders.h"
#include "vexa/platform/XLocaleFormats.h"
#include "vexa/platform/XQtGui.h"
#include "vexa/resources/XBuiltInLanguages.h"
#include "vexa/resources/XBuiltInTemplates.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/storage/XFiler.h"
#include "vexa/storage/XStreamObjects.h"
#include "vexa/ui/XCalendarEditors.h"
#include "vexa/ui/XFormatsDialog.h"
#include "vexa/ui/XFotoDesignDialog.h"
#include "vexa/ui/XMessages.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace fs = std::filesystem;

namespace vx {
namespace {

struct Raised {
    int monitor;
    std::string command, args;
    friend bool operator==(const Raised&, const Raised&) = default;
};
std::ostream& operator<<(std::ostream& out, const Raised& r) {
    return out << r.monitor << " " << r.command << " " << r.args;
}

class DesignDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::UseWidgets();
        InstallQtCanvas();
        RegisterDesignClasses();
        RegisterSettingsClasses();
        RegisterStreamObjectClasses();
        RegisterFotoPackClasses();
        static TXLanguageList list;
        for (const TXEmbeddedFile& f : BuiltInLanguages()) list.AddLanguageStream(f.Data, f.Size);
        list.MakeCurrent(list.IndexOf(9));
        languages = &list;
    }
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("vexa-design-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "Pictures");
        LoadBuiltInTemplates(layouts, prints);
        settings = MakeComponent<TXFotoDeskIni>();
        for (int m = 0; m < 2; ++m) settings->Desktop->Monitor(m);
        settings->Desktop->Backup();  // design mode is open
        WritePack("a.wfp", "A", 3);
        WritePack("b.wfp", "B", 2);
        headers->SearchFolders = {(dir / "Pictures").string() + "/"};
        headers->Refresh();
        calendars = std::make_unique<TXVCalendarStore>((dir / "Calendars").string());
        ASSERT_TRUE(calendars->Reload());
        input.Settings = settings.get();
        input.Packs = headers.get();
        input.Layouts = &layouts;
        input.Calendars = calendars.get();
        input.Monitors = [this] { return monitors; };
        input.Command = [this](int monitor, const std::string& command, const std::string& args) {
            raised.push_back({monitor, command, args});
        };
        input.SaveSettings = [this] { ++saves; };
    }
    void TearDown() override {
        dialog.reset();
        calendars.reset();
        fs::remove_all(dir);
    }
    void WritePack(const std::string& file, const std::string& id, int photos) {
        TXFotoPack pack;
        pack.Clear();
        pack.Header.ID = id;
        pack.Header.GroupName = "Pack " + id;
        for (int i = 0; i < photos; ++i) {
            TXBitmap picture(96, 64, 24);
            FillRect(picture, {0, 0, 96, 64}, 0x203040 * static_cast<TXColor>(i + 1));
            std::string png, why;
            ASSERT_TRUE(EncodeImage(kPngClass, picture, png));
            TXFotoItem* f = pack.Fotos.AddFoto();
            TXBitmap thumb;
            ASSERT_TRUE(LoadFotoFromPicture(png, *f, thumb, why)) << why;
            f->SetName("p" + std::to_string(i));
            pack.Header.FotoNames.push_back(f->GetName());
        }
        pack.Header.FotoCount = photos;
        ASSERT_TRUE(
            SaveObjectToFile(pack, FilerOf<TXFotoPackFiler>(), 0, (dir / "Pictures" / file).string()));
    }
    TXFotoDesignDlg& Open() {
        dialog = std::make_unique<TXFotoDesignDlg>(input);
        dialog->show();
        QCoreApplication::processEvents();
        raised.clear();
        saves = 0;
        return *dialog;
    }
    TXFotoDeskMonitorIniItem& Mon(int m) { return *settings->Desktop->Monitor(m); }
    std::vector<Raised> Take() { return std::exchange(raised, {}); }
    // The full name of a pack's photo ("pack file!photo").
    std::string Photo(const std::string& id, int i) const {
        for (int h = 0; h < headers->Count(); ++h)
            if (headers->Header(h).ID == id) return headers->Header(h).FullFotoName(i);
        return {};
    }

    fs::path dir;
    TXTemplatesBox layouts, prints;
    XComponentPtr<TXFotoDeskIni> settings;
    XComponentPtr<TXFotoPackHeaders> headers = MakeComponent<TXFotoPackHeaders>();
    std::unique_ptr<TXVCalendarStore> calendars;
    std::vector<TXDesignMonitor> monitors = {{"DP-1", 1920, 1080}, {"HDMI-1", 1280, 1024}};
    TXDesignDialogInput input;
    std::unique_ptr<TXFotoDesignDlg> dialog;
    std::vector<Raised> raised;
    int saves = 0;
    static inline TXLanguageList* languages = nullptr;
};

// Every control of the layout page: the working style it writes, and "layout" or "style"; the monitor is
// the selected one.
TEST_F(DesignDialogTest, LayoutAndStylePage) {
    TXFotoDesignIniObject& d = *Mon(1).Design;
    d.WorkingMonthContrast().BlendContrast = 251;
    d.WorkingMonthAlpha().BgAlpha = 63;
    d.WorkingNotesAlpha().NotesAlpha = 255;
    d.LayoutID = "no such layout";
    TXFotoDesignDlg& w = Open();
    w.SelectMonitor(1);
    TXFotoLEDesignFre& page = *w.LayoutPage();
    // What it shows: an unknown layout selects the first one; the tracks in tens.
    EXPECT_EQ(page.LayoutView->currentRow(), 0);
    EXPECT_EQ(page.LayoutView->count(), layouts.Items.Count());
    EXPECT_EQ(page.MonthContrastTrack->value(), 25);
    EXPECT_EQ(page.TransparencyTrack->value(), 19);
    EXPECT_EQ(page.NotesTransparencyTrack->value(), 0);
    Take();

    struct Row {
        const char* what;
        std::function<void()> act;
        std::function<bool()> stored;
        const char* command;
    };
    const std::string secondLayout = page.LayoutView->item(3)->data(Qt::UserRole).toString().toStdString();
    const Row rows[] = {
        {"layout", [&] { page.LayoutView->setCurrentRow(3); }, [&] { return d.LayoutID == secondLayout; },
         "layout"},
        {"font", [&] { page.CalFontBox->setCurrentFont(QFont("DejaVu Serif")); },
         [&] {
             return d.WorkingMonthFontStyle().Font->Name == "DejaVu Serif" &&
                    d.WorkingMonthStyle().Font->Name == "DejaVu Serif" &&
                    d.MonthFontStyle->Font->Name == "DejaVu Serif";
         },
         "style"},
        {"bold", [&] { page.CalBoldBtn->setChecked(!page.CalBoldBtn->isChecked()); },
         [&] {
             return ((d.WorkingMonthFontStyle().Font->Style >> fsBold) & 1) == page.CalBoldBtn->isChecked() &&
                    d.MonthFontStyle->Font->Style == d.WorkingMonthFontStyle().Font->Style;
         },
         "style"},
        {"italic", [&] { page.CalItalicBtn->setChecked(true); },
         [&] { return (d.WorkingMonthFontStyle().Font->Style >> fsItalic) & 1; }, "style"},
        {"leading", [&] { page.DaySpaceBox->setCurrentIndex(4); },
         [&] { return d.WorkingMonthStyle().DaySpace == 4 && d.MonthStyle->DaySpace == 4; }, "style"},
        {"contrast 24", [&] { page.MonthContrastTrack->setValue(24); },
         [&] {
             return d.WorkingMonthContrast().BlendContrast == 240 && d.MonthContrast->BlendContrast == 240;
         },
         "style"},
        {"contrast 25", [&] { page.MonthContrastTrack->setValue(25); },
         [&] { return d.WorkingMonthContrast().BlendContrast == 255; }, "style"},
        {"background 0", [&] { page.TransparencyTrack->setValue(0); },
         [&] { return d.WorkingMonthAlpha().BgAlpha == 255 && d.MonthAlpha->BgAlpha == 255; }, "style"},
        {"background 25", [&] { page.TransparencyTrack->setValue(25); },
         [&] { return d.WorkingMonthAlpha().BgAlpha == 0; }, "style"},
        {"notes 25", [&] { page.NotesTransparencyTrack->setValue(25); },
         [&] { return d.WorkingNotesAlpha().NotesAlpha == 0 && d.NotesAlpha->NotesAlpha == 0; }, "style"},
    };
    // Each change is stored and written at once, not when the window closes.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int savesBefore = saves;
        row.act();
        EXPECT_TRUE(row.stored());
        EXPECT_EQ(saves, savesBefore + 1);
        EXPECT_EQ(Take(), (std::vector<Raised>{{1, row.command, ""}}));
    }
    EXPECT_EQ(Mon(0).Design->LayoutID, kDefaultLayout);  // the other monitor keeps its own

    // The colours dialog: confirmed, both colour sets and the choice; cancelled, nothing.
    bool confirm = true;
    input.EditColors = [&](QWidget*, bool& useDefault, TXCalendarColors& colors) {
        useDefault = false;
        colors.DayColor = 0x123456;
        return confirm;
    };
    Open();
    dialog->SelectMonitor(1);
    Take();
    dialog->LayoutPage()->ColorsBtn->click();
    EXPECT_FALSE(d.UseDefaultColors);
    EXPECT_EQ(d.MonthColors->CalendarColors->DayColor, 0x123456u);
    EXPECT_EQ(d.WorkingMonthColors().CalendarColors->DayColor, 0x123456u);
    EXPECT_EQ(Take(), (std::vector<Raised>{{1, "image_style", ""}}));
    confirm = false;
    d.UseDefaultColors = true;
    dialog->LayoutPage()->ColorsBtn->click();
    EXPECT_TRUE(d.UseDefaultColors);
    EXPECT_TRUE(Take().empty());
}

// The photo images page: frequency and order are kept without a command, the image position raises "image",
// the thumbnail size "refresh" (not when it is the size already set), the groups' checks are kept at once.
TEST_F(DesignDialogTest, PhotoImagesPage) {
    TXFotoDesignDlg& w = Open();
    TXFotoImagesFre& page = *w.ImagesPage();
    TXFotoPackIniObject& fp = *Mon(0).FotoPack;
    ASSERT_EQ(page.GroupCount(), 2);
    page.FrequencyBox->setCurrentIndex(3);
    EXPECT_EQ(fp.Frequency, wfHourly);
    page.RandomImagesBtn->setChecked(true);
    EXPECT_TRUE(fp.RandomImages);
    EXPECT_TRUE(Take().empty());
    EXPECT_GE(saves, 2);
    page.PositionBox->setCurrentIndex(2);
    EXPECT_EQ(Mon(0).Design->ImagePosition, ipStretch);
    EXPECT_EQ(Take(), (std::vector<Raised>{{0, "image", ""}}));
    page.ThnSizeBox->setCurrentIndex(static_cast<int>(fp.ThnSize));  // the same size: nothing
    EXPECT_TRUE(Take().empty());
    page.ThnSizeBox->setCurrentIndex(2);
    EXPECT_EQ(fp.ThnSize, thnLarge);
    EXPECT_EQ(Take(), (std::vector<Raised>{{0, "refresh", ""}}));
    EXPECT_EQ(page.GroupList(0)->iconSize(), QSize(192, 128));
    page.MyImagesBtn->click();
    EXPECT_EQ(Take(), (std::vector<Raised>{{0, "my_images", ""}}));

    // Unchecking a pack, then all photos of the other; then selecting a photo checks it and its pack.
    const int a = page.GroupPack(0) == "A" ? 0 : 1, b = 1 - a;
    page.GroupCheck(a)->setChecked(false);
    EXPECT_EQ(fp.UnCheckedGroups, (TXStrings{"A"}));
    EXPECT_EQ(Take(), (std::vector<Raised>{{0, "image", ""}}));
    page.SetCurrentGroup(b);
    page.ImgUncheckAllBtn->click();
    EXPECT_EQ(settings->Desktop->Fotos.Count(), 2);
    EXPECT_TRUE(settings->Desktop->Fotos.FindByName(Photo("B", 1))->Hidden & 1);
    Take();
    page.SelectPhoto(Photo("A", 2));
    EXPECT_TRUE(fp.UnCheckedGroups.empty());
    EXPECT_TRUE(page.GroupCheck(a)->isChecked());
    EXPECT_EQ(Take(), (std::vector<Raised>{{0, "image", Photo("A", 2)}}));
    page.SetCurrentGroup(b);
    page.ImgCheckAllBtn->click();
    EXPECT_FALSE(settings->Desktop->Fotos.FindByName(Photo("B", 1))->Hidden & 1);
    // Collapsing a group is kept too.
    page.GroupList(a)->parentWidget()->findChild<QToolButton*>()->click();
    EXPECT_EQ(fp.ClosedGroups, (TXStrings{"A"}));
}

// The selected photo's buttons: disabled while no photo is selected, then "copyright", "print" and "delete"
// with the photo for the first monitor, whichever monitor the page shows; named and explained by their
// captions, and reached with the keyboard.
TEST_F(DesignDialogTest, PhotoButtons) {
    TXFotoDesignDlg& w = Open();
    w.SelectMonitor(1);
    Take();
    TXFotoImagesFre& page = *w.ImagesPage();
    const std::vector<std::pair<QPushButton*, std::string>> buttons = {
        {page.InfoBtn, "copyright"}, {page.PrintBtn, "print"}, {page.DeleteBtn, "delete"}};
    for (const auto& [button, command] : buttons) {
        SCOPED_TRACE(command);
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(button->accessibleName(), Spoken(button->text()));
        EXPECT_EQ(button->toolTip(), button->accessibleName());
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);
        EXPECT_FALSE(button->accessibleName().isEmpty());
    }
    const int b = page.GroupPack(0) == "B" ? 0 : 1;
    page.GroupList(b)->setCurrentRow(1);
    ASSERT_EQ(page.SelectedPhotoName(), Photo("B", 1));
    for (const auto& [button, command] : buttons) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(button->isEnabled());
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        EXPECT_EQ(Take(), (std::vector<Raised>{{0, command, Photo("B", 1)}}));
    }
    EXPECT_EQ(Mon(1).FotoPack->ActiveImage, "");  // the buttons choose no photo
}

struct AnsweringMessages : IXMessages {
    int Show(TXMessageKind kind, const std::string& text, const std::vector<std::string>&) override {
        shown.emplace_back(kind, text);
        return answer;
    }
    std::vector<std::pair<TXMessageKind, std::string>> shown;
    int answer = 0;
};

// Deleting a photo's pack: only a pack file in the given picture folders goes, after Yes to a question that
// lists the pack's photos; a pack elsewhere (the program's own) and an unknown photo are refused with a
// message and nothing is asked.
TEST_F(DesignDialogTest, DeletePackRules) {
    fs::create_directories(dir / "bin" / "Pictures");
    headers->SearchFolders.push_back((dir / "bin" / "Pictures").string() + "/");
    const std::vector<std::string> folders = {(dir / "Pictures").string() + "/",
                                              (dir / "MyPictures").string() + "/"};
    struct Case {
        const char* name;
        std::string id;  // the pack of the photo; empty: a photo no pack holds
        fs::path file;
        int answer;
        TXDeletePackResult result;
        std::vector<TXMessageKind> asked;
    };
    const std::vector<Case> cases = {
        {"in the data folder, yes",
         "A",
         dir / "Pictures" / "a.wfp",
         0,
         TXDeletePackResult::Deleted,
         {TXMessageKind::Question}},
        {"in the data folder, no",
         "A",
         dir / "Pictures" / "a.wfp",
         1,
         TXDeletePackResult::Declined,
         {TXMessageKind::Question}},
        {"the question closed",
         "A",
         dir / "Pictures" / "a.wfp",
         -1,
         TXDeletePackResult::Declined,
         {TXMessageKind::Question}},
        {"the program's own pack",
         "D",
         dir / "bin" / "Pictures" / "d.wfp",
         0,
         TXDeletePackResult::Refused,
         {TXMessageKind::Warning}},
        {"an unknown photo", "", {}, 0, TXDeletePackResult::Refused, {TXMessageKind::Warning}},
    };
    AnsweringMessages messages;
    SetMessages(&messages);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritePack("a.wfp", "A", 3);
        WritePack("../bin/Pictures/d.wfp", "D", 1);
        headers->Refresh();
        messages.shown.clear();
        messages.answer = c.answer;
        const std::string photo = c.id.empty() ? (dir / "Pictures" / "gone.wfp!p0").string() : Photo(c.id, 0);
        ASSERT_FALSE(photo.empty());
        EXPECT_EQ(DeletePhotoPack(*headers, photo, folders), c.result);
        std::vector<TXMessageKind> asked;
        for (const auto& [kind, text] : messages.shown) asked.push_back(kind);
        EXPECT_EQ(asked, c.asked);
        if (c.asked.front() == TXMessageKind::Question)
            EXPECT_NE(messages.shown.front().second.find("p2"), std::string::npos)  // the photos are listed
                << messages.shown.front().second;
        if (!c.file.empty()) EXPECT_EQ(fs::exists(c.file), c.result != TXDeletePackResult::Deleted);
        EXPECT_TRUE(fs::exists(dir / "Pictures" / "b.wfp"));  // the other pack stays
    }
    SetMessages(nullptr);
}

// A pack installed while the window is open shows up in the list; the checks made so far stay.
TEST_F(DesignDialogTest, APackInstalledWhileOpenIsListed) {
    TXFotoDesignDlg& w = Open();
    w.ImagesPage()->GroupCheck(0)->setChecked(false);
    const std::string unchecked = w.ImagesPage()->GroupPack(0);
    WritePack("c.wfp", "C", 1);
    headers->Refresh();
    w.PacksChanged();
    ASSERT_EQ(w.ImagesPage()->GroupCount(), 3);
    for (int g = 0; g < 3; ++g)
        EXPECT_EQ(w.ImagesPage()->GroupCheck(g)->isChecked(), w.ImagesPage()->GroupPack(g) != unchecked);
    EXPECT_EQ(w.ImagesPage()->GroupList(2)->count() + w.ImagesPage()->GroupList(1)->count() +
                  w.ImagesPage()->GroupList(0)->count(),
              6);
}

// The options page: icon transparency never below 50, the three sizes, each control's visibility and hot key.
TEST_F(DesignDialogTest, OptionsPage) {
    TXFotoDesignDlg& w = Open();
    w.SelectMonitor(1);
    Take();
    TXFotoLEOptionsFre& page = *w.OptionsPage();
    TXFotoDeskIconIniObject& icons = *Mon(1).DeskIcons;
    page.IconTransparencyTrack->setValue(0);
    EXPECT_EQ(page.IconTransparencyTrack->value(), 5);
    EXPECT_EQ(icons.IconAlpha, 50);
    page.IconTransparencyTrack->setValue(25);
    EXPECT_EQ(icons.IconAlpha, 255);
    EXPECT_EQ(Take(), (std::vector<Raised>{{1, "image_style", ""}, {1, "image_style", ""}}));
    for (auto [line, size] : {std::pair{0, 48}, std::pair{2, 24}, std::pair{1, 32}}) {
        page.IconSizeBox->setCurrentIndex(line);
        EXPECT_EQ(icons.IconSize, size);
    }
    Take();
    page.VisibleBox("photo")->setChecked(false);
    ASSERT_NE(icons.Controls.FindByName("photo"), nullptr);
    EXPECT_FALSE(icons.Controls.FindByName("photo")->Visible);
    EXPECT_EQ(Take(), (std::vector<Raised>{{1, "image_style", ""}}));
    saves = 0;
    page.HotKeyEdit("next")->setKeySequence(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
    EXPECT_EQ(icons.Controls.FindByName("next")->HotKey, 0x4000 | 0x8000 | 'N');
    EXPECT_TRUE(Take().empty());  // a hot key needs no new picture
    EXPECT_GE(saves, 1);
    // Shift alone is no modifier for a desktop-wide key: the field stays empty.
    page.HotKeyEdit("prev")->setKeySequence(QKeySequence(Qt::SHIFT | Qt::Key_P));
    EXPECT_TRUE(page.HotKeyEdit("prev")->keySequence().isEmpty());
    EXPECT_EQ(icons.Controls.FindByName("prev"), nullptr);
    page.HotKeyEdit("prev")->setKeySequence(QKeySequence(Qt::Key_F7));
    EXPECT_EQ(icons.Controls.FindByName("prev")->HotKey, 0x76);
    // Shown again for the monitor, the fields hold what was stored.
    w.SelectMonitor(0);
    EXPECT_TRUE(page.VisibleBox("photo")->isChecked());
    w.SelectMonitor(1);
    EXPECT_FALSE(page.VisibleBox("photo")->isChecked());
    EXPECT_EQ(page.HotKeyEdit("next")->keySequence(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));

    // Each control shows the icon the desktop shows for it, at the screen's own pixels.
    for (const auto& [name, text] : TXFotoLEOptionsFre::ControlNames()) {
        SCOPED_TRACE(name);
        auto* icon = page.findChild<QLabel*>(QString::fromStdString("Icon:" + name));
        ASSERT_NE(icon, nullptr);
        TXBitmap painted;
        const bool drawn = PaintDeskIcon(name, 32, painted);
        EXPECT_EQ(icon->pixmap().isNull(), !drawn);
        if (drawn) {
            EXPECT_EQ(icon->pixmap().width(), qRound(32 * icon->devicePixelRatioF()));
            EXPECT_EQ(icon->pixmap().deviceIndependentSize(), QSizeF(32, 32));
        }
    }
}

// "Other Settings": confirmed, the settings take the dialog's formats and every monitor's calendars are
// composed again; cancelled, nothing changes.
TEST_F(DesignDialogTest, OtherSettingsWriteTheDateFormats) {
    bool confirm = true;
    int shown = 0;
    input.EditFormats = [&](QWidget*, TXFormatSettingsObject& formats) {
        ++shown;
        EXPECT_EQ(formats.LongMonthNames[0], settings->CalendarFormat->LongMonthNames[0]);
        formats.FirstDay = 3;
        formats.LongMonthNames[0] = "Primus";
        return confirm;
    };
    TXFotoDesignDlg& w = Open();
    w.SelectMonitor(1);
    Take();
    w.OptionsPage()->OtherBtn->click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(settings->CalendarFormat->FirstDay, 3);
    EXPECT_EQ(settings->CalendarFormat->LongMonthNames[0], "Primus");
    EXPECT_EQ(Take(), (std::vector<Raised>{{0, "layout", ""}, {1, "layout", ""}}));
    EXPECT_GE(saves, 1);
    confirm = false;
    settings->CalendarFormat->FirstDay = 7;
    w.OptionsPage()->OtherBtn->click();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(settings->CalendarFormat->FirstDay, 7);
    EXPECT_TRUE(Take().empty());
}

// The date formats dialog: a language fills in its names, first day and formats, which the sample shows;
// the first day and the formats can be set apart from it; the system's formats come back with one button.
TEST_F(DesignDialogTest, TheDateFormatsDialog) {
    auto formats = MakeOwned<TXFormatSettingsObject>();
    FillFormatsOfLocale(*formats, QLocale(QLocale::English, QLocale::UnitedStates));
    formats->LongMonthNames[4] = "Maius";  // names of no language
    TXFormatsDialog dialog(*formats);
    EXPECT_EQ(dialog.LanguageBox->currentIndex(), 0);  // "(as set)"
    EXPECT_EQ(dialog.FirstDayBox->currentIndex(), 6);  // Sunday
    dialog.ChooseLanguage("de_DE");
    const TXFormatSettingsObject& f = dialog.Formats();
    EXPECT_EQ(f.LongMonthNames[0], "Januar");
    EXPECT_EQ(f.LongDayNames[1], "Montag");
    EXPECT_EQ(f.FirstDay, 1);
    EXPECT_EQ(dialog.FirstDayBox->currentIndex(), 0);
    EXPECT_EQ(dialog.LanguageBox->currentData().toString(), "de_DE");
    EXPECT_EQ(dialog.LongDateEdit->text().toStdString(), f.LongDateFormat);
    dialog.FirstDayBox->setCurrentIndex(6);
    EXPECT_EQ(f.FirstDay, 7);
    dialog.LongDateEdit->setText("dddd d. MMMM");
    emit dialog.LongDateEdit->textEdited(dialog.LongDateEdit->text());
    EXPECT_EQ(f.LongDateFormat, "dddd d. MMMM");
    const QDate today = QDate::currentDate();
    EXPECT_TRUE(dialog.SampleLabel->text().startsWith(
        QLocale(QLocale::German, QLocale::Germany).standaloneDayName(today.dayOfWeek()) + " " +
        QString::number(today.day()) + ". " + QLocale(QLocale::German).standaloneMonthName(today.month())))
        << dialog.SampleLabel->text().toStdString();
    dialog.ChooseLanguage("no such language");  // changes nothing
    EXPECT_EQ(f.LongMonthNames[0], "Januar");
    dialog.SystemBtn->click();
    auto system = MakeOwned<TXFormatSettingsObject>();
    FillFormatsOfLocale(*system, QLocale::system());
    EXPECT_EQ(f.LongMonthNames[0], system->LongMonthNames[0]);
    EXPECT_EQ(f.FirstDay, system->FirstDay);
    for (QWidget* c : {static_cast<QWidget*>(dialog.LanguageBox), static_cast<QWidget*>(dialog.FirstDayBox),
                       static_cast<QWidget*>(dialog.ShortDateEdit),
                       static_cast<QWidget*>(dialog.LongDateEdit), static_cast<QWidget*>(dialog.SystemBtn)})
        EXPECT_FALSE(c->accessibleName().isEmpty()) << c->objectName().toStdString();
    if (const char* folder = std::getenv("VEXA_SCREENSHOTS")) {
        dialog.show();
        QCoreApplication::processEvents();
        dialog.grab().save(QString::fromLocal8Bit(folder) +
                           QStringLiteral("/formats-%1.png").arg(qRound(dialog.devicePixelRatioF() * 100)));
    }
}

// The script box lists what the calendar font writes; a script narrows the fonts offered to those that write
// it without touching the stored font; a font that does not write it brings every font back.
TEST_F(DesignDialogTest, TheScriptBoxNarrowsTheFonts) {
    Mon(0).Design->WorkingMonthFontStyle().Font->Name = "DejaVu Sans";
    TXFotoDesignDlg& w = Open();
    TXFotoLEDesignFre& page = *w.LayoutPage();
    ASSERT_EQ(page.CalFontBox->currentFont().family(), "DejaVu Sans");
    EXPECT_EQ(page.CalFontCharsetBox->currentIndex(), 0);
    const int cyrillic = page.CalFontCharsetBox->findData(static_cast<int>(QFontDatabase::Cyrillic));
    ASSERT_GT(cyrillic, 0);
    EXPECT_GT(page.CalFontCharsetBox->findData(static_cast<int>(QFontDatabase::Greek)), 0);
    EXPECT_EQ(page.CalFontCharsetBox->findData(static_cast<int>(QFontDatabase::Japanese)), -1);
    const std::string stored = Mon(0).Design->WorkingMonthFontStyle().Font->Name;
    page.CalFontCharsetBox->setCurrentIndex(cyrillic);
    emit page.CalFontCharsetBox->activated(cyrillic);
    EXPECT_EQ(page.CalFontBox->writingSystem(), QFontDatabase::Cyrillic);
    EXPECT_EQ(page.CalFontBox->currentFont().family(), "DejaVu Sans");
    EXPECT_EQ(Mon(0).Design->WorkingMonthFontStyle().Font->Name, stored);
    EXPECT_TRUE(Take().empty());
    // A font that writes the script keeps it; one that does not returns the box to "(Default)".
    page.CalFontBox->setCurrentFont(QFont("DejaVu Serif"));
    EXPECT_EQ(Mon(0).Design->WorkingMonthFontStyle().Font->Name, "DejaVu Serif");
    EXPECT_EQ(page.CalFontCharsetBox->currentData().toInt(), static_cast<int>(QFontDatabase::Cyrillic));
    EXPECT_EQ(Take(), (std::vector<Raised>{{0, "style", ""}}));
    page.CalFontBox->setWritingSystem(QFontDatabase::Any);
    page.CalFontBox->setCurrentFont(QFont("Standard Symbols PS"));
    EXPECT_EQ(page.CalFontCharsetBox->currentIndex(), 0);
    EXPECT_EQ(page.CalFontBox->writingSystem(), QFontDatabase::Any);
    EXPECT_EQ(Mon(0).Design->WorkingMonthFontStyle().Font->Name,
              page.CalFontBox->currentFont().family().toStdString());
}

// The layouts are listed by what they show, each caption once; the stored name stays in the tooltip.
TEST_F(DesignDialogTest, LayoutsAreListedByWhatTheyShow) {
    TXFotoDesignDlg& w = Open();
    QListWidget& view = *w.LayoutPage()->LayoutView;
    ASSERT_EQ(view.count(), layouts.Items.Count());
    std::set<QString> captions;
    std::map<std::string, QString> byName;
    for (int i = 0; i < view.count(); ++i) {
        const QString name = view.item(i)->data(Qt::UserRole).toString();
        EXPECT_NE(view.item(i)->text(), name);
        EXPECT_TRUE(view.item(i)->toolTip().contains(name));
        EXPECT_TRUE(captions.insert(view.item(i)->text()).second) << view.item(i)->text().toStdString();
        byName[name.toStdString()] = view.item(i)->text();
    }
    const std::pair<const char*, const char*> expected[] = {
        {"1", "1 month \u00B7 bottom right"},
        {"1_s", "1 month \u00B7 bottom right\nwith journal"},
        {"1_q_j", "1 month \u00B7 bottom right\nwith notes and journal"},
        {"0", "1 month \u00B7 top right"},
        {"2", "1 month \u00B7 bottom left\nbold"},
        {"3", "1 month \u00B7 bottom right\nlarge \u00B7 day names"},
        {"182", "1 month \u00B7 along the top"},
        {"183", "1 month \u00B7 along the bottom\nbold"},
        {"333", "1 month \u00B7 along the left"},
        {"101", "3 months \u00B7 bottom right"},
        {"103", "3 months \u00B7 top right"},
        {"104_s", "4 months \u00B7 bottom right\nwith journal"},
    };
    for (const auto& [name, caption] : expected) EXPECT_EQ(byName[name].toStdString(), caption) << name;
}

// The selector: only with more than one monitor; switching shows the other monitor's settings and keeps the
// first's; a display change keeps a valid selection and falls back to the first line otherwise.
TEST_F(DesignDialogTest, MonitorSelector) {
    Mon(1).FotoPack->Frequency = wfWeekly;
    TXFotoDesignDlg& w = Open();
    EXPECT_TRUE(w.MonitorBox()->isVisible());
    EXPECT_EQ(w.MonitorBox()->itemText(1).toStdString(), "2. HDMI-1 (1280 × 1024)");
    EXPECT_EQ(w.ImagesPage()->FrequencyBox->currentIndex(), 2);
    w.ImagesPage()->GroupCheck(0)->setChecked(false);
    w.SelectMonitor(1);
    EXPECT_EQ(w.ImagesPage()->FrequencyBox->currentIndex(), 1);
    EXPECT_TRUE(w.ImagesPage()->GroupCheck(0)->isChecked());
    EXPECT_EQ(Mon(0).FotoPack->UnCheckedGroups.size(), 1u);
    w.OpenPage(dpHolidays);
    EXPECT_FALSE(w.MonitorBox()->isVisible());  // the holidays are the same on every monitor
    w.OpenPage(dpLayout);
    EXPECT_TRUE(w.MonitorBox()->isVisible());

    monitors.push_back({"DP-2", 800, 600});
    w.MonitorsChanged();
    EXPECT_EQ(w.Monitor(), 1);
    EXPECT_EQ(w.MonitorBox()->count(), 3);
    monitors.resize(1);
    w.MonitorsChanged();
    EXPECT_EQ(w.Monitor(), 0);
    EXPECT_FALSE(w.MonitorBox()->isVisible());
    Take();
    w.LayoutPage()->TransparencyTrack->setValue(3);
    EXPECT_EQ(Take(), (std::vector<Raised>{{0, "style", ""}}));
}

// The pages in their order; the editions page only where the program has one; Escape closes and the pages
// commit first.
TEST_F(DesignDialogTest, PagesAndClosing) {
    TXFotoDesignDlg& w = Open();
    ASSERT_EQ(w.Tabs()->count(), 4);
    EXPECT_EQ(w.Tabs()->widget(0), w.ImagesPage());
    EXPECT_EQ(w.Tabs()->widget(3), static_cast<QWidget*>(w.HolidaysPage()));
    w.OpenPage(dpEditions);
    EXPECT_EQ(w.CurrentPage(), dpImages);
    input.MakeEditionsPage = [] {
        auto* page = new QWidget;
        page->setObjectName("Editions");
        return page;
    };
    TXFotoDesignDlg& w2 = Open();
    ASSERT_EQ(w2.Tabs()->count(), 5);
    EXPECT_EQ(w2.Tabs()->widget(0)->objectName(), "Editions");
    w2.OpenPage(dpEditions);
    EXPECT_EQ(w2.CurrentPage(), dpEditions);
    EXPECT_FALSE(w2.MonitorBox()->isVisible());
    w2.OpenPage(dpOptions);
    EXPECT_EQ(w2.Tabs()->currentWidget(), w2.OptionsPage());

    int closed = 0;
    w2.OnClosed = [&] { ++closed; };
    QTest::keyClick(&w2, Qt::Key_Escape);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(w2.isVisible());
    EXPECT_GE(saves, 1);
}

// Names and keyboard markers of the dialog as it stands.
void CheckNamesAndMarkers(TXFotoDesignDlg& w) {
    std::set<QChar> common;
    auto marker = [](const QString& text) -> QChar {
        const qsizetype at = text.indexOf(QRegularExpression("&(?!&)"));
        return at >= 0 && at + 1 < text.size() ? text[at + 1].toLower() : QChar();
    };
    for (int t = 0; t < w.Tabs()->count(); ++t)
        EXPECT_TRUE(common.insert(marker(w.Tabs()->tabText(t))).second) << w.Tabs()->tabText(t).toStdString();
    EXPECT_TRUE(common.insert(marker(w.CloseButton()->text())).second);
    for (QLabel* l : w.findChildren<QLabel*>())
        if (l->buddy() == w.MonitorBox()) {
            EXPECT_TRUE(common.insert(marker(l->text())).second);
        }
    for (QWidget* page : {static_cast<QWidget*>(w.ImagesPage()), static_cast<QWidget*>(w.LayoutPage()),
                          static_cast<QWidget*>(w.OptionsPage()), static_cast<QWidget*>(w.HolidaysPage())}) {
        SCOPED_TRACE(page->objectName().toStdString());
        std::set<QChar> seen = common;
        std::vector<QString> texts;
        for (QLabel* l : page->findChildren<QLabel*>())
            if (l->buddy()) texts.push_back(l->text());
        for (QAbstractButton* b : page->findChildren<QAbstractButton*>()) texts.push_back(b->text());
        for (const QString& t : texts) {
            const QChar m = marker(t);
            if (m.isNull()) continue;
            // The holidays page is the calendar windows' own: its markers must not clash with the tabs'.
            if (page == static_cast<QWidget*>(w.HolidaysPage()))
                EXPECT_FALSE(common.count(m)) << t.toStdString();
            else
                EXPECT_TRUE(seen.insert(m).second) << t.toStdString();
        }
        if (page == static_cast<QWidget*>(w.HolidaysPage())) continue;
        // Every control that takes the focus has a name, and a labelled one is named by its label.
        for (QWidget* c : page->findChildren<QWidget*>()) {
            if (!(c->focusPolicy() & Qt::TabFocus) || qobject_cast<QAbstractScrollArea*>(c->parentWidget()))
                continue;
            // Parts of other controls (a combo box's list is a window of its own).
            if (c->inherits("QLineEdit") || c->inherits("QScrollBar") || c->window() != &w) continue;
            EXPECT_FALSE(c->accessibleName().isEmpty())
                << c->metaObject()->className() << " " << c->objectName().toStdString();
        }
        for (QLabel* l : page->findChildren<QLabel*>())
            if (l->buddy() && !l->buddy()->objectName().startsWith("HotKey:")) {
                EXPECT_EQ(l->buddy()->accessibleName(), Spoken(l->text())) << l->text().toStdString();
            }
        for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
            if (!b->text().isEmpty() && !b->objectName().startsWith("Visible:")) {
                EXPECT_EQ(b->accessibleName(), Spoken(b->text())) << b->text().toStdString();
            }
    }
}

// Every control is said by its caption, every page's keyboard markers are distinct (with those of the tabs,
// the selector and Close), and each page is pictured when VEXA_SCREENSHOTS names a folder.
TEST_F(DesignDialogTest, NamesMarkersAndPictures) {
    for (uint32_t lg : {7u, 9u}) {  // German, then English (pictured)
        SCOPED_TRACE(lg);
        ASSERT_GE(languages->IndexOf(lg), 0);
        languages->MakeCurrent(languages->IndexOf(lg));
        CheckNamesAndMarkers(Open());
    }
    TXFotoDesignDlg& w = *dialog;
    if (const char* folder = std::getenv("VEXA_SCREENSHOTS"))
        for (int t = 0; t < w.Tabs()->count(); ++t) {
            w.Tabs()->setCurrentIndex(t);
            QCoreApplication::processEvents();
            w.grab().save(
                QString::fromLocal8Bit(folder) +
                QStringLiteral("/design-%1-%2.png").arg(t).arg(qRound(w.devicePixelRatioF() * 100)));
        }
}

}  // namespace
}  // namespace vx
