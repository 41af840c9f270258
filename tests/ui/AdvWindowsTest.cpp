// The advertising float on screen (offscreen platform): hidden without an ad, beside its window with the
// banner's picture when there is one, named by the ad's hint, and a click or Enter opens the ad's web page
// and nothing but a web page. A picture of the float beside a window goes to VEXA_SCREENSHOTS when it names a
// folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cstdlib>

#include "mock/WidgetsApp.h"
#include "vexa/core/XTime.h"
#include "vexa/media/XBitmap.h"
#include "vexa/ui/XAdvWindows.h"

namespace vx {
namespace {

constexpr uint32_t kRed = 0xD03020, kBlue = 0x2040D0;

class AdvWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseWidgets();
        RegisterAdvClasses();
        RegisterShownAdFormat(adfSimpleMap);
        env.Now = EncodeDate(2026, 12, 13) + 0.5;
        env.Random = [](int) { return 0; };
        data.AddDefaultBillboards();
    }
    // An ad of the information float: a 240 x 65 banner, red on the left and blue on the right, that leads to
    // Link.
    TXAdItem* AddAd(const std::string& name, const std::string& link, const std::string& hint = {}) {
        TXBitmap banner(240, 65, 32);
        for (int y = 0; y < banner.Height(); ++y)
            for (int x = 0; x < banner.Width(); ++x)
                banner.SetPixel(x, y, 0xFF000000u | (x < banner.Width() / 2 ? kRed : kBlue));
        TXAdItem* ad = data.Billboards.Ensure("InfoFloat")->Ads.Add();
        ad->SetName(name);
        ad->Part->SetFormat(adfSimpleMap);
        auto* map = static_cast<TXSimpleMapObject*>(ad->Part->Content());
        EXPECT_TRUE(map->LoadFromBitmap(banner, kPngClass));
        map->Hit->SetHit(xhtWeb);
        map->Hit->Command = link;
        map->Hit->Hint = hint;
        ad->ChooseActiveParts();
        return ad;
    }
    void Click(QWidget& w) {
        const QPointF at(w.width() / 2.0, w.height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, w.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&w, &press);
        QApplication::sendEvent(&w, &release);
    }
    static void Key(QWidget& w, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&w, &press);
    }
    TXAdvData data;
    TXAdEnvironment env;
    std::vector<std::string> opened;
    const QRect work{0, 0, 1280, 760};
};

TEST_F(AdvWindowsTest, AFloatWithoutAnAdStaysHidden) {
    AddAd("later", "https://shop.example/")->DateStart = EncodeDate(2027, 1, 1);
    TXAdvFloatWindow window("InfoFloat");
    window.SetData(&data);
    EXPECT_FALSE(window.ShowBeside({300, 200, 400, 300}, work, env));
    EXPECT_FALSE(window.isVisible());
    TXAdvFloatWindow nothing("InfoFloat");  // no data at all
    EXPECT_FALSE(nothing.ShowAt({10, 10}, env));
    EXPECT_FALSE(nothing.isVisible());
}

TEST_F(AdvWindowsTest, TheFloatShowsTheBannerBesideItsWindowAndOpensTheAdsPage) {
    AddAd("shop", "https://shop.example/calendars", "Calendars for your wall");
    TXAdvFloatWindow window("InfoFloat");
    window.SetData(&data);
    window.PanelWidget().OpenUrl = [this](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    // Right of the window, top edges level; where the right has no room, left of it.
    struct Case {
        QRect beside;
        QPoint at;
    } cases[] = {{{300, 200, 400, 300}, {708, 200}}, {{900, 100, 300, 300}, {652, 100}}};
    for (const Case& c : cases) {
        ASSERT_TRUE(window.ShowBeside(c.beside, work, env));
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.pos(), c.at);
        EXPECT_EQ(window.size(), QSize(240, 65));
    }
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window.windowFlags() & Qt::WindowType_Mask, Qt::Tool);  // in no task bar
    TXAdvPanelWidget& panel = window.PanelWidget();
    EXPECT_EQ(panel.accessibleName(), "Calendars for your wall");
    EXPECT_EQ(panel.toolTip(), "Calendars for your wall");
    EXPECT_EQ(panel.cursor().shape(), Qt::PointingHandCursor);
    const QImage shown = panel.grab().toImage();
    EXPECT_EQ(shown.pixel(60, 32) & 0xFFFFFF, kRed);
    EXPECT_EQ(shown.pixel(180, 32) & 0xFFFFFF, kBlue);
    if (const char* folder = std::getenv("VEXA_SCREENSHOTS")) {
        // The float beside a stand-in of the information window.
        QImage picture(720, 420, QImage::Format_RGB32);
        picture.fill(QColor(0x3a, 0x5a, 0x7a));
        QPainter p(&picture);
        p.fillRect(QRect(40, 40, 400, 300), QApplication::palette().window());
        p.setPen(QApplication::palette().windowText().color());
        p.drawText(QRect(60, 60, 360, 260), Qt::AlignLeft | Qt::AlignTop, "Photo information");
        p.drawImage(QPoint(448, 40), window.grab().toImage());
        p.end();
        picture.save(QString(folder) + "/adv-float.png");
    }

    Click(panel);
    Key(panel, Qt::Key_Return);
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://shop.example/calendars", "https://shop.example/calendars"}));
    Key(panel, Qt::Key_Escape);  // reaches the float: it goes
    EXPECT_FALSE(window.isVisible());
}

// Only http and https pages open; the caption falls back to the address, and a float narrower than the
// banner shows it smaller, in proportion.
TEST_F(AdvWindowsTest, AClickOpensOnlyWebPages) {
    struct Case {
        const char* link;
        bool opens;
    } cases[] = {{"http://shop.example/", true}, {"https://shop.example/a?b=c", true},
                 {"file:///bin/sh", false},      {"javascript:alert(1)", false},
                 {"/usr/bin/xterm", false},      {"http://", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        data.ClearAds();
        AddAd("ad", c.link);
        TXAdvFloatWindow window("InfoFloat");
        window.Float().ScaledWidth = 120;
        window.SetData(&data);
        opened.clear();
        window.PanelWidget().OpenUrl = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        ASSERT_TRUE(window.ShowAt({20, 20}, env));
        EXPECT_EQ(window.size(), QSize(120, 32));
        Click(window.PanelWidget());
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
        EXPECT_EQ(window.PanelWidget().accessibleName().toStdString(), c.opens ? c.link : "");
        EXPECT_EQ(window.PanelWidget().cursor().shape(), c.opens ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

// A pack of a client whose ads the program's data lacks shows the pack's own ads.
TEST_F(AdvWindowsTest, AClientsPackFallsBackToItsOwnAds) {
    TXPackAdvChoice choice;
    choice.Primary = &data;  // the program's: no ad of this client
    AddAd("program's", "https://program.example/");
    choice.PackData = MakeOwned<TXAdvData>();
    choice.PackData->AddDefaultBillboards();
    TXAdItem* own = choice.PackData->Billboards.Ensure("InfoFloat")->Ads.Add();
    own->Assign(data.Billboards.FindByName("InfoFloat")->Ads.Item(0));
    own->SetName("pack's");
    own->ClientID = "A";
    static_cast<TXSimpleMapObject*>(own->Part->Content())->Hit->Command = "https://client.example/";
    own->ChooseActiveParts();
    choice.Fallback = choice.PackData.get();
    choice.Client = "A";
    TXAdvFloatWindow window("InfoFloat");
    window.SetChoice(std::move(choice));
    ASSERT_TRUE(window.ShowAt({0, 0}, env));
    EXPECT_EQ(window.PanelWidget().ClickAddress(), "https://client.example/");
}

}  // namespace
}  // namespace vx
