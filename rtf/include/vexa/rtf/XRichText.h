// Rich text as the bodies of notes and journals, the rich-text design item and the help and agreement texts
// carry it: the rich text format of the Windows rich-edit control (RTF), or plain 8-bit text, Windows-1252
// unless told otherwise (what the import tool writes). ReadRichText turns either into a small document model
// of paragraphs and runs that a renderer lays out; it reads any bytes without failing (what it does not know
// it leaves out, damaged or truncated input yields what was read up to the damage).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vexa/core/XProperties.h"

namespace vx {

enum TXRichAlign : uint8_t { raLeft, raCenter, raRight, raJustify };

// The character formatting of a run. Zero sizes, empty names and clNone colours mean "the renderer's
// default" (its font and text colour, no background).
struct TXRichCharFormat {
    std::string FontName;
    int32_t Charset = -1;  // the font's character set (\fcharset: 0 Western, 204 Cyrillic, …), -1 not given
    int32_t Size = 0;      // half-points
    bool Bold = false, Italic = false, Underline = false, Strike = false;
    TXColor Color = clNone;
    TXColor Highlight = clNone;  // background behind the characters
    friend bool operator==(const TXRichCharFormat&, const TXRichCharFormat&) = default;
};

// A picture kept as its encoded bytes: DataClass is the graphic class name that media's DecodeImage reads
// (TPngImage, TJPEGImage, TBitmap; a device-independent bitmap becomes a whole BMP file).
struct TXRichPicture {
    std::string DataClass;
    std::string Bytes;
    // The size to show it at in twips (1/1440 inch), the goal size with its scaling; 0 when not given.
    int32_t WidthTwips = 0, HeightTwips = 0;
    // The size of its pixels as the text gives it (\picw, \pich), 0 when not given.
    int32_t PixelWidth = 0, PixelHeight = 0;
    friend bool operator==(const TXRichPicture&, const TXRichPicture&) = default;
};

// A stretch of text of one format, or one picture (then Text is empty). Text is UTF-8; "\t" is a tab and
// "\n" a line break within the paragraph.
struct TXRichRun {
    std::string Text;
    TXRichCharFormat Format;
    std::string Link;  // the target of a hyperlink, empty for ordinary text
    TXRichPicture Picture;
    bool IsPicture() const { return !Picture.DataClass.empty(); }
};

struct TXRichParagraph {
    TXRichAlign Align = raLeft;
    // Twips: the left and right indents, the first line's indent relative to the left one (negative
    // hangs), the space before and after the paragraph.
    int32_t LeftIndent = 0, RightIndent = 0, FirstIndent = 0;
    int32_t SpaceBefore = 0, SpaceAfter = 0;
    bool Bullet = false;  // an item of a bulleted (or numbered) list
    std::vector<TXRichRun> Runs;
    std::string PlainText() const;
};

struct TXRichDocument {
    std::vector<TXRichParagraph> Paragraphs;
    // The text without formatting, pictures left out, paragraphs separated by "\n" (for hints and
    // tooltips).
    std::string PlainText() const;
    bool Empty() const { return Paragraphs.empty(); }
};

// Input beyond this many bytes is not read; the document is cut there.
inline constexpr size_t kMaxRichTextBytes = 32u << 20;
// Groups nested deeper than this are left out with everything in them.
inline constexpr int kMaxRichTextDepth = 256;

// True when the bytes are rich text (they start with "{\rtf", after white space).
bool IsRtf(std::string_view bytes);
// The document of rich text, or of plain 8-bit text in PlainCodePage (CR LF, LF or CR end a paragraph).
TXRichDocument ReadRichText(std::string_view bytes, int plainCodePage = 1252);
// UTF-8 of one byte of a Windows code page (874, 1250 to 1258; any other reads as 1252).
void AppendCodePageChar(std::string& utf8, unsigned char byte, int codePage);

}  // namespace vx
