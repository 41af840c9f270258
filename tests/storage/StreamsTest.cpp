#include <gtest/gtest.h>
#include <zlib.h>

#include "vexa/core/XErrors.h"
#include "vexa/storage/XStreams.h"

namespace vx {
namespace {

TEST(StreamsTest, WindowIsClampedToItsParentAndStopsAtItsEnd) {
    TXMemoryStream parent(std::string("0123456789"));
    TXSubStream shortened(&parent, 6, 10, 0);
    EXPECT_EQ(shortened.GetSize(), 4);
    TXSubStream window(&parent, 2, 5, 0);
    EXPECT_EQ(window.GetSize(), 5);
    EXPECT_EQ(window.Seek(0, soBeginning), 0);
    char buf[16] = {};
    EXPECT_EQ(window.Read(buf, 16), 5);
    EXPECT_EQ(std::string(buf, 5), "23456");
    EXPECT_EQ(window.Read(buf, 16), 0);
    parent.SetPosition(0);  // a parent before the window is moved to its start first
    EXPECT_EQ(window.Read(buf, 2), 2);
    EXPECT_EQ(std::string(buf, 2), "23");
    TXSubStream negative(&parent, 2, -4, 0);
    EXPECT_EQ(negative.GetSize(), 0);
}

TEST(StreamsTest, ByteStringStreamWritesCutTheRest) {
    TXRawStringStream s(std::string("abcdef"));
    s.Seek(2, soBeginning);
    s.Write("XY", 2);
    EXPECT_EQ(s.DataString(), "abXY");
    EXPECT_EQ(s.Seek(100, soBeginning), 4);  // clamped to the length
    EXPECT_EQ(s.Seek(-10, soCurrent), 0);
    s.SetSize(1);
    EXPECT_EQ(s.DataString(), "a");
}

TEST(StreamsTest, CrcMatchesZlibAndIsZeroForNothing) {
    EXPECT_EQ(Crc32("", 0), 0u);
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    TXMemoryStream m(std::string("xx123456789yy"));
    uint32_t c = 1;
    EXPECT_TRUE(StreamCrc32(m, 2, 11, c));
    EXPECT_EQ(c, 0xCBF43926u);
    SetError(errRead);
    EXPECT_TRUE(VerifyCrc32(0xCBF43926u, "123456789", 9));
    EXPECT_EQ(GetErrorCode(), 0);  // a successful check clears an earlier code
    EXPECT_FALSE(VerifyCrc32(1, "123456789", 9));
    EXPECT_EQ(GetErrorCode(), errWrongTag);
    TXMemoryStream shortStream(std::string("abc"));
    EXPECT_FALSE(StreamCrc32(shortStream, 0, 10, c));
    EXPECT_EQ(c, 0u);
    EXPECT_EQ(GetErrorCode(), errChecksum);
}

TEST(PayloadTest, CompressedPayloadCarriesHeaderAndTrailer) {
    std::string text(1000, 'a');
    TXMemoryStream dest;
    dest.WriteString("pre");
    TXPayloadInfo info;
    ASSERT_TRUE(WritePayload(dest, text.data(), 1000, clDefaultLevel, info));
    EXPECT_EQ(info.position, 3);
    EXPECT_EQ(info.crc, Crc32(text));
    EXPECT_EQ(static_cast<unsigned char>(dest.Bytes()[3]), 0x78);
    EXPECT_EQ(static_cast<unsigned char>(dest.Bytes()[4]), 0x9C);
    // The stored size is all of the zlib data: what zlib itself makes of the block.
    uLongf len = compressBound(1000);
    std::string ref(len, '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(ref.data()), &len,
                        reinterpret_cast<const Bytef*>(text.data()), 1000, Z_DEFAULT_COMPRESSION),
              Z_OK);
    EXPECT_EQ(info.storedSize, static_cast<int64_t>(len));
    EXPECT_EQ(dest.Bytes().substr(3), ref.substr(0, len));

    TXMemoryStream back;
    EXPECT_TRUE(ReadPayload(dest, back, info.position, info.storedSize, true, info.crc));
    EXPECT_EQ(back.Bytes(), text);
}

TEST(PayloadTest, EmptyPayloadWritesNothing) {
    TXMemoryStream dest;
    TXPayloadInfo info;
    ASSERT_TRUE(WritePayload(dest, "", 0, clDefaultLevel, info));
    EXPECT_EQ(info.storedSize, 0);
    EXPECT_EQ(info.crc, 0u);
    EXPECT_EQ(dest.GetSize(), 0);
    TXMemoryStream back(std::string("old"));
    EXPECT_TRUE(ReadPayload(dest, back, 0, 0, true, 0));
    EXPECT_EQ(back.GetSize(), 0);
    std::string text = "x";
    EXPECT_TRUE(ReadPayloadText(dest, 0, 0, true, text));
    EXPECT_EQ(text, "");
}

TEST(PayloadTest, AlteredPayloadIsRejectedAfterItsBytesWereWritten) {
    for (uint8_t level : {clNoCompression, clDefaultLevel}) {
        std::string data = "The quick brown fox jumps over the lazy dog";
        TXMemoryStream dest;
        TXPayloadInfo info;
        ASSERT_TRUE(WritePayload(dest, data.data(), static_cast<int64_t>(data.size()), level, info));
        if (level == clNoCompression)
            dest.Bytes()[5] ^= 0x01;
        else
            dest.Bytes()[dest.Bytes().size() - 5] ^= 0x01;  // inside the Adler-32 trailer: inflation fails
        TXMemoryStream back;
        EXPECT_FALSE(ReadPayload(dest, back, 0, info.storedSize, level != 0, info.crc));
        if (level == clNoCompression) {
            EXPECT_EQ(GetErrorCode(), errWrongTag);
            EXPECT_EQ(back.GetSize(), static_cast<int64_t>(data.size()));
        } else {
            EXPECT_EQ(GetErrorCode(), errRead);
        }
    }
}

TEST(PayloadTest, AdjacentCompressedPayloadsAreNotOverRead) {
    TXMemoryStream dest;
    TXPayloadInfo a, b;
    ASSERT_TRUE(WritePayload(dest, "first payload", 13, clDefaultLevel, a));
    ASSERT_TRUE(WritePayload(dest, "second", 6, clDefaultLevel, b));
    TXMemoryStream back;
    ASSERT_TRUE(ReadPayload(dest, back, a.position, a.storedSize, true, a.crc));
    EXPECT_EQ(back.Bytes(), "first payload");
    std::string block;
    ASSERT_TRUE(ReadPayload(dest, b.position, 6, true, b.crc, block));
    EXPECT_EQ(block, "second");
}

TEST(PayloadTest, PayloadFromAStreamRange) {
    TXMemoryStream source(std::string("....payload...."));
    TXMemoryStream dest;
    TXPayloadInfo info;
    ASSERT_TRUE(WritePayload(dest, source, 4, 7, clNoCompression, info));
    EXPECT_EQ(dest.Bytes(), "payload");
    EXPECT_EQ(info.crc, Crc32("payload"));
    ASSERT_TRUE(WritePayload(dest, source, 0, 0, clDefaultLevel, info));
    EXPECT_EQ(info.storedSize, 0);
}

TEST(PayloadTest, TextPayloadsDecodeByKind) {
    TXMemoryStream dest;
    TXPayloadInfo info;
    std::string ansi =
        "Gr\xFC\xDF"
        "e";  // Windows-1252
    ASSERT_TRUE(WritePayload(dest, ansi.data(), 5, clDefaultLevel, info));
    std::string text;
    ASSERT_TRUE(ReadPayloadText(dest, 0, info.storedSize, true, text));
    EXPECT_EQ(text, "Grüße");
}

}  // namespace
}  // namespace vx
