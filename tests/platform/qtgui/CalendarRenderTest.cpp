// A month grid and its caption over a coloured page, rendered with real fonts; VEXA_CALENDAR_SAMPLE names a
// PNG file to write the page to.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "mock/PixelProbe.h"
#include "mock/QtCanvasApp.h"
#include "vexa/design/XDataDefaults.h"
#include "vexa/design/XDesign.h"
#include "vexa/design/XLiveObjects.h"
#include "vexa/design/XPage.h"
#include "vexa/media/XBitmap.h"
#include "vexa/media/XGradient.h"
#include "vexa/platform/XQtGui.h"

namespace vx {
namespace {

TEST(CalendarRender, MonthGridAndCaptionWithRealFonts) {
    test::UseQtCanvas();
    RegisterDesignClasses();

    auto page = MakeOwned<TXPageObject>();
    page->ResizePage(480, 400, 0, 0, 0, 0);
    page->BgColor = 0x6B4A2E;  // a dark blue-grey "photo"
    page->BackgroundItem()->BgColor = 0x6B4A2E;
    auto format = MakeOwned<TXFormatSettingsObject>();
    format->FirstDay = 1;
    page->DataDefaults().SetFormat(*format);
    page->DataDefaults().SetDate(13, 5, 2026);

    auto* caption = page->AddItem<TXDMonthTextItem>();
    caption->Left = 40;
    caption->Top = 16;
    caption->Width = 400;
    caption->Height = 40;
    caption->Font->Name = "Tahoma";
    caption->Font->Size = 22;
    caption->TextColor = 0xFFFFFF;
    caption->ShadowColor = 0x27274E;
    caption->ShadowDX = caption->ShadowDY = 2;

    auto* grid = page->AddItem<TXDMonthItem>();
    grid->Left = 40;
    grid->Top = 64;
    grid->Width = 400;
    grid->Height = 320;
    grid->MonthType = mtBox;
    grid->UseBgAlpha = true;  // the user's initial month opacity: the fills at a quarter
    grid->BgAlpha = 63;
    grid->DayLength = dtShort;
    grid->Font->Name = "Tahoma";
    grid->DayShadow = 1;
    grid->MonthGrid = 1;
    // The user's initial month colours, with a today colour.
    grid->CalendarColors->Set({0x333333, 0x384F6E, 0x20C2, 0xE6EEFF, 0xE0E0E0, 0xFFFFFF, 0xCCE8FF, 0xFFFFFF,
                               0xFFFF, 0x27274E, 0x555555});
    page->Layout(0, 0);
    grid->Live().Day(25).Holiday = true;
    grid->MarkDirty();

    page->Layout(0, 0);
    TXBitmap out(page->PixelWidth(), page->PixelHeight(), 32);
    FillRect(out, {0, 0, out.Width(), out.Height()}, page->BgColor);
    for (int i = 0; i < page->ItemCount(); ++i)
        page->Item(i)->Paint(out, {0, 0, out.Width(), out.Height()}, kPaintPreview);

    EXPECT_EQ(caption->Text, "May 2026");
    // The caption left white marks; today's cell its yellow frame; the days their light text.
    EXPECT_GT(test::Count(out, 0xFFFFFF), 100);
    const TXRect today = grid->DayCell(13).Offset(grid->X(), grid->Y());
    EXPECT_EQ(test::At(out, today.Left, today.Top), 0x00FFFFu);
    EXPECT_GT(test::Count(out, 0xE0E0E0), 50);
    // The holiday's white number stands out from its faint fill, with a bar under it: a run of the holiday
    // colour at least a digit wide, which no glyph of a number draws.
    const TXRect holiday = grid->DayCell(25).Offset(grid->X(), grid->Y());
    EXPECT_NE(test::At(out, holiday.Left + 2, holiday.Top + 2), 0xFFFFFFu);
    auto longestRun = [&](const TXRect& r) {
        int best = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left, run = 0; x < r.Right; ++x) {
                run = test::At(out, x, y) == 0xFFFFFFu ? run + 1 : 0;
                best = std::max(best, run);
            }
        return best;
    };
    EXPECT_GE(longestRun(holiday), grid->DigitWidth());
    EXPECT_LT(longestRun(grid->DayCell(24).Offset(grid->X(), grid->Y())), grid->DigitWidth() / 2);
    if (const char* path = std::getenv("VEXA_CALENDAR_SAMPLE")) {
        // The fourth byte is no colour channel of the page; the file shows it opaque.
        for (int y = 0; y < out.Height(); ++y)
            for (int x = 0; x < out.Width(); ++x) out.ScanLine(y)[4 * x + 3] = 255;
        std::string png;
        ASSERT_TRUE(EncodeImage(kPngClass, out, png));
        std::ofstream(path, std::ios::binary) << png;
    }
    SetCanvasFactory(nullptr);
}

// A row of days keeps one line while the width gives its figures their room, and wraps into two lines when
// two lines make them a quarter larger (a narrow row, as on a portrait monitor).
TEST(CalendarRender, ANarrowRowWrapsIntoTwoLines) {
    test::UseQtCanvas();
    RegisterDesignClasses();
    auto format = MakeOwned<TXFormatSettingsObject>();
    for (int width : {1600, 420}) {
        SCOPED_TRACE(width);
        auto page = MakeOwned<TXPageObject>();
        page->ResizePage(1700, 300, 0, 0, 0, 0);
        page->DataDefaults().SetFormat(*format);
        page->DataDefaults().SetDate(13, 12, 2026);
        auto* row = page->AddItem<TXDMonthItem>();
        row->Left = 10;
        row->Top = 10;
        row->Width = width;
        row->Height = 60;
        row->MonthType = mtClearHorzLine;
        page->Layout(0, 0);
        const TXRect first = row->DayCell(1), last = row->DayCell(31);
        if (width == 1600) {
            EXPECT_EQ(row->DayCell(17).Top, first.Top);
        } else {
            EXPECT_EQ(row->DayCell(16).Top, first.Top);
            EXPECT_GT(row->DayCell(17).Top, first.Top);
            EXPECT_EQ(row->DayCell(17).Left, first.Left);
            EXPECT_EQ(last.Bottom, row->LaidHeight());
        }
        EXPECT_GE(first.Left, 0);
        EXPECT_LE(std::max(row->DayCell(16).Right, last.Right), row->LaidWidth());
    }
    SetCanvasFactory(nullptr);
}

}  // namespace
}  // namespace vx
