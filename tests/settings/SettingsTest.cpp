#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "mock/AllKinds.h"
#include "mock/ManualLoop.h"
#include "vexa/core/XSystem.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/storage/XFiler.h"
#include "vexa/storage/XObjectForm.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

class SettingsTest : public test::ManualLoopTest {
protected:
    void SetUp() override {
        ManualLoopTest::SetUp();
        RegisterSettingsClasses();
        dir = fs::temp_directory_path() / (std::string("vexa-settings-") +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "vexa.ini").string();
    }
    void TearDown() override {
        fs::remove_all(dir);
        ManualLoopTest::TearDown();
    }
    std::unique_ptr<TXFotoDeskIni> Fresh() {
        auto ini = MakeComponent<TXFotoDeskIni>();
        return std::unique_ptr<TXFotoDeskIni>(ini.release());
    }
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    fs::path dir;
    std::string file;
};

TEST_F(SettingsTest, ANewSettingsTreeStartsWithTheShippedDefaults) {
    auto ini = Fresh();
    EXPECT_EQ(ini->lgID, 9u);
    EXPECT_TRUE(ini->RunAtStartup);
    EXPECT_EQ(ini->Print->PageWidth, 21000);
    EXPECT_EQ(ini->Print->Margins->Left, 2500);
    EXPECT_EQ(ini->Desktop->SlideInterval, 5);
    EXPECT_TRUE(ini->Desktop->TransparentIcons);
    TXFotoDeskMonitorIniItem* m = ini->Desktop->Monitor(0);
    EXPECT_EQ(m->DeskIcons->IconAlpha, 128);
    EXPECT_EQ(m->Design->LayoutID, "1_s");
    EXPECT_EQ(m->Design->ImagePosition, ipCustom);
    EXPECT_EQ(m->Design->MonthColors->Name(), "DefaultMonth");
    EXPECT_EQ(m->Design->MonthColors->CalendarColors->SundayBgColor, 0x0020C2);
    EXPECT_EQ(m->Design->MonthStyle->DaySpace, 2);
    EXPECT_EQ(m->Design->MonthAlpha->BgAlpha, 63);
    EXPECT_EQ(m->Design->NotesAlpha->NotesAlpha, 127);
    EXPECT_FALSE(m->Design->ShowNotes->Visible);
    EXPECT_EQ(m->FotoPack->Frequency, wfDaily);
    EXPECT_EQ(m->FotoPack->Interval, 1u);
    EXPECT_EQ(ini->PrintDesign->prnMonthStyle->BorderStyle, bsFlat);
    EXPECT_EQ(ini->PrintDesign->prnMonthColors->CalendarColors->BgColor, 0xEAF3EE);
    EXPECT_EQ(ini->CalendarFormat->LongMonthNames[11], "December");
    EXPECT_EQ(ini->CalendarFormat->ClassType().Properties().Count(), 62);
}

TEST_F(SettingsTest, DefaultsSurviveASaveAndALoad) {
    auto ini = Fresh();
    ini->Desktop->Monitor(1);
    ASSERT_TRUE(ini->SaveToFile(file, 1));
    std::string bytes;
    ReadFileBytes(file, bytes);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x78);  // zlib
    auto back = Fresh();
    ASSERT_TRUE(back->LoadFromFile(file));
    EXPECT_EQ(test::Describe(*back), test::Describe(*ini));
    EXPECT_EQ(back->Desktop->Monitors.Count(), 2);
}

// The user's choices that equal a class's own initial value but not the one the settings start from: notes
// shown, an opaque calendar (on the wallpaper and in print), no contrast, no day shadow.
TEST_F(SettingsTest, ChoicesEqualToAClassDefaultSurviveASaveAndALoad) {
    auto ini = Fresh();
    TXFotoDesignIniObject& d = *ini->Desktop->Monitor(0)->Design;
    d.ShowNotes->Visible = true;
    d.MonthAlpha->BgAlpha = 255;
    d.MonthAlpha->UseBgAlpha = false;
    d.NotesAlpha->NotesAlpha = 255;
    d.MonthContrast->BlendContrast = 0;
    d.MonthStyle->DaySpace = 0;
    ini->PrintDesign->prnMonthAlpha->UseBgAlpha = false;
    ASSERT_TRUE(ini->SaveToFile(file, 1));
    auto back = Fresh();
    ASSERT_TRUE(back->LoadFromFile(file));
    EXPECT_EQ(test::Describe(*back), test::Describe(*ini));
    EXPECT_TRUE(back->Desktop->Monitor(0)->Design->ShowNotes->Visible);
}
TEST_F(SettingsTest, PlainXmlByteOrderMarkAndPlainTextFormsAreRead) {
    auto ini = Fresh();
    ini->Desktop->SlideInterval = 9;
    std::string xml = WriteComponentXml(*ini, "", true);
    struct Case {
        const char* name;
        std::string bytes;
    };
    for (const Case& c : {Case{"plain", xml}, Case{"bom", "\xEF\xBB\xBF" + xml},
                          Case{"text",
                               "object Other: TSomethingElse\r\n  Desktop.SlideInterval = 9\r\n"
                               "  RunAtStartup = False\r\nend\r\n"}}) {
        Write("vexa.ini", c.bytes);
        auto back = Fresh();
        EXPECT_TRUE(back->LoadFromFile(file)) << c.name;
        EXPECT_EQ(back->Desktop->SlideInterval, 9) << c.name;
    }
}

TEST_F(SettingsTest, ValidationCorrectsOutOfRangeValues) {
    auto ini = Fresh();
    TXFotoDeskMonitorIniItem* m = ini->Desktop->Monitor(0);
    m->DeskIcons->IconSize = 40;
    m->DeskIcons->IconAlpha = 10;
    m->Design->MonthColors->SetNameText("Renamed");
    m->Design->MonthStyle->BorderStyle = bsRaised;
    m->FotoPack->UnCheckedGroups = {"b", "a", "b"};
    std::string xml = WriteComponentXml(*ini, "", true);  // written as they are, without validation
    Write("vexa.ini", xml);
    auto back = Fresh();
    ASSERT_TRUE(back->LoadFromFile(file));
    TXFotoDeskMonitorIniItem* b = back->Desktop->Monitor(0);
    EXPECT_EQ(b->DeskIcons->IconSize, 32);
    EXPECT_EQ(b->DeskIcons->IconAlpha, 50);
    EXPECT_EQ(b->Design->MonthColors->Name(), "DefaultMonth");
    EXPECT_EQ(b->Design->MonthStyle->BorderStyle, bsFlat);
    EXPECT_EQ(b->FotoPack->UnCheckedGroups, (TXStrings{"a", "b"}));
}

TEST_F(SettingsTest, NestedBracketsRaiseOneChange) {
    auto ini = Fresh();
    int changes = 0;
    struct C {
        int* n;
        void On(IXNotification*) { ++*n; }
    } c{&changes};
    ini->Observable().AddObserver<TXChangedAspect>(TXObserverHandler::Of<&C::On>(&c));
    ini->BeginUpdate();
    ini->BeginUpdate();
    ini->Desktop->HideIcons = true;
    ini->EndUpdate();
    EXPECT_EQ(changes, 0);
    ini->EndUpdate();
    EXPECT_EQ(changes, 1);
}

TEST_F(SettingsTest, TwoNestedBracketsGiveOneSave) {
    auto ini = Fresh();
    auto wizard = MakeComponent<TXAppWizard>();
    TXAPApp::Instance().DataFolder = WithDelimiter(dir.string());
    int saves = 0;
    struct Counter {
        int* n;
        void On(TXObject*) { ++*n; }
    } counter{&saves};
    wizard->OnSaveIni = TXNotifyEvent::Of<&Counter::On>(&counter);
    wizard->BindSettings(ini.get(), "<data>vexa.ini");
    ini->BeginUpdate();
    ini->BeginUpdate();
    ini->Desktop->SlideInterval = 12;
    ini->EndUpdate();
    ini->Desktop->HideIcons = true;
    ini->EndUpdate();
    EXPECT_EQ(saves, 1);
    auto back = Fresh();
    ASSERT_TRUE(back->LoadFromFile(file));
    EXPECT_EQ(back->Desktop->SlideInterval, 12);
    EXPECT_TRUE(back->Desktop->HideIcons);
    wizard->BindSettings(nullptr, {});
}

// A save that is cut off at its last step: the new settings were written completely to the temporary file,
// then replacing the file failed (as when the disk is pulled or the system refuses the rename).
class InterruptingCommitter : public IXFileCommitter {
public:
    std::string written;  // what the temporary file held when the save was cut off
    bool Commit(const std::string& temp, const std::string&, std::string& error) override {
        std::ifstream in(temp, std::ios::binary);
        written.assign(std::istreambuf_iterator<char>(in), {});
        error = "the device went away";
        return false;
    }
};

// The temporary files in a folder.
std::set<std::string> TempFiles(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".tmp") names.insert(e.path().filename().string());
    return names;
}

TEST_F(SettingsTest, LeftoverTempFilesAndAnInterruptedSave) {
    auto ini = Fresh();
    ini->Desktop->SlideInterval = 7;
    ASSERT_TRUE(ini->SaveToFile(file, 1));
    // A crash in the middle of a later save left a partial temporary file behind.
    Write("vexa.tmp", "\x78\x9C partial");
    ini->Desktop->SlideInterval = 8;
    auto before = Fresh();
    ASSERT_TRUE(before->LoadFromFile(file));
    EXPECT_EQ(before->Desktop->SlideInterval, 7);  // the previous file is intact
    ASSERT_TRUE(ini->SaveToFile(file, 1));         // the leftover does not block saving
    EXPECT_EQ(TempFiles(dir), std::set<std::string>{"vexa.tmp"});
    auto after = Fresh();
    ASSERT_TRUE(after->LoadFromFile(file));
    EXPECT_EQ(after->Desktop->SlideInterval, 8);

    // A save cut off after the new file was written: it fails, the previous file is as it was, and the
    // temporary file with the new settings is gone.
    InterruptingCommitter cut;
    SetFileCommitter(&cut);
    ini->Desktop->SlideInterval = 9;
    const bool saved = ini->SaveToFile(file, 1);
    SetFileCommitter(nullptr);
    EXPECT_FALSE(saved);
    auto cutOff = Fresh();
    TXMemoryStream written(cut.written);
    ASSERT_TRUE(cutOff->LoadFromStream(written));
    EXPECT_EQ(cutOff->Desktop->SlideInterval, 9);  // the save really got that far
    auto kept = Fresh();
    ASSERT_TRUE(kept->LoadFromFile(file));
    EXPECT_EQ(kept->Desktop->SlideInterval, 8);
    EXPECT_EQ(TempFiles(dir), std::set<std::string>{"vexa.tmp"});

    // The same with a rename the system refuses: the target has become a folder with something in it.
    const fs::path blocked = dir / "blocked.ini";
    fs::create_directories(blocked / "inside");
    EXPECT_FALSE(ini->SaveToFile(blocked.string(), 1));
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    EXPECT_EQ(TempFiles(dir), std::set<std::string>{"vexa.tmp"});
}

TEST_F(SettingsTest, MissingOrDamagedFilesKeepTheDefaults) {
    auto ini = Fresh();
    EXPECT_FALSE(ini->LoadFromFile((dir / "none.ini").string()));
    Write("vexa.ini", "\x78\x9C garbage that does not inflate");
    EXPECT_FALSE(ini->LoadFromFile(file));
    EXPECT_EQ(ini->Desktop->SlideInterval, 5);

    // A small file that would inflate to more than any settings are, and a file that large, are refused.
    TXMemoryStream good;
    ASSERT_TRUE(ini->SaveToStream(good, 0));
    std::string padded = good.Bytes();
    padded.insert(padded.find("<objects"), static_cast<size_t>(kMaxSettingsSize), ' ');
    const std::string bomb = ZCompress(padded, clDefaultLevel);
    ASSERT_LT(bomb.size(), 100000u);
    Write("vexa.ini", bomb);
    EXPECT_FALSE(ini->LoadFromFile(file));
    Write("vexa.ini", padded);
    EXPECT_FALSE(ini->LoadFromFile(file));
    Write("vexa.ini", good.Bytes());
    EXPECT_TRUE(ini->LoadFromFile(file));
}

TEST_F(SettingsTest, BackupAndRestoreTheMonthObjects) {
    auto ini = Fresh();
    TXFotoDesignIniObject& d = *ini->Desktop->Monitor(0)->Design;
    ini->Desktop->Backup();
    d.MonthAlpha->BgAlpha = 200;
    d.MonthColors->CalendarColors->BgColor = 0x123456;
    ini->Desktop->Restore();
    EXPECT_EQ(d.MonthAlpha->BgAlpha, 63);
    EXPECT_EQ(d.MonthColors->CalendarColors->BgColor, 0x333333);
}

}  // namespace
}  // namespace vx
