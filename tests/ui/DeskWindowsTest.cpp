// The wallpaper's windows: where each monitor's picture and areas go (the desktop window of a monitor, small
// windows below the others when a file manager draws the desktop, the skin window over the work area, the
// slide windows), clicks routed to commands on the manual clock, and the photo thumbnail window's sizes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <map>

#include "mock/ManualLoop.h"
#include "vexa/core/XTime.h"
#include "vexa/lang/XLanguageList.h"
#include "vexa/lang/XLg.h"
#include "vexa/media/XBitmap.h"
#include "vexa/media/XGradient.h"
#include "vexa/resources/XBuiltInLanguages.h"
#include "vexa/ui/XAdvWindows.h"
#include "vexa/ui/XDeskWindows.h"
#include "vexa/ui/XFotoThnDialog.h"
#include "vexa/ui/XSlideShowOptions.h"

namespace vx {
namespace {

// Surfaces that remember what they were asked to show.
struct FakeSurface : IXDeskSurface {
    void Show(TXSurfaceKind k, const TXRect& r, const TXBitmap& picture) override {
        kind = k, rect = r, visible = true, pictureSize = {picture.Width(), picture.Height()};
        ++shows;
    }
    void Hide() override { visible = false; }
    bool Visible() const override { return visible; }
    TXRect Rect() const override { return rect; }
    void SetAreas(std::vector<TXSurfaceArea> a) override { areas = std::move(a); }
    uint64_t WindowId() const override { return 1; }
    TXSurfaceKind kind = TXSurfaceKind::Desktop;
    TXRect rect;
    TXSize pictureSize;
    bool visible = false;
    int shows = 0;
    std::vector<TXSurfaceArea> areas;
};

struct FakeSurfaces : IXDeskSurfaces {
    std::unique_ptr<IXDeskSurface> Create() override { return std::make_unique<FakeSurface>(); }
    bool DesktopDrawnByOthers() override { return *others; }
    bool* others;
};

class DeskWindowsTest : public test::ManualLoopTest {
protected:
    void SetUp() override {
        ManualLoopTest::SetUp();
        RegisterHitClasses();
        auto surfaces = std::make_unique<FakeSurfaces>();
        surfaces->others = &others;
        windows = std::make_unique<TXDeskWindows>(std::move(surfaces));
        windows->OnCommand = [this](int monitor, TXHitType, const std::string& args,
                                    const std::string& command, const std::string&) {
            raised.push_back(std::to_string(monitor) + " " + command + " " + args);
        };
        windows->LoadPicture = [this](int monitor, TXBitmap& picture) {
            picture = pictures[monitor];
            return true;
        };
        // The two screens of the test application, in device pixels: the primary one and one left of it.
        for (QScreen* s : QGuiApplication::screens()) {
            const QRect g = s->geometry();
            bounds.push_back({g.left(), g.top(), g.right() + 1, g.bottom() + 1});
        }
        ASSERT_EQ(bounds.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            TXHitAreaItem* day = hits[i].Add();
            day->SetHit(xhtCustom);
            day->Command = "calendar_day";
            day->Args = i == 0 ? "20261201" : "20261202";
            day->Area = {100, 200, 140, 230};
            pictures[i].SetSize(bounds[static_cast<size_t>(i)].Width(),
                                bounds[static_cast<size_t>(i)].Height());
        }
    }
    void TearDown() override {
        windows.reset();
        ManualLoopTest::TearDown();
    }
    std::vector<TXDeskMonitorPage> Pages() {
        std::vector<TXDeskMonitorPage> pages;
        for (size_t i = 0; i < 2; ++i) {
            // A panel of 40 pixels at the top of each work area.
            TXRect work = bounds[i];
            work.Top += 40;
            pages.push_back({bounds[i], work, &pictures[i], &hits[i]});
        }
        return pages;
    }
    FakeSurface* Surface(int monitor, size_t k = 0) {
        const auto s = windows->Surfaces(monitor);
        return k < s.size() ? static_cast<FakeSurface*>(s[k]) : nullptr;
    }
    bool others = false;
    std::unique_ptr<TXDeskWindows> windows;
    std::vector<TXRect> bounds;
    TXAreaCollection hits[2];
    TXBitmap pictures[2];
    std::vector<std::string> raised;
};

TEST_F(DeskWindowsTest, EachMonitorGetsItsDesktopWindowAtItsPlaceOnTheRoot) {
    windows->Update(Pages());
    // The virtual desktop starts at the left monitor: the root's 0, 0.
    FakeSurface* primary = Surface(0);
    FakeSurface* left = Surface(1);
    ASSERT_TRUE(primary && left);
    EXPECT_EQ(primary->kind, TXSurfaceKind::Desktop);
    EXPECT_EQ(primary->rect, (TXRect{1280, 0, 3200, 1080}));
    EXPECT_EQ(left->rect, (TXRect{0, 180, 1280, 900}));
    EXPECT_EQ(left->pictureSize, (TXSize{1280, 720}));
    ASSERT_EQ(left->areas.size(), 1u);
    EXPECT_EQ(left->areas[0].Rect, (TXRect{100, 200, 140, 230}));
    // A click on the left monitor's area raises its command for that monitor, after the delay.
    left->OnClick(0);
    QCoreApplication::processEvents();
    Advance(TXLivePagePreview::ClickDelayMs);
    EXPECT_EQ(raised, std::vector<std::string>{"1 calendar_day 20261202"});
}

TEST_F(DeskWindowsTest, WhereAFileManagerDrawsTheDesktopEachAreaIsASmallWindowBelowTheOthers) {
    others = true;
    windows->Update(Pages());
    FakeSurface* panel = Surface(1);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->kind, TXSurfaceKind::Lowered);
    EXPECT_EQ(panel->rect, (TXRect{100, 380, 140, 410})) << "the area moved by the monitor's root origin";
    EXPECT_EQ(panel->pictureSize, (TXSize{40, 30})) << "it shows its part of the picture";
    panel->OnClick(0);
    QCoreApplication::processEvents();
    Advance(TXLivePagePreview::ClickDelayMs);
    EXPECT_EQ(raised, std::vector<std::string>{"1 calendar_day 20261202"});
}

TEST_F(DeskWindowsTest, SkinWindowsCoverTheWorkAreaAndTakeTheAreasAlong) {
    windows->Update(Pages());
    windows->SetSkin(true);
    FakeSurface* skin = nullptr;
    for (IXDeskSurface* s : windows->Surfaces(1))
        if (static_cast<FakeSurface*>(s)->kind == TXSurfaceKind::Skin) skin = static_cast<FakeSurface*>(s);
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->rect, (TXRect{0, 220, 1280, 900}));
    EXPECT_EQ(skin->pictureSize, (TXSize{1280, 680}));
    ASSERT_EQ(skin->areas.size(), 1u);
    EXPECT_EQ(skin->areas[0].Rect, (TXRect{100, 160, 140, 190})) << "moved by the work area's origin";
    EXPECT_EQ(windows->Manager(1).AreaAt({110, 170}), 0);
    // Icons shown again: the skin goes, the areas return to the desktop window.
    windows->SetSkin(false);
    EXPECT_FALSE(skin->Visible());
    EXPECT_EQ(Surface(1)->areas[0].Rect, (TXRect{100, 200, 140, 230}));
}

TEST_F(DeskWindowsTest, SlidesTakeTheScreenAndStoppingGivesTheWallpaperItsAreasBack) {
    windows->Update(Pages());
    int stops = 0;
    windows->OnSlideStop = [&] { ++stops; };
    TXAreaCollection none;
    windows->ShowSlide(0, pictures[0], none);
    windows->ShowSlide(1, pictures[1], none);
    auto* slide = static_cast<FakeSurface*>(windows->SlideSurface(1));
    ASSERT_TRUE(slide);
    EXPECT_EQ(slide->kind, TXSurfaceKind::Slide);
    EXPECT_EQ(slide->rect, (TXRect{0, 180, 1280, 900}));
    EXPECT_TRUE(Surface(1)->areas.empty()) << "the wallpaper's areas are detached";
    EXPECT_EQ(windows->Manager(1).AreaCount(), 0);
    // A new page while the slides show keeps the wallpaper's areas off.
    windows->Update(Pages());
    EXPECT_EQ(windows->Manager(1).AreaCount(), 0);
    slide->OnEscape();
    QCoreApplication::processEvents();
    EXPECT_EQ(stops, 1);
    windows->EndSlides();
    EXPECT_FALSE(slide->Visible());
    EXPECT_EQ(windows->Manager(1).AreaCount(), 1);
    EXPECT_EQ(Surface(1)->areas.size(), 1u);
}

// A day with three pictures near the bottom-right corner of the monitor left of the primary one (and lower):
// hovering its area opens the pop-up by the pointer, inside that monitor's work area and not onto the
// primary; a picture chosen raises its command for the monitor; a click on the area opens the pop-up again
// and raises nothing; hovering another area closes it.
TEST_F(DeskWindowsTest, AnAreaOfSeveralPicturesOpensItsPopUpInsideItsMonitor) {
    TXImageAreaCollection pictures;
    const std::pair<const char*, TXColor> events[] = {
        {"Lantern walk", 0x2080F0}, {"Bread & cheese market", 0x30A040}, {"Choir", 0xC04080}};
    for (int i = 0; i < 3; ++i) {
        TXHitImageAreaItem* p = pictures.Add();
        p->SetHit(xhtCustom);
        p->Command = "calendar_event";
        p->Args = "uid-" + std::to_string(i);
        p->Caption = events[i].first;
        TXBitmap picture(40, 40, 24);
        FillRect(picture, {0, 0, 40, 40}, 0xF0F0F0);
        FillRect(picture, {6, 6, 34, 34}, events[i].second);
        ASSERT_TRUE(p->Image->LoadFromBitmap(picture, kPngClass));
    }
    hits[1].AddAll(pictures, {1250, 690, 1270, 716});
    windows->Update(Pages());
    FakeSurface* left = Surface(1);
    ASSERT_TRUE(left);
    ASSERT_EQ(left->areas.size(), 2u);
    // The area at the monitor's (1250, 690) is at the root's (1250, 870): the virtual desktop starts at x
    // -1280.
    left->OnHover(1, 1260, 880);
    TXHitImagesPopForm* pop = windows->Popup();
    ASSERT_TRUE(pop);
    ASSERT_TRUE(pop->isVisible());
    ASSERT_EQ(pop->Buttons().size(), 3);
    EXPECT_EQ(pop->Buttons()[1]->accessibleName(), "Bread & cheese market");
    EXPECT_EQ(pop->Buttons()[1]->text(), "Bread && cheese market");
    EXPECT_EQ(pop->Buttons()[0]->iconSize(), QSize(24, 24));
    EXPECT_FALSE(pop->Buttons()[0]->icon().isNull());
    EXPECT_GE(pop->width(), pop->sizeHint().width());
    const QRect work(-1280, 220, 1280, 680);  // the left monitor's work area in Qt's coordinates
    EXPECT_TRUE(work.contains(pop->frameGeometry()))
        << pop->frameGeometry().x() << "," << pop->frameGeometry().y() << " " << pop->width() << "x"
        << pop->height();
    // Opened to the pointer's left and above it (Qt's -20, 880), the pointer 8 pixels inside its corner.
    EXPECT_EQ(pop->frameGeometry().bottomRight(), QPoint(-20 + 8 - 1, 880 + 8 - 1));
    if (const QByteArray shots = qgetenv("VEXA_SCREENSHOTS"); !shots.isEmpty())
        pop->grab().save(QString::fromUtf8(shots) + "/pictures-pop-up.png");
    QTest::mouseClick(pop->Buttons()[1], Qt::LeftButton);
    EXPECT_FALSE(pop->isVisible());
    QCoreApplication::processEvents();
    EXPECT_TRUE(raised.empty()) << "never inside the click";
    Advance(TXLivePagePreview::ClickDelayMs);
    EXPECT_EQ(raised, std::vector<std::string>{"1 calendar_event uid-1"});
    // A click on the area (a touch screen, or after the pop-up went) opens it again and raises nothing. It
    // then has the keyboard: the first picture has the focus, Up goes round to the last, Down back to the
    // first and on, Enter picks; Escape closes it without a choice.
    EXPECT_FALSE(pop->hasFocus() || pop->isAncestorOf(QApplication::focusWidget())) << "hovered: no focus";
    left->OnClick(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(pop->isVisible());
    Advance(200);
    EXPECT_EQ(raised.size(), 1u);
    EXPECT_EQ(QApplication::activePopupWidget(), pop);
    EXPECT_EQ(pop->focusWidget(), pop->Buttons()[0]);
    const std::pair<Qt::Key, int> steps[] = {{Qt::Key_Up, 2}, {Qt::Key_Down, 0}, {Qt::Key_Down, 1}};
    for (const auto& [key, focused] : steps) {
        QTest::keyClick(pop, key);
        EXPECT_EQ(pop->focusWidget(), pop->Buttons()[focused]) << QKeySequence(key).toString().toStdString();
    }
    if (const QByteArray shots = qgetenv("VEXA_SCREENSHOTS"); !shots.isEmpty())
        pop->grab().save(QString::fromUtf8(shots) + "/pictures-pop-up-keyboard.png");
    QTest::keyClick(pop, Qt::Key_Return);
    EXPECT_FALSE(pop->isVisible());
    QCoreApplication::processEvents();
    Advance(TXLivePagePreview::ClickDelayMs);
    EXPECT_EQ(raised, (std::vector<std::string>{"1 calendar_event uid-1", "1 calendar_event uid-1"}));
    left->OnClick(1);
    QCoreApplication::processEvents();
    ASSERT_TRUE(pop->isVisible());
    QTest::keyClick(pop, Qt::Key_Escape);
    EXPECT_FALSE(pop->isVisible());
    QCoreApplication::processEvents();
    Advance(TXLivePagePreview::ClickDelayMs);
    EXPECT_EQ(raised.size(), 2u);
    // Another area closes it; so does a new page.
    left->OnHover(0, 120, 390);
    EXPECT_FALSE(pop->isVisible());
    left->OnHover(1, 1260, 880);
    EXPECT_TRUE(pop->isVisible());
    windows->Update(Pages());
    EXPECT_FALSE(pop->isVisible());
}

TEST(FotoThnDialogTest, TheWindowFitsItsThumbnails) {
    struct Row {
        int Count, Width, Height;
        bool Scrolled;
    };
    const Row rows[] = {{0, 300, 74, false},  {2, 300, 74, false},   {3, 300, 74, false}, {5, 496, 74, false},
                        {6, 496, 142, false}, {25, 496, 346, false}, {26, 496, 346, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Count);
        EXPECT_EQ(TXFotoThnFre::ContentSize(row.Count), QSize(row.Width, row.Height));
        std::vector<TXThumbnail> thumbs;
        for (int i = 0; i < row.Count; ++i) {
            QImage image(92, 62, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            thumbs.push_back({"Nature!" + std::to_string(i), image});
        }
        auto* dialog = new TXFotoThnDialog(0, thumbs, "Vexa");
        dialog->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog->Scroller()->viewport()->height(), row.Height);
        EXPECT_EQ(dialog->Scroller()->viewport()->width(), row.Width);
        EXPECT_EQ(dialog->Scroller()->verticalScrollBar()->isVisible(), row.Scrolled);
        if (row.Count >= 6) {
            // The sixth thumbnail begins the second row.
            const auto kids = dialog->Frame()->findChildren<QFrame*>();
            ASSERT_EQ(kids.size(), row.Count);
            EXPECT_EQ(kids[5]->geometry(), QRect(6, 74, 92, 62));
            EXPECT_EQ(kids[4]->geometry(), QRect(398, 6, 92, 62));
        }
        dialog->close();
    }
}

TEST(FotoThnDialogTest, AClickChoosesThePhotoAndClosingSaysSoOnce) {
    std::vector<TXThumbnail> thumbs{{"Nature!a", QImage()}, {"Nature!b", QImage()}};
    auto* dialog = new TXFotoThnDialog(1, thumbs, "Vexa");
    std::vector<std::string> chosen;
    int closed = 0;
    dialog->OnImage = [&](int monitor, const std::string& photo) {
        chosen.push_back(std::to_string(monitor) + photo);
    };
    dialog->OnClosed = [&](int) { ++closed; };
    dialog->show();
    QCoreApplication::processEvents();
    const auto kids = dialog->Frame()->findChildren<QFrame*>();
    ASSERT_EQ(kids.size(), 2);
    EXPECT_EQ(kids[1]->toolTip(), "Nature!b");
    EXPECT_EQ(kids[1]->accessibleName(), "Nature!b");
    QTest::mouseClick(kids[1], Qt::LeftButton);
    kids[0]->setFocus();
    QTest::keyClick(kids[0], Qt::Key_Return);
    EXPECT_EQ(chosen, (std::vector<std::string>{"1Nature!b", "1Nature!a"}));
    QTest::keyClick(dialog, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(closed, 1);
}

// The "UpdatedFloat" of the program's ads just above the thumbnail window, right edges level, on either
// screen: below the window where the screen has no room above it; it follows the window and goes when the
// window closes, and without an ad it is not shown at all.
TEST(FotoThnDialogTest, TheUpdatedFloatStaysJustAboveTheWindowOnItsScreen) {
    RegisterAdvClasses();
    RegisterShownAdFormat(adfSimpleMap);
    TXAdvData data;
    data.AddDefaultBillboards();
    TXAdItem* ad = data.Billboards.Ensure("UpdatedFloat")->Ads.Add();
    ad->SetName("packs");
    ad->Part->SetFormat(adfSimpleMap);
    TXBitmap banner(240, 65, 24);
    for (int y = 0; y < banner.Height(); ++y)
        for (int x = 0; x < banner.Width(); ++x) banner.SetPixel(x, y, 0xFF2060C0u);
    auto* map = static_cast<TXSimpleMapObject*>(ad->Part->Content());
    ASSERT_TRUE(map->LoadFromBitmap(banner, kPngClass));
    map->Hit->SetHit(xhtWeb);
    map->Hit->Command = "https://shop.example/packs";
    ad->ChooseActiveParts();
    TXAdEnvironment env;
    env.Now = EncodeDate(2026, 12, 13) + 0.5;

    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    const QRect left = screens[1]->availableGeometry();  // HDMI-2, at negative x
    ASSERT_LT(left.left(), 0);
    std::vector<TXThumbnail> thumbs{{"Nature!a", QImage()}, {"Nature!b", QImage()}, {"Nature!c", QImage()}};
    TXAdvFloatWindow updated("UpdatedFloat");
    updated.SetData(&data);
    struct Case {
        const char* where;
        QScreen* screen;
        QPoint corner;  // of the window, from its screen's top-left
        bool below;
    } cases[] = {{"primary, bottom right", screens[0], {1500, 800}, false},
                 {"left, bottom", screens[1], {600, 500}, false},
                 {"left, at the top", screens[1], {100, 20}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        QPointer<TXFotoThnDialog> dialog = new TXFotoThnDialog(0, thumbs, "Vexa");
        dialog->move(c.screen->availableGeometry().topLeft() + c.corner);
        dialog->show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(updated.ShowAbove(*dialog, c.screen->availableGeometry(), env));
        EXPECT_TRUE(updated.isVisible());
        EXPECT_EQ(updated.size(), QSize(240, 65));
        // Right edges level; a gap of 4 above the window's frame, or below it.
        const auto above = [&] {
            const QRect frame = dialog->frameGeometry();
            return QPoint(frame.right() + 1 - 240, c.below ? frame.bottom() + 1 + 4 : frame.top() - 4 - 65);
        };
        EXPECT_EQ(updated.pos(), above());
        EXPECT_TRUE(c.screen->availableGeometry().contains(updated.frameGeometry()));
        // The window moves: the float goes along.
        const QPoint before = updated.pos();
        dialog->move(dialog->pos() + QPoint(-40, 30));
        QCoreApplication::processEvents();
        EXPECT_NE(updated.pos(), before);
        EXPECT_EQ(updated.pos(), above());
        dialog->close();
        QCoreApplication::processEvents();
        EXPECT_FALSE(updated.isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
    }
    // No ad: nothing above the window.
    ad->DateStart = EncodeDate(2027, 1, 1);
    auto* dialog = new TXFotoThnDialog(0, thumbs, "Vexa");
    dialog->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(updated.ShowAbove(*dialog, screens[0]->availableGeometry(), env));
    EXPECT_FALSE(updated.isVisible());
    dialog->close();
}

TEST(SlideShowOptionsTest, TheIntervalStaysWithinItsRangeAndEveryControlIsNamed) {
    TXLanguageList languages;
    for (const TXEmbeddedFile& f : BuiltInLanguages()) languages.AddLanguageStream(f.Data, f.Size);
    languages.MakeCurrent(languages.IndexOf(9));  // English
    TXSlideShowOptionsDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Slide Show Options");
    EXPECT_EQ(dialog.Spin()->minimum(), 1);
    EXPECT_EQ(dialog.Spin()->maximum(), 9999);
    for (const auto& [set, shown] :
         std::vector<std::pair<int, int>>{{0, 1}, {10, 10}, {9999, 9999}, {12000, 9999}}) {
        dialog.SetInterval(set);
        EXPECT_EQ(dialog.Interval(), shown) << set;
    }
    dialog.show();
    QCoreApplication::processEvents();
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        QString caption = b->text();
        caption.replace("&&", "\x01").remove('&').replace("\x01", "&");
        EXPECT_EQ(b->accessibleName(), caption);
    }
    EXPECT_FALSE(dialog.Spin()->accessibleName().isEmpty());
    // It fits its content.
    EXPECT_GE(dialog.width(), dialog.sizeHint().width());
    if (const QByteArray shots = qgetenv("VEXA_SCREENSHOTS"); !shots.isEmpty())
        dialog.grab().save(QString::fromUtf8(shots) + "/slide-show-options.png");
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), TXSlideShowOptionsDlg::Cancelled);
}

}  // namespace
}  // namespace vx
