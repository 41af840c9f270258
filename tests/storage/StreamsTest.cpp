/*
 * Tests the stream classes and the payload functions built on them: windows onto a parent stream,
 * memory and string streams, CRC-32 checks, and payloads stored as they are or zlib-compressed,
 * checked by size and CRC on reading. Results come back as return values and through the shared
 * error code, which a later call can overwrite or clear, so each check reads it right after the
 * call. ZeroBomb builds small zlib data that inflates to many mebibytes, and TXCountingSink takes
 * that output without keeping it, so the inflate limits can be tested cheaply.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <limits>
#include <new>

#include "vexa/core/XErrors.h"
#include "vexa/storage/XStreams.h"

namespace vx {
namespace {

// A window of 10 bytes from position 6 of a 10-byte parent is cut to 4; one of 5 bytes from 2
// covers "23456", and reads stop at its end though the parent has more.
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

// A write truncates what follows it: "abcdef" with XY written at 2 becomes "abXY". Seeks clamp to
// 0 and to the length instead of failing.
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

// "123456789" gives the usual CRC-32 check value, so a match means the same checksum as zlib's
// crc32.
TEST(StreamsTest, CrcMatchesZlibAndIsZeroForNothing) {
    EXPECT_EQ(Crc32("", 0), 0u);
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    TXMemoryStream m(std::string("xx123456789yy"));
    uint32_t c = 1;
    // The range is 11 bytes from position 2, leaving out the xx and yy around the digits; c starts
    // at 1 to show it is replaced, not carried on from.
    EXPECT_TRUE(StreamCrc32(m, 2, 11, c));
    EXPECT_EQ(c, 0xCBF43926u);
    SetError(errRead);
    EXPECT_TRUE(VerifyCrc32(0xCBF43926u, "123456789", 9));
    EXPECT_EQ(GetErrorCode(), 0);  // a successful check clears an earlier code
    EXPECT_FALSE(VerifyCrc32(1, "123456789", 9));
    EXPECT_EQ(GetErrorCode(), errWrongTag);
    TXMemoryStream shortStream(std::string("abc"));
    // Asking for 10 bytes of a 3-byte stream fails with errChecksum and sets c to 0.
    EXPECT_FALSE(StreamCrc32(shortStream, 0, 10, c));
    EXPECT_EQ(c, 0u);
    EXPECT_EQ(GetErrorCode(), errChecksum);
}

// The payload is appended after "pre", so info.position is 3, and the bytes at 3 and 4 are the
// zlib header of the default level.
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
    // Matching compress2 at Z_DEFAULT_COMPRESSION shows the stored range is plain zlib output,
    // header and Adler-32 trailer included.
    EXPECT_EQ(dest.Bytes().substr(3), ref.substr(0, len));

    TXMemoryStream back;
    EXPECT_TRUE(ReadPayload(dest, back, info.position, info.storedSize, true, info.crc));
    EXPECT_EQ(back.Bytes(), text);
}

// Empty input stores nothing and has CRC 0; reading it empties the destination and the text even
// though both held data before.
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

// Stored data is checked only by its CRC, so after the bit flip at byte 5 the whole copy is
// written out before errWrongTag; compressed data fails earlier, while inflating, with errRead.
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

// Two payloads share one stream back to back; reading the first with its stored size must stop at
// its end, and the string overload then reads the second, given its inflated size 6.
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

// This overload copies 7 bytes from position 4 of the source; with clNoCompression the stored
// bytes equal the input.
TEST(PayloadTest, PayloadFromAStreamRange) {
    TXMemoryStream source(std::string("....payload...."));
    TXMemoryStream dest;
    TXPayloadInfo info;
    ASSERT_TRUE(WritePayload(dest, source, 4, 7, clNoCompression, info));
    EXPECT_EQ(dest.Bytes(), "payload");
    EXPECT_EQ(info.crc, Crc32("payload"));
    // A count of 0 stores nothing even at the default level.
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
    // The stored five bytes are not UTF-8 and come back as the UTF-8 text "Grüße".
    ASSERT_TRUE(ReadPayloadText(dest, 0, info.storedSize, true, text));
    EXPECT_EQ(text, "Grüße");
}

TEST(StreamsTest, PositionsAndCountsFromAFileNeverWrap) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // Beyond what a string can hold: refused without allocating (on 32 bits the size used to be cut to
    // size_t and the bytes written far past the block).
    const uint64_t maxString = std::string().max_size();
    // The + 1 is taken only when max_size is below kMax, so it cannot overflow int64.
    const int64_t beyondString = maxString < uint64_t{kMax} ? static_cast<int64_t>(maxString) + 1 : kMax;
    TXMemoryStream m(std::string("abc"));
    // Seeking past the end succeeds and returns the position; only the write there fails with -1,
    // and the 3 bytes stay as they were.
    for (int64_t pos : {beyondString, kMax - 2}) {
        ASSERT_EQ(m.Seek(pos, soBeginning), pos);
        EXPECT_EQ(m.Write("wxyz", 4), -1) << pos;
        EXPECT_EQ(m.GetSize(), 3);
    }
    EXPECT_EQ(m.Seek(10, soCurrent), -1);  // kMax - 2 + 10
    EXPECT_FALSE(m.SetSize(beyondString));
    EXPECT_EQ(m.Bytes(), "abc");

    TXRawStringStream r(std::string("abcdef"));
    r.Seek(3, soBeginning);
    // The string stream clamps: kMax from position 3 stops at the length 6, and the minimum int64
    // stops at 0 without the sum overflowing.
    EXPECT_EQ(r.Seek(kMax, soCurrent), 6);
    EXPECT_EQ(r.Seek(std::numeric_limits<int64_t>::min(), soCurrent), 0);
    EXPECT_FALSE(r.SetSize(beyondString));

    // A window whose start and size add up past 2^63 is empty, and seeking it does not wrap.
    TXSubStream far(&m, kMax - 1, 10, 0);
    EXPECT_EQ(far.GetSize(), 0);
    char buf[4];
    EXPECT_EQ(far.Read(buf, 4), 0);
    // A window of kMax bytes from 1 is cut to the 2 bytes the 3-byte parent has after position 1.
    TXSubStream window(&m, 1, kMax, 0);
    EXPECT_EQ(window.GetSize(), 2);
    // kMax plus the window's start of 1 would pass int64's maximum, so the seek returns -1.
    EXPECT_EQ(window.Seek(kMax, soBeginning), -1);

    TXMemoryStream dest;
    EXPECT_EQ(dest.CopyFrom(m, -5), -1);  // a negative count made a buffer of almost size_t bytes
}

// Zlib data of Mebibytes × 1 MiB of zeros, made without deflating them all: one flushed mebibyte of
// zeros refers only to the zeros before it, so its blocks can be repeated. Level 9 packs tightest, level 1
// inflates fastest.
std::string ZeroBomb(int mebibytes, int level) {
    const std::string zeros(1 << 20, '\0');
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, level), Z_OK);
    // Each call must consume the whole mebibyte into this 64 KiB buffer; avail_in left above 0
    // would mean the buffer was too small.
    std::string out(1 << 16, '\0');
    auto deflateZeros = [&] {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = static_cast<uInt>(zeros.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        EXPECT_EQ(deflate(&z, Z_SYNC_FLUSH), Z_OK);
        EXPECT_EQ(z.avail_in, 0u);
        return out.substr(0, out.size() - z.avail_out);
    };
    // The first call has no earlier zeros to refer back to, so only the second call's blocks can
    // be repeated; the data is the first block plus mebibytes - 1 copies of the second.
    std::string bomb = deflateZeros(), again = deflateZeros();
    deflateEnd(&z);
    for (int i = 1; i < mebibytes; ++i) bomb += again;
    bomb += std::string("\x03\x00", 2);  // a final, empty block
    // The Adler-32 trailer must cover every inflated byte, so it is computed over all the
    // mebibytes of zeros and appended high byte first, as zlib stores it.
    uLong adler = adler32(0, nullptr, 0);
    for (int i = 0; i < mebibytes; ++i)
        adler = adler32(adler, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(zeros.size()));
    for (int shift = 24; shift >= 0; shift -= 8) bomb += static_cast<char>((adler >> shift) & 0xFF);
    return bomb;
}

// A destination that counts what it is given and keeps nothing.
class TXCountingSink : public TXStream {
public:
    int64_t Read(void*, int64_t) override { return 0; }
    // Write only moves the position and raises the size, so hundreds of mebibytes cost no memory;
    // after ThrowOnWrite it throws std::bad_alloc instead, acting as a failed allocation.
    int64_t Write(const void*, int64_t count) override {
        if (m_throw) throw std::bad_alloc();
        m_pos += count;
        m_size = std::max(m_size, m_pos);
        return count;
    }
    int64_t Seek(int64_t offset, TXSeekOrigin origin) override {
        // Seek does no clamping: soCurrent adds to the position, any other origin but soBeginning
        // adds to the size.
        m_pos = (origin == soBeginning ? 0 : origin == soCurrent ? m_pos : m_size) + offset;
        return m_pos;
    }
    int64_t GetSize() override { return m_size; }
    bool SetSize(int64_t size) override {
        m_size = size;
        return true;
    }
    void ThrowOnWrite() { m_throw = true; }

private:
    int64_t m_pos = 0, m_size = 0;
    bool m_throw = false;
};

// ZeroBomb(4, 9) inflates to exactly 4 << 20 bytes, so that limit passes, while one byte less
// fails and leaves out empty.
TEST(InflateLimitTest, ABombIsRefusedAtTheLimit) {
    const std::string bomb = ZeroBomb(4, 9);
    ASSERT_LT(bomb.size(), 8000u);
    std::string out;
    ASSERT_TRUE(ZDecompress(bomb, out, 4 << 20));  // the limit itself is allowed
    EXPECT_EQ(out, std::string(4 << 20, '\0'));
    EXPECT_FALSE(ZDecompress(bomb, out, (4 << 20) - 1));
    EXPECT_TRUE(out.empty());

    TXMemoryStream source(bomb);
    TXMemoryStream dest;
    // The last argument, 1 << 20, is the inflate limit; dest ends at exactly that size.
    EXPECT_FALSE(
        ReadPayload(source, dest, 0, static_cast<int64_t>(bomb.size()), true, 0, nullptr, 0, 1 << 20));
    EXPECT_EQ(GetErrorCode(), errRead);
    EXPECT_EQ(dest.GetSize(), 1 << 20);  // not a byte more was produced
    std::string text;
    EXPECT_FALSE(ReadPayloadText(source, 0, static_cast<int64_t>(bomb.size()), true, text, 0, 1 << 20));
    EXPECT_EQ(GetErrorCode(), errRead);
}

TEST(InflateLimitTest, TheDefaultLimitHolds) {
    // About 1.2 MB that inflate to 257 MiB.
    const std::string bomb = ZeroBomb(static_cast<int>(kMaxInflatedSize >> 20) + 1, 1);
    ASSERT_LT(bomb.size(), 1300000u);
    TXMemoryStream source(bomb);
    TXCountingSink sink;
    // ZeroBomb is given one mebibyte more than kMaxInflatedSize holds, and the counting sink stops
    // at exactly kMaxInflatedSize.
    EXPECT_FALSE(ReadPayload(source, sink, 0, static_cast<int64_t>(bomb.size()), true, 0));
    EXPECT_EQ(GetErrorCode(), errRead);
    EXPECT_EQ(sink.GetSize(), kMaxInflatedSize);
    std::string block;
    EXPECT_FALSE(ReadPayload(source, 0, kMaxInflatedSize + 1, true, 0, block));  // refused before inflating
    EXPECT_EQ(GetErrorCode(), errRead);
}

TEST(InflateLimitTest, TheInflatedSizeMustBeTheClaimedOne) {
    const std::string text = std::string(600, 'a') + std::string(400, 'b');
    TXMemoryStream dest;
    TXPayloadInfo info;
    ASSERT_TRUE(WritePayload(dest, text.data(), 1000, clDefaultLevel, info));
    const struct {
        int64_t claimed;
        uint32_t crc;  // of the claimed bytes, so that only the size can tell
        bool ok;
    } cases[] = {
        {1000, Crc32(text), true},
        {600, Crc32(text.substr(0, 600)), false},  // a prefix used to pass
        {999, Crc32(text.substr(0, 999)), false},
        {1001, Crc32(text), false},
    };
    // Each wrong claim must report errRead, the same code as damaged zlib data.
    for (const auto& c : cases) {
        std::string block;
        EXPECT_EQ(ReadPayload(dest, info.position, c.claimed, true, c.crc, block), c.ok) << c.claimed;
        if (!c.ok) {
            EXPECT_EQ(GetErrorCode(), errRead) << c.claimed;
        }
    }
    std::string block;
    // A last argument of 999, below the claimed 1000, refuses the read though size and CRC are
    // right.
    EXPECT_FALSE(ReadPayload(dest, info.position, 1000, true, Crc32(text), block, 0, 999));
}

TEST(InflateLimitTest, AFailedAllocationIsAReadError) {
    std::string data(100000, 'x');
    TXMemoryStream source;
    TXPayloadInfo info;
    ASSERT_TRUE(WritePayload(source, data.data(), static_cast<int64_t>(data.size()), clDefaultLevel, info));
    for (bool compressed : {true, false}) {
        TXMemoryStream raw(data);
        TXStream& from = compressed ? static_cast<TXStream&>(source) : raw;
        const int64_t stored = compressed ? info.storedSize : static_cast<int64_t>(data.size());
        TXCountingSink sink;
        sink.ThrowOnWrite();
        bool ok = true;
        // Both the inflating path and the plain copy must turn the sink's bad_alloc into false
        // with errRead rather than let it out.
        EXPECT_NO_THROW(ok = ReadPayload(from, sink, 0, stored, compressed, info.crc)) << compressed;
        EXPECT_FALSE(ok);
        EXPECT_EQ(GetErrorCode(), errRead);
        // With 1 passed after nullptr, the same failure comes out as an EXError instead.
        EXPECT_THROW(ReadPayload(from, sink, 0, stored, compressed, info.crc, nullptr, 1), EXError);
    }
}

}  // namespace
}  // namespace vx
