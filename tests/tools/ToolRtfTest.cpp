/*
 * Drives the tool's "rtf" command end to end: each test writes its input into the test folder,
 * runs the command through Tool, and checks the exit status, standard error and the files written.
 * One test converts an RTF page to HTML and back, then reads the result with ReadRichText to
 * compare text, format, link and picture. The other checks that a missing file, a folder and a
 * missing argument are refused with status 1 or 2, and that an 8-bit plain-text note converts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ToolRun.h"
#include "vexa/core/XStrings.h"
#include "vexa/media/XBitmap.h"
#include "vexa/rtf/XRichText.h"

namespace vx {
namespace {

// Reads the whole file as raw bytes, so binary RTF and PNG content passes through unchanged.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// A journal page out to HTML and back in: the same text, its format, its link and its picture.
TEST(ToolRtfTest, APageGoesToHtmlAndComesBack) {
    const auto dir = TestDir();
    // Clears the folder so that output from an earlier run cannot be read back in place of this
    // run's files.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    TXBitmap dot(3, 2, 24);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) dot.SetPixel(x, y, 0x3366CC);
    std::string png;
    ASSERT_TRUE(EncodeImage(kPngClass, dot, png));
    // A centred bold paragraph at fs28 (half-points) whose text is given as \'xx bytes in charset
    // 204, with a HYPERLINK field shown as "site", then a second paragraph holding the PNG as hex
    // at 450 by 300 twips.
    WriteAll(
        dir / "page.rtf",
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 Arial;}}\\pard\\qc\\f0\\fs28\\b \\'cf\\'f0\\'e8\\'e2\\'e5"
        "\\'f2\\b0  {\\field{\\*\\fldinst{HYPERLINK \"https://example.com/\"}}{\\fldrslt{site}}}\\par\\pard "
        "{\\pict\\pngblip\\picwgoal450\\pichgoal300 " +
            BytesToHex(png) + "}\\par}");
    const ToolRun out =
        Tool("rtf to-html " + (dir / "page.rtf").string() + " " + (dir / "page.html").string());
    ASSERT_EQ(out.status, 0) << out.err;
    const std::string html = ReadAll(dir / "page.html");
    EXPECT_NE(html.find("Привет"), std::string::npos);
    EXPECT_NE(html.find("href=\"https://example.com/\""), std::string::npos);
    EXPECT_NE(html.find("src=\"data:image/png;base64,"), std::string::npos);
    const ToolRun in =
        Tool("rtf from-html " + (dir / "page.html").string() + " " + (dir / "back.rtf").string());
    ASSERT_EQ(in.status, 0) << in.err;
    const TXRichDocument back = ReadRichText(ReadAll(dir / "back.rtf"));
    ASSERT_EQ(back.Paragraphs.size(), 2u);
    EXPECT_EQ(back.PlainText(), "Привет site\n");
    EXPECT_EQ(back.Paragraphs[0].Align, raCenter);
    EXPECT_TRUE(back.Paragraphs[0].Runs[0].Format.Bold);
    // 28 matches the \fs28 of the input, so Size keeps RTF's half-point unit through both
    // conversions.
    EXPECT_EQ(back.Paragraphs[0].Runs[0].Format.Size, 28);
    EXPECT_EQ(back.Paragraphs[0].Runs.back().Link, "https://example.com/");
    ASSERT_EQ(back.Paragraphs[1].Runs.size(), 1u);
    EXPECT_TRUE(back.Paragraphs[1].Runs[0].IsPicture());
    // 450 is the \picwgoal written into the input, so the picture's width survives the trip
    // through HTML.
    EXPECT_EQ(back.Paragraphs[1].Runs[0].Picture.WidthTwips, 450);
}

TEST(ToolRtfTest, WrongArgumentsAndFilesAreRefusedInWords) {
    const auto dir = TestDir();
    std::filesystem::create_directories(dir);
    // The lone byte 0xE9 is not valid UTF-8; the check below expects it to come out as é.
    WriteAll(dir / "note.txt", "plain caf\xe9");
    const ToolRun missing =
        Tool("rtf to-html " + (dir / "nothing.rtf").string() + " " + (dir / "x.html").string());
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("nothing.rtf"), std::string::npos) << missing.err;
    const ToolRun folder = Tool("rtf from-html " + dir.string() + " " + (dir / "x.rtf").string());
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.err.find("folder"), std::string::npos) << folder.err;
    // Only one file given, so this is a usage error (status 2) that prints the expected arguments.
    const ToolRun usage = Tool("rtf to-html " + (dir / "note.txt").string());
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.err.find("rtf to-html IN.rtf OUT.html"), std::string::npos) << usage.err;
    // None of the refused runs may leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.html"));
    // A plain 8-bit note reads as Windows-1252.
    const ToolRun plain =
        Tool("rtf to-html " + (dir / "note.txt").string() + " " + (dir / "note.html").string());
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(ReadAll(dir / "note.html").find("plain café"), std::string::npos);
}

}  // namespace
}  // namespace vx
