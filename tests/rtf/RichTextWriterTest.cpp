/*
 * Checks three things about the rich-text writer. Its output reads back as an equal document and
 * writes again byte for byte. Each run's characters go out as hex escapes in its font's code page,
 * or as Unicode escapes where that code page lacks them. A plain-text body survives being read as
 * rich text, written, and read again.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "rtf/RichTextCases.h"
#include "vexa/core/XStrings.h"
#include "vexa/media/XBitmap.h"
#include "vexa/rtf/XRichText.h"
#include "vexa/rtf/XRichTextWriter.h"

namespace vx {
namespace {

using test::ExpectSameDocument;
using test::RoundTrip;
using test::RoundTrips;

TEST(RichTextWriter, WhatItWritesReadsBackAsTheSameDocument) {
    for (const RoundTrip& c : RoundTrips()) {
        SCOPED_TRACE(c.name);
        const TXRichDocument first = ReadRichText(c.rtf);
        ASSERT_EQ(first.PlainText(), c.expectedText);
        const std::string written = WriteRichText(first);
        ExpectSameDocument(first, ReadRichText(written));
        // Written again, it is the same text: the writer depends on the document alone.
        EXPECT_EQ(WriteRichText(ReadRichText(written)), written);
    }
}

TEST(RichTextWriter, CharactersGoThroughTheFontsCodePageOrAsUnicode) {
    TXRichDocument doc;
    doc.Paragraphs.resize(1);
    // Each call appends one run to the single paragraph. The two Arial runs differ only in
    // charset, so the font table needs separate entries, f0 and f1.
    auto run = [&](const char* text, const char* font, int charset) {
        TXRichRun r;
        r.Text = text;
        r.Format.FontName = font;
        r.Format.Charset = charset;
        doc.Paragraphs[0].Runs.push_back(r);
    };
    run("Жж", "Arial", 204);
    run("éŁ", "Arial", 238);
    // Tahoma with charset 0 mixes a character its code page has with one it lacks, so one run
    // produces both escape forms.
    run("é日", "Tahoma", 0);
    const std::string rtf = WriteRichText(doc);
    EXPECT_NE(rtf.find("{\\f0\\fnil\\fcharset204 Arial;}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\f1\\fnil\\fcharset238 Arial;}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\'c6\\'e6"), std::string::npos) << rtf;      // Ж ж in 1251
    EXPECT_NE(rtf.find("\\'e9\\'a3"), std::string::npos) << rtf;      // é Ł in 1250
    EXPECT_NE(rtf.find("\\'e9\\u26085?"), std::string::npos) << rtf;  // é in 1252, 日 in none
    // Only the two bytes 0x80 and 0xFF are searched for here, not the whole high range.
    EXPECT_EQ(rtf.find_first_of("\x80\xff"), std::string::npos) << "only ASCII is written";
    EXPECT_EQ(ReadRichText(rtf).PlainText(), "ЖжéŁé日");
}

TEST(RichTextWriter, PlainTextBodiesReadAndWriteAsRichText) {
    // This input has no RTF syntax at all: a raw high byte, CRLF breaks, braces and a trailing
    // backslash must all come back as literal text, with CRLF read as a newline.
    const TXRichDocument plain = ReadRichText("Caf\xe9 list\r\n\r\nsecond {line}\\");
    const TXRichDocument back = ReadRichText(WriteRichText(plain));
    EXPECT_EQ(back.PlainText(), "Café list\n\nsecond {line}\\");
    ExpectSameDocument(plain, back);
}

}  // namespace
}  // namespace vx
