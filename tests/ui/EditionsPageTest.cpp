// The editions page and the catalogue window off screen against the real content server ("vexa-tool serve
// --demo-content" on 127.0.0.1): nothing is asked without a server of the user's, the catalogue is listed
// with its pictures, a pack is downloaded with progress and is then installed (and no longer offered), an
// edition is subscribed to. Pictures of the page at 100 % go to VEXA_SCREENSHOTS when it names a folder
// (run it with QT_SCALE_FACTOR=2 for 200 %).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <chrono>
#include <filesystem>
#include <thread>

#include "mock/ServeProcess.h"
#include "mock/WidgetsApp.h"
#include "vexa/core/XAPApp.h"
#include "vexa/core/XErrors.h"
#include "vexa/core/XMessageLoop.h"
#include "vexa/lang/XLanguageList.h"
#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"
#include "vexa/net/XNetEngine.h"
#include "vexa/net/XServers.h"
#include "vexa/net/XTocFilers.h"
#include "vexa/packs/XFotoPackHeaders.h"
#include "vexa/resources/XBuiltInLanguages.h"
#include "vexa/ui/XEditionsPage.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace vx {
namespace {

namespace fs = std::filesystem;

class EditionsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseWidgets();
        TXMessageLoop::Main().SetOwnerThread(std::this_thread::get_id());
        RegisterTocClasses();
        for (const TXEmbeddedFile& f : BuiltInLanguages()) languages.AddLanguageStream(f.Data, f.Size);
        for (int i = 0; i < languages.LanguageCount(); ++i)
            if (languages.LanguageIDAt(i) == 9) languages.MakeCurrent(i);
        dir =
            fs::temp_directory_path() /
            ("vexa-editions-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        data = dir / "data";
        fs::create_directories(data);
        TXAPApp::Instance().DataFolder = data.string() + "/";
        // The program never asks the built-in placeholder servers.
        DefaultServers().Clear();
        engine = MakeComponent<TXNetEngine>();
        settings = MakeOwned<TXFotoEditionsIniObject>();
        flows = std::make_unique<TXNetContentFlows>(*engine, *settings);
        flows->DataFolder = data.string() + "/";
        flows->ProviderAddress.clear();
        flows->Client.ScreenWidth = 1920;
        flows->Client.ScreenHeight = 1080;
        flows->Client.Version = "2.1.5.0";
        flows->Client.App = "vexa";
        packs.SearchFolders = {(data / "Pictures").string() + "/"};
        packs.Refresh();
        flows->InstalledPacks = &packs;
    }
    void TearDown() override {
        page.reset();
        flows.reset();
        engine.reset();
        TXMessageLoop::Main().ProcessMessages();
        TXAPApp::Finalize();
        fs::remove_all(dir);
    }
    void MakePage() {
        TXEditionsPageInput in;
        in.Engine = engine.get();
        in.Flows = flows.get();
        in.Settings = settings.get();
        in.OnSaveSettings = [this] { ++saved; };
        in.OnPackInstalled = [this](const std::string& path) {
            installed.push_back(path);
            packs.Refresh();
        };
        page = std::make_unique<TXEditionsPage>(in);
        page->resize(620, 440);
        page->show();
    }
    bool RunUntil(const std::function<bool()>& done, int ms = 30000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            TXMessageLoop::Main().ProcessMessages();
            QCoreApplication::processEvents();
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        QCoreApplication::processEvents();
        return true;
    }
    bool Idle() { return !page->Busy() && flows->Running() == 0 && engine->JobCount() == 0; }
    void Picture(const std::string& name) {
        const QByteArray folder = qgetenv("VEXA_SCREENSHOTS");
        if (folder.isEmpty()) return;
        QDir().mkpath(QString::fromLocal8Bit(folder));
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1");
        page->grab().save(QString::fromLocal8Bit(folder) + "/" + QString::fromStdString(name) + "@" + scale +
                          ".png");
    }
    // The demo content folder and a server on it.
    std::unique_ptr<test::TXServeProcess> Serve() {
        const fs::path content = dir / "content";
        const std::string write =
            std::string(VEXA_TOOL) + " serve --demo-content '" + content.string() + "' >/dev/null";
        EXPECT_EQ(std::system(write.c_str()), 0);
        auto serve = std::make_unique<test::TXServeProcess>(VEXA_TOOL, content, dir / "serve.log");
        EXPECT_FALSE(serve->Base().empty()) << "vexa-tool serve did not start";
        return serve;
    }

    TXLanguageList languages;
    fs::path dir, data;
    XComponentPtr<TXNetEngine> engine;
    std::unique_ptr<TXFotoEditionsIniObject> settings;
    std::unique_ptr<TXNetContentFlows> flows;
    TXFotoPackHeaders packs;
    std::unique_ptr<TXEditionsPage> page;
    std::vector<std::string> installed;
    int saved = 0;
};

TEST(ContentServers, ThePlaceholdersNameNoServer) {
    RegisterTocClasses();
    struct Case {
        std::vector<std::string> entries;
        bool names;
        size_t kept;
    };
    const Case cases[] = {
        {{}, false, 0},
        {{"vexa.example", "vexa-content.example", "VEXA-MIRROR1.example"}, false, 0},
        {{"vexa.example", "http://127.0.0.1:8080"}, true, 1},
        {{"content.example.org"}, true, 1},
        {{"ftp://files.example.org"}, false, 1},  // unusable, though no placeholder
    };
    for (const Case& c : cases) {
        auto list = MakeOwned<TXServerCollection>();
        list->Clear();
        for (const std::string& e : c.entries) list->AddServer(e);
        EXPECT_EQ(NamesContentServer(*list), c.names) << c.entries.size();
        EXPECT_EQ(DropPlaceholderServers(*list).Count(), static_cast<int>(c.kept));
    }
    // The settings start with the placeholders only.
    auto settings = MakeOwned<TXFotoEditionsIniObject>();
    EXPECT_FALSE(NamesContentServer(settings->TocServers));
}

TEST_F(EditionsPageTest, WithoutAServerOfTheUsersNothingIsAsked) {
    MakePage();
    const QString none = QString::fromStdString(TXLg::Current().Text(txt::NoContentServer));
    EXPECT_EQ(page->Status()->text(), none);
    EXPECT_TRUE(page->ServerEdit()->text().isEmpty());  // the placeholders are not shown as a server
    page->CheckButton()->click();
    EXPECT_EQ(page->Status()->text(), none);
    EXPECT_EQ(engine->JobCount(), 0);
    EXPECT_FALSE(page->Busy());
    // An address of another kind is refused with the reason; the settings keep their lists.
    page->ServerEdit()->setText("ftp://files.example.org");
    page->CheckButton()->click();
    EXPECT_NE(page->Status()->text().indexOf("ftp://files.example.org"), -1)
        << page->Status()->text().toStdString();
    EXPECT_NE(page->Status()->text().indexOf(kOnlyHttpAddresses), -1) << page->Status()->text().toStdString();
    EXPECT_EQ(engine->JobCount(), 0);
    EXPECT_EQ(settings->TocServers.Item(0)->Domain, "vexa.example");
    // The editions list says how to get editions; every control carries its caption as its name.
    EXPECT_EQ(page->EditionsList().PanelCount(), 0);
    EXPECT_EQ(page->CheckButton()->accessibleName(), "Check Now");
    EXPECT_EQ(page->ServerEdit()->accessibleName(), "Content server");
    EXPECT_FALSE(page->CheckButton()->toolTip().isEmpty());
    Picture("editions-page-no-server");
}

TEST_F(EditionsPageTest, AServerThatDoesNotAnswerIsSaidOnThePage) {
    MakePage();
    page->ServerEdit()->setText("http://127.0.0.1:9");
    page->CheckButton()->click();
    EXPECT_TRUE(page->Busy());
    EXPECT_FALSE(page->CheckButton()->isEnabled());  // one check at a time
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    EXPECT_TRUE(page->CheckButton()->isEnabled());
    EXPECT_NE(page->Status()->text().indexOf("127.0.0.1:9"), -1) << page->Status()->text().toStdString();
    EXPECT_EQ(page->CatalogueList().PanelCount(), 0);
    // The server typed in is the settings' now, alone.
    for (const TXServerCollection* list :
         {&settings->TocServers, &settings->EditionServers, &settings->FotoServers}) {
        ASSERT_EQ(list->Count(), 1);
        EXPECT_EQ(list->Item(0)->Domain, "http://127.0.0.1:9");
    }
    EXPECT_GT(saved, 0);
}

TEST_F(EditionsPageTest, TheCatalogueIsListedAndAPackIsDownloadedWithProgressThenInstalled) {
    auto serve = Serve();
    ASSERT_FALSE(serve->Base().empty());
    MakePage();
    page->ServerEdit()->setText(QString::fromStdString(serve->Base()));
    page->CheckButton()->click();
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    TXCatalogueList& list = page->CatalogueList();
    ASSERT_EQ(list.Names(), std::vector<std::string>{"Nature"}) << page->Status()->text().toStdString();
    EXPECT_EQ(page->Status()->text().toStdString(), TXLg::Current().Text(txt::CatalogueListed, "1"));
    QPushButton* download = list.DownloadButton("Nature");
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(download->accessibleName(), download->text());
    EXPECT_FALSE(download->toolTip().isEmpty());
    // The editions arrived too and are stored in the data folder.
    ASSERT_EQ(page->EditionsList().Names(), std::vector<std::string>{"demo"});
    EXPECT_TRUE(fs::exists(data / "Editions" / "demo.toc"));
    Picture("editions-page");

    // Tab leads from the server's field to Check Now and on to the entries' controls in the order shown.
    page->activateWindow();
    page->ServerEdit()->setFocus();
    std::vector<QWidget*> chain;
    for (QWidget* w = page->ServerEdit()->nextInFocusChain(); w != page->ServerEdit() && chain.size() < 50;
         w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(page.get())) chain.push_back(w);
    ASSERT_GE(chain.size(), 3u);
    EXPECT_EQ(chain[0], page->CheckButton());
    EXPECT_EQ(chain[1], download);
    EXPECT_EQ(chain[2], page->EditionsList().CheckBox("demo", "check"));

    ASSERT_TRUE(list.Download("Nature"));
    EXPECT_FALSE(download->isEnabled());  // one download of an entry at a time
    ASSERT_TRUE(RunUntil([&] { return list.Running() == 0 && engine->JobCount() == 0; }));
    EXPECT_EQ(list.Progress("Nature")->value(), 1000);  // the bar went to its end
    EXPECT_EQ(list.State("Nature")->text().toStdString(), TXLg::Current().Text(txt::PackInstalled));
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_TRUE(fs::exists(data / "Pictures" / "Nature.wfp"));
    EXPECT_TRUE(packs.IsInstalledID("vexa-demo"));  // the pack engine lists it
    Picture("editions-page-installed");

    // Asked again, the catalogue leaves the installed pack out.
    page->CheckButton()->click();
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    EXPECT_EQ(list.PanelCount(), 0);
    EXPECT_EQ(page->Status()->text().toStdString(), TXLg::Current().Text(txt::CatalogueNothingNew));
}

// A copy of the pack that came with the program (in another search folder, its name in other capitals) is
// installed: the catalogue does not offer it again.
TEST_F(EditionsPageTest, APackThatCameWithTheProgramIsNotOffered) {
    auto serve = Serve();
    ASSERT_FALSE(serve->Base().empty());
    const fs::path program = dir / "program" / "Pictures";
    fs::create_directories(program);
    fs::copy_file(dir / "content" / "packs" / "Nature.wfp", program / "NATURE.WFP");
    packs.SearchFolders.insert(packs.SearchFolders.begin(), program.string() + "/");
    packs.Refresh();
    ASSERT_EQ(packs.Count(), 1);
    MakePage();
    page->ServerEdit()->setText(QString::fromStdString(serve->Base()));
    page->CheckButton()->click();
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    EXPECT_EQ(page->CatalogueList().PanelCount(), 0);
    EXPECT_EQ(page->Status()->text().toStdString(), TXLg::Current().Text(txt::CatalogueNothingNew));
    EXPECT_FALSE(fs::exists(data / "Pictures" / "Nature.wfp"));
}

TEST_F(EditionsPageTest, SubscribingToAnEditionStoresTheChoiceAndFetchesItsPacks) {
    auto serve = Serve();
    ASSERT_FALSE(serve->Base().empty());
    MakePage();
    page->ServerEdit()->setText(QString::fromStdString(serve->Base()));
    page->CheckNow();
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    QCheckBox* subscribe = page->EditionsList().CheckBox("demo", "check");
    ASSERT_NE(subscribe, nullptr);
    EXPECT_EQ(subscribe->accessibleName(), subscribe->text());
    EXPECT_FALSE(subscribe->isChecked());
    subscribe->click();
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    const TXTocIniItem* stored = settings->Editions.FindByName("demo");
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->Actions.IsChecked("check"));
    // The edition's pack came as a pending pack of the data folder.
    EXPECT_TRUE(fs::exists(data / "Pictures" / "Nature.wft") || fs::exists(data / "Pictures" / "Nature.wfp"))
        << page->Status()->text().toStdString();
    // A new page shows the choice.
    page.reset();
    MakePage();
    ASSERT_NE(page->EditionsList().CheckBox("demo", "check"), nullptr);
    EXPECT_TRUE(page->EditionsList().CheckBox("demo", "check")->isChecked());
}

TEST_F(EditionsPageTest, TheCatalogueWindowOpensOnlyWithEntries) {
    TXNetTocDialog dialog(*engine, flows->Client, flows->DataFolder);
    auto toc = MakeOwned<TXTocCollection>();
    EXPECT_FALSE(dialog.SetCatalogue(*toc, ""));
    TXTocItem* item = toc->Add();
    item->SetName("autumn");
    item->Caption.SetText(9, "Autumn woods");
    item->GroupName = "Nature";
    item->Rtf.SetText(9, "Twelve photos of woods in October.");
    TXTocActionItem* link = item->Actions.AddAction("web", "Photographer's site", 9);
    link->SetHit(xhtWeb);
    link->Args = "https://photos.example.org/autumn";
    EXPECT_TRUE(dialog.SetCatalogue(*toc, "New photo packs are available for Vexa."));
    EXPECT_EQ(dialog.List().Names(), std::vector<std::string>{"autumn"});
    // Every control is named by its caption; the link says where it goes.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->text().contains("href")) {
            EXPECT_EQ(label->accessibleName(), "Photographer's site");
            EXPECT_NE(label->toolTip().indexOf("https://photos.example.org/autumn"), -1);
        }
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        EXPECT_EQ(button->accessibleName(), button->text().remove('&'));
    const QByteArray folder = qgetenv("VEXA_SCREENSHOTS");
    if (!folder.isEmpty()) {
        dialog.show();
        dialog.grab().save(QString::fromLocal8Bit(folder) + "/catalogue-window@" +
                           qEnvironmentVariable("QT_SCALE_FACTOR", "1") + ".png");
    }
}

}  // namespace
}  // namespace vx
