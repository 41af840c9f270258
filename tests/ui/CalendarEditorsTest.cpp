// The calendar windows against a temporary store, off screen: typing writes the pages, browsing writes
// nothing, holidays are deleted and coloured, pictures go into the text without the clipboard, links open
// only for web and mail addresses, every control is named and reachable by keyboard.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "mock/ManualLoop.h"
#include "mock/WidgetsApp.h"
#include "vexa/calendar/XVCalendarStore.h"
#include "vexa/core/XTime.h"
#include "vexa/lang/XLanguageList.h"
#include "vexa/lang/XLg.h"
#include "vexa/resources/XBuiltInLanguages.h"
#include "vexa/rtf/XRichText.h"
#include "vexa/ui/XCalendarEditors.h"
#include "vexa/ui/XMessages.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

// Stands in for the messages service. Each text shown is kept in order in shown and answered with
// answer, so a test sets the reply before the click that asks, then reads afterwards what was
// said.
struct ScriptedMessages : IXMessages {
    int Show(TXMessageKind, const std::string& text, const std::vector<std::string>&) override {
        shown.push_back(text);
        return answer;
    }
    std::vector<std::string> shown;
    int answer = 0;
};

// Each test gets its own store in a temporary folder named after the test, so no test sees
// another's files; SetUp empties that folder before use and TearDown deletes it.
class CalendarEditorsTest : public test::ManualLoopTest {
protected:
    void SetUp() override {
        ManualLoopTest::SetUp();
        test::UseWidgets();
        // Loads every built-in language and makes the one with ID 9 current; the message texts the
        // tests search for, such as "could not be saved", are in that language.
        for (const TXEmbeddedFile& f : BuiltInLanguages()) languages.AddLanguageStream(f.Data, f.Size);
        languages.MakeCurrent(languages.IndexOf(9));
        // The folder is removed before the store opens, so files left by an earlier run that
        // stopped before TearDown cannot change the file counts.
        root =
            fs::temp_directory_path() /
            ("vexa-editors-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        // Messages shown by the editors come to the scripted object; TearDown sets this back to
        // nullptr so nothing later reaches the fixture's object.
        SetMessages(&messages);
        Open();
    }
    void TearDown() override {
        SetMessages(nullptr);
        // The choosers are process-wide; tests replace ChooseColor and ChoosePicture, so resetting
        // them here keeps one test's answers out of the next.
        TXEditorServices::Instance() = {};
        // The store is released before its folder is deleted.
        store.reset();
        fs::remove_all(root);
        ManualLoopTest::TearDown();
    }
    // The store read anew, as by a program started again.
    void Open() {
        // Assigning a new store destroys the old one, so calendars and engine must be taken again
        // from the new store or they would point into freed objects.
        store = std::make_unique<TXVCalendarStore>(root.string());
        // An assertion in a helper returns only from Open; the test goes on after a failed reload.
        ASSERT_TRUE(store->Reload());
        calendars = &store->Calendars();
        engine = &store->Engine();
    }
    std::vector<fs::path> Files(const std::string& ext) const {
        std::vector<fs::path> out;
        // Walks the whole tree under root; ext includes the dot, as in ".xqnote", and files are
        // counted on disk, not in the store.
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.path().extension() == ext) out.push_back(e.path());
        return out;
    }
    // The stored body of a note, as text.
    static std::string Body(TXCustomVNoteObject* note) {
        // A failed load or a body that is not RTF is reported, but the text is still read, so the
        // test's own comparison shows what came back.
        EXPECT_TRUE(note->LoadFully());
        EXPECT_TRUE(IsRtf(note->Description->Bytes())) << note->Description->Bytes();
        return ReadRichText(note->Description->Bytes()).PlainText();
    }
    static void Type(QWidget* widget, const QString& text) {
        // A line break becomes a Return key between lines: "Buy milk\nand bread" types "Buy milk",
        // presses Return, then types "and bread".
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i) QTest::keyClick(widget, Qt::Key_Return);
            QTest::keyClicks(widget, lines[i]);
        }
    }

    TXLanguageList languages;
    ScriptedMessages messages;
    fs::path root;
    std::unique_ptr<TXVCalendarStore> store;
    TXVCalendars* calendars = nullptr;
    TXVActiveCalendarEngine* engine = nullptr;
};

TEST_F(CalendarEditorsTest, TypingInTheQuickNoteWritesItsFile) {
    {
        TXVQuickNoteDialog window(*store);
        window.show();
        EXPECT_TRUE(window.Frame()->isEnabled());
        window.close();
    }
    EXPECT_TRUE(Files(".xqnote").empty()) << "opened and closed without typing: nothing written";
    {
        TXVQuickNoteDialog window(*store);
        window.show();
        Type(window.Frame()->Editor(), "Buy milk\nand bread");
        window.close();
    }
    ASSERT_EQ(Files(".xqnote").size(), 1u);
    // Read anew, so the body and title below come from the written file, not from memory; the
    // title is the note's first line.
    Open();
    TXVQuickNoteObject* note = calendars->QuickNotes->DefaultQuickNote();
    EXPECT_EQ(Body(note), "Buy milk\nand bread");
    EXPECT_EQ(note->DescriptionTitle, "Buy milk");
    // A new window on the re-read store shows the saved text even before it is shown.
    TXVQuickNoteDialog again(*store);
    EXPECT_EQ(again.Frame()->Editor()->toPlainText(), "Buy milk\nand bread");
}

TEST_F(CalendarEditorsTest, TypingOnADaysPageWritesItAndBrowsingWritesNothing) {
    const TXDateTime day = EncodeDate(2026, 3, 5);
    {
        TXVSimpleJournalDialog window(*store);
        window.SetDate(day);
        window.show();
        EXPECT_EQ(window.Calendar()->selectedDate(), QDate(2026, 3, 5));
        EXPECT_EQ(window.Tree()->topLevelItemCount(), 0);
        // Other days chosen in the month calendar, nothing typed.
        window.Calendar()->setSelectedDate(QDate(2026, 3, 9));
        window.Calendar()->setSelectedDate(QDate(2026, 3, 10));
        EXPECT_TRUE(Files(".xjournal").empty());
        window.Calendar()->setSelectedDate(QDate(2026, 3, 5));
        Type(window.Frame()->Editor(), "Spring walk");
        ASSERT_EQ(Files(".xjournal").size(), 1u) << "the first key starts the page";
        EXPECT_EQ(window.Tree()->topLevelItemCount(), 1);
        // Typing on an existing page adds to the same file; the count checked after closing stays
        // one.
        Type(window.Frame()->Editor(), " by the lake");
        window.Calendar()->setSelectedDate(QDate(2026, 3, 6));  // leaving the day saves it
        EXPECT_EQ(window.Frame()->Editor()->toPlainText(), "");
        window.close();
    }
    EXPECT_EQ(Files(".xjournal").size(), 1u);
    EXPECT_TRUE(engine->Changed);
    // days is indexed by day of month minus one: days[4] is 5 March, which got the page, and
    // days[8] is 9 March, which was only browsed.
    EXPECT_EQ(engine->EnsureMonth(2026, 3).days[4].journal != nullptr, true);
    EXPECT_EQ(engine->EnsureMonth(2026, 3).days[8].journal, nullptr);
    Open();
    TXVJournalObject* page = calendars->Journals->FindJournal(day);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Body(page), "Spring walk by the lake");
}

TEST_F(CalendarEditorsTest, DeletingAHolidayRemovesItsFileAndItsDaysFromTheMonth) {
    TXVHolidaysDialog window(*store);
    window.show();
    TXVHolidaysPage* page = window.Page();
    // The buttons are found by object name; clicking "New" writes the holiday's file at once.
    QTest::mouseClick(page->findChild<QPushButton*>("New"), Qt::LeftButton);
    ASSERT_EQ(Files(".xholiday").size(), 1u);
    auto* holiday = dynamic_cast<TXVHolidayObject*>(page->Gear().Event());
    ASSERT_NE(holiday, nullptr);
    // The start date locates the month cell that must be marked as a holiday, at index day - 1.
    const TXDateParts start = DecodeDateTime(holiday->DTStart->DDate);
    EXPECT_TRUE(engine->EnsureMonth(start.year, start.month).days[start.day - 1].holiday);
    // Renaming it renames its node while typing.
    page->Frame()->SummaryBox()->selectAll();
    Type(page->Frame()->SummaryBox(), "Lake day");
    EXPECT_NE(page->Tree()->topLevelItem(0)->text(0).indexOf("Lake day"), -1);
    // The question answered "Cancel": nothing changes.
    messages.answer = 1;
    QTest::mouseClick(page->findChild<QPushButton*>("Delete"), Qt::LeftButton);
    EXPECT_EQ(Files(".xholiday").size(), 1u);
    // Answer 0 takes the first button, so this click deletes.
    messages.answer = 0;
    QTest::mouseClick(page->findChild<QPushButton*>("Delete"), Qt::LeftButton);
    ASSERT_FALSE(messages.shown.empty());
    // The question names the holiday by the summary typed, which shows the rename reached the
    // object before the deletion.
    EXPECT_NE(messages.shown.back().find("Lake day"), std::string::npos) << messages.shown.back();
    EXPECT_TRUE(Files(".xholiday").empty());
    EXPECT_EQ(page->Tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(engine->EnsureMonth(start.year, start.month).days[start.day - 1].holiday);
    window.close();
    // Closing after the deletion must not save the deleted holiday back.
    EXPECT_TRUE(Files(".xholiday").empty()) << "nothing wrote the deleted holiday back";
}

TEST_F(CalendarEditorsTest, AHolidaysCustomColoursAreSaved) {
    {
        TXVHolidaysDialog window(*store);
        window.show();
        QTest::mouseClick(window.Page()->findChild<QPushButton*>("New"), Qt::LeftButton);
        // Switching to the custom type shows the calendar's holiday background and day text colour.
        TXVHolidayFrame* frame = window.Page()->Frame();
        frame->ColorTypeBox()->setCurrentIndex(vdcCustom);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // test emits it to run the page's handler.
        emit frame->ColorTypeBox()->activated(vdcCustom);
        const TXVDayColors& calendar = window.Page()->Gear().Colors;
        // The calendar keeps colours as 0xBBGGRR: the low byte is red, the next green, the high
        // byte blue.
        EXPECT_EQ(frame->CellBackground(),
                  QColor(calendar.HolidayBgColor & 0xFF, (calendar.HolidayBgColor >> 8) & 0xFF,
                         (calendar.HolidayBgColor >> 16) & 0xFF));
        // The "DayColors" button asks twice; a title of "Background" gets 0x12, 0x34, 0x56 and any
        // other title 0xAB, 0xCD, 0xEF.
        TXEditorServices::Instance().ChooseColor = [](QWidget*, const QColor&, const QString& title) {
            return title == "Background" ? QColor(0x12, 0x34, 0x56) : QColor(0xAB, 0xCD, 0xEF);
        };
        QTest::mouseClick(frame->findChild<QPushButton*>("DayColors"), Qt::LeftButton);
        EXPECT_EQ(frame->ColorTypeBox()->currentIndex(), vdcCustom);
        window.close();
    }
    Open();
    ASSERT_EQ(calendars->Holidays->Items.Count(), 1);
    auto* h = static_cast<TXVHolidayObject*>(calendars->Holidays->Items.Node(0));
    ASSERT_TRUE(h->LoadFully());
    EXPECT_EQ(h->ColorType, vdcCustom);
    // QColor(0x12, 0x34, 0x56) packed as 0xBBGGRR gives 0x563412, and 0xAB, 0xCD, 0xEF gives
    // 0xEFCDAB.
    EXPECT_EQ(h->BgColor, 0x563412u);
    EXPECT_EQ(h->TextColor, 0xEFCDABu);
}

// The picture goes into the text directly: what the user copied stays on the clipboard.
TEST_F(CalendarEditorsTest, InsertingAPictureLeavesTheClipboardAlone) {
    const fs::path picture = root / "sun.png";
    // The picture is written into the store's folder, so TearDown removes it with the rest.
    fs::create_directories(root);
    QImage sun(40, 20, QImage::Format_RGB32);
    sun.fill(QColor(255, 200, 0));
    ASSERT_TRUE(sun.save(QString::fromStdString(picture.string())));
    TXEditorServices::Instance().ChoosePicture = [&](QWidget*) {
        return QString::fromStdString(picture.string());
    };
    QApplication::clipboard()->setText("copied before");
    {
        TXVQuickNoteDialog window(*store);
        window.show();
        Type(window.Frame()->Editor(), "Sun: ");
        window.Frame()->InsertPicture();
        EXPECT_EQ(QApplication::clipboard()->text(), "copied before");
        window.close();
    }
    Open();
    TXVQuickNoteObject* note = calendars->QuickNotes->DefaultQuickNote();
    ASSERT_TRUE(note->LoadFully());
    const TXRichDocument doc = ReadRichText(note->Description->Bytes());
    // One paragraph holding two runs: the typed "Sun: " and then the picture.
    ASSERT_EQ(doc.Paragraphs.size(), 1u);
    ASSERT_EQ(doc.Paragraphs[0].Runs.size(), 2u);
    EXPECT_TRUE(doc.Paragraphs[0].Runs[1].IsPicture());
    EXPECT_EQ(doc.Paragraphs[0].Runs[1].Picture.PixelWidth, 32);
}

// A save that fails keeps the window open with the text and says why; it closes once saving works.
TEST_F(CalendarEditorsTest, AFailedSaveKeepsTheWindowAndTheText) {
    TXVQuickNoteDialog window(*store);
    window.show();
    const std::string file = calendars->QuickNotes->DefaultQuickNote()->FilePath;
    fs::create_directories(file);  // a folder where the file goes
    Type(window.Frame()->Editor(), "keep this");
    // With a folder in place of the file the save fails, so this close is refused and one message
    // explains it.
    window.close();
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].find("could not be saved"), std::string::npos) << messages.shown[0];
    EXPECT_EQ(window.Frame()->Editor()->toPlainText(), "keep this");
    fs::remove_all(file);
    // With the folder gone the second close saves, the window goes and a regular file stands at
    // the path.
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(fs::is_regular_file(file));
}

// Another program adds holidays while the holidays page is open and its new holiday is being named (the
// store read anew each time, as the running program does): nothing crashes, nothing is lost, and the page
// keeps the holiday being edited.
TEST_F(CalendarEditorsTest, TheHolidaysPageFollowsAnotherProgramsChanges) {
    // A second store on the same folder acts as the other program; each call adds a one-day
    // holiday on 1 January 2027 plus n and commits it to disk.
    auto addElsewhere = [this](int n) {
        TXVCalendarStore other(root.string());
        other.Reload();
        auto* h = static_cast<TXVHolidayObject*>(other.Calendars().Holidays->AddNewItem());
        h->Summary = "Outside " + std::to_string(n);
        h->DTStart->DateOnly = true;
        h->DTStart->DDate = EncodeDate(2027, 1, 1) + n;
        h->DTEnd->DateOnly = true;
        h->DTEnd->DDate = h->DTStart->DDate;
        // An assertion here returns only from the lambda.
        ASSERT_TRUE(h->Commit());
    };
    {
        TXVHolidaysDialog window(*store);
        window.show();
        TXVHolidaysPage* page = window.Page();
        QTest::mouseClick(page->findChild<QPushButton*>("New"), Qt::LeftButton);
        QPlainTextEdit* summary = page->Frame()->SummaryBox();
        summary->selectAll();
        Type(summary, "Team");
        addElsewhere(0);
        // The running store reads the other program's file; the page must rebuild its list, now
        // two holidays, without dropping the selected one.
        store->Reload();
        EXPECT_EQ(page->Tree()->topLevelItemCount(), 2);
        ASSERT_NE(page->Gear().Event(), nullptr) << "the holiday being named stays selected";
        EXPECT_EQ(summary->toPlainText(), "Team");
        // A hundred rounds of add, reload and one key: every tenth key is a space, the others X,
        // so the summary becomes "Team", 100 keys, then "day".
        for (int n = 1; n <= 100; ++n) {
            addElsewhere(n);
            store->Reload();
            QTest::keyClick(summary, n % 10 == 0 ? Qt::Key_Space : Qt::Key_X);
        }
        Type(summary, "day");
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
    }
    Open();
    // 102 holidays: the one named here, plus the first outside one and the hundred from the loop.
    ASSERT_EQ(calendars->Holidays->Items.Count(), 102);
    int named = 0;
    for (int i = 0; i < calendars->Holidays->Items.Count(); ++i) {
        auto* h = static_cast<TXVHolidayObject*>(calendars->Holidays->Items.Node(i));
        ASSERT_TRUE(h->LoadFully());
        // rfind at 0 tests the prefix; 4 + 100 + 3 = 107 characters means no key was lost to a
        // reload.
        if (h->Summary.rfind("Team", 0) == 0 && h->Summary.size() == 4 + 100 + 3) ++named;
    }
    EXPECT_EQ(named, 1) << "the holiday named while the others came holds every key";
    EXPECT_TRUE(messages.shown.empty());
}

// What is typed is saved a moment after the last key, with the window still open.
TEST_F(CalendarEditorsTest, TheJournalSavesAMomentAfterTyping) {
    const TXDateTime day = EncodeDate(2026, 12, 14);
    TXVSimpleJournalDialog window(*store);
    window.SetDate(day);
    window.show();
    Type(window.Frame()->Editor(), "Snow");  // the first key starts the page
    Type(window.Frame()->Editor(), " on the hills");
    // Reads through a separate store, so only what is on disk counts.
    auto stored = [&] {
        TXVCalendarStore other(root.string());
        other.Reload();
        TXVJournalObject* page = other.Calendars().Journals->FindJournal(day);
        return page ? Body(page) : std::string();
    };
    // The first key starts the page and writes just "S"; the rest waits for the timer.
    EXPECT_EQ(stored(), "S");
    // Waiting runs the event loop past the save delay, with half a second to spare.
    QTest::qWait(kAutoSaveMs + 500);
    EXPECT_EQ(stored(), "Snow on the hills");
    EXPECT_TRUE(window.isVisible());
}

TEST(CalendarEditorLinks, OnlyWebAndMailAddressesOpen) {
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/", true},
        {"http://example.com/a?b", true},
        {"mailto:someone@example.com", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/", false},
        {"smb://server/share", false},
        {"notes.txt", false},
        {"", false},
    };
    // The scheme check ignores case, as the upper-case HTTPS case shows; an empty or relative
    // address opens nothing.
    for (const auto& [url, opens] : cases) EXPECT_EQ(IsOpenableLink(QUrl(url)), opens) << url;
}

TEST(CalendarEditorPrinting, PageSetUpMeasuresAsTheLocale) {
    // Page setup measures in millimetres for Germany and the United Kingdom and in inches for the
    // United States.
    EXPECT_EQ(PageSetupUnit(QLocale(QLocale::German, QLocale::Germany)), QPageLayout::Millimeter);
    EXPECT_EQ(PageSetupUnit(QLocale(QLocale::English, QLocale::UnitedKingdom)), QPageLayout::Millimeter);
    EXPECT_EQ(PageSetupUnit(QLocale(QLocale::English, QLocale::UnitedStates)), QPageLayout::Inch);
}

// Every control has a name for screen readers (its caption, or the tool tip of an icon button) and can be
// reached with the keyboard; the windows open at sizes that fit their content.
TEST_F(CalendarEditorsTest, EveryControlIsNamedAndReachableByKeyboard) {
    TXVQuickNoteDialog note(*store);
    TXVSimpleJournalDialog journal(*store);
    journal.SetDate(EncodeDate(2026, 3, 5));
    TXVHolidaysDialog holidays(*store);
    // "New" gives the holidays page a holiday, so its edit controls are visible and checked too.
    QTest::mouseClick(holidays.Page()->findChild<QPushButton*>("New"), Qt::LeftButton);
    for (QDialog* window : std::initializer_list<QDialog*>{&note, &journal, &holidays}) {
        SCOPED_TRACE(window->objectName().toStdString());
        window->show();
        // The window opens no smaller than the size its layout asks for.
        EXPECT_GE(window->width(), window->minimumSizeHint().width());
        EXPECT_GE(window->height(), window->minimumSizeHint().height());
        // The widgets the Tab key visits.
        std::set<QWidget*> chain;
        QWidget* w = window;
        // Follows the Tab order round to the window; the cap of 500 stops the walk if the chain
        // never returns.
        for (int i = 0; i < 500; ++i) {
            w = w->nextInFocusChain();
            if (w == window) break;
            chain.insert(w);
        }
        int controls = 0;
        for (QWidget* control : window->findChildren<QWidget*>()) {
            const bool interactive =
                qobject_cast<QAbstractButton*>(control) || qobject_cast<QComboBox*>(control) ||
                qobject_cast<QTextEdit*>(control) || qobject_cast<QPlainTextEdit*>(control) ||
                qobject_cast<QAbstractSpinBox*>(control) || qobject_cast<QAbstractItemView*>(control) ||
                qobject_cast<QCalendarWidget*>(control);
            // Only visible controls of the kinds listed above are checked.
            if (!interactive || !control->isVisibleTo(window)) continue;
            // The parts of composite controls (the calendar's own buttons and table, a combo box's list) are
            // the control's.
            bool part = false;
            // Climbs the parents up to the window; any calendar, combo box or spin box on the way
            // makes the widget a part.
            for (QWidget* p = control->parentWidget(); p && p != window; p = p->parentWidget())
                part = part || qobject_cast<QCalendarWidget*>(p) || qobject_cast<QComboBox*>(p) ||
                       qobject_cast<QAbstractSpinBox*>(p);
            if (part) continue;
            ++controls;
            const QString name = control->accessibleName();
            EXPECT_FALSE(name.isEmpty())
                << control->metaObject()->className() << " " << control->objectName().toStdString();
            if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                QString caption = button->text();
                // An ampersand marks the keyboard letter and is not spoken, so it is removed
                // before comparing.
                caption.remove(QLatin1Char('&'));
                // Tool buttons show an icon (or a symbol where the desktop has no icons): their tool tip is
                // the caption.
                if (caption.isEmpty() || qobject_cast<QToolButton*>(button))
                    EXPECT_EQ(name, button->toolTip()) << button->objectName().toStdString();
                else
                    EXPECT_EQ(name, caption) << button->objectName().toStdString();
            }
            EXPECT_TRUE(control->focusPolicy() & Qt::TabFocus)
                << control->metaObject()->className() << " " << name.toStdString();
            EXPECT_TRUE(chain.count(control)) << name.toStdString();
        }
        // More than three controls per window must have been checked, so a search that finds
        // nothing cannot pass.
        EXPECT_GT(controls, 3);
        // VEXA_SCREENSHOTS=folder keeps a picture of each window (run with QT_SCALE_FACTOR=2 for 200 %).
        if (const char* folder = std::getenv("VEXA_SCREENSHOTS"))
            window->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + window->objectName() +
                                QStringLiteral("-%1.png").arg(qRound(window->devicePixelRatioF() * 100)));
    }
}

}  // namespace
}  // namespace vx
