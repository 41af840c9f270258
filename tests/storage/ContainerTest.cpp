/*
 * Builds TXQStream containers in memory streams and compares them byte for byte with layouts
 * computed by hand. The layout is a 107-byte file header tagged "XXFQ", then a chain of sealed
 * records: 16-byte "XXNQ" links holding the next offset, 93-byte "XXGQ" group records, and 36-byte
 * "XXHQ" header records. Each header record is followed by its 16-byte-per-item entry table and
 * payloads, and the chain ends with a 16-byte "XXEQ" record. Le32, Le64, ZCrc and NameField encode
 * fields the way the writer does, and PatchSealed rewrites a field while keeping its CRC valid.
 * The remaining tests flip bits, forge sizes and links, append, compact and offset the container
 * to check that damage stays confined and bad input fails without overflow.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <limits>

#include "vexa/core/XErrors.h"
#include "vexa/storage/XQStream.h"

namespace vx {
namespace {

// Low byte first, so Le32(1) is 01 00 00 00; going through uint32_t makes -3 come out as FD FF FF
// FF.
std::string Le32(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}
std::string Le64(int64_t v) {
    std::string s(8, '\0');
    for (int i = 0; i < 8; ++i) s[i] = static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF);
    return s;
}
// zlib CRC-32 seeded with 0; every sealed record stores this value, taken over its body, as a Le32
// after the tag.
uint32_t ZCrc(const std::string& s) {
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}
// A fixed 51-byte field: a length byte, then the name, zero-padded. The name must be at most 50
// bytes, or replace grows the field past 51.
std::string NameField(const std::string& name) {
    std::string f(51, '\0');
    f[0] = static_cast<char>(name.size());
    f.replace(1, name.size(), name);
    return f;
}

TXQIdentity PackIdentity() {
    return TXQIdentity{6000, 6000, 0, 0, 0, "FotoPack"};
}

// A container in memory with a group "G" and one header of the given items.
struct Built {
    TXMemoryStream stream;
    // The local TXQStream is never closed explicitly; the end record seen in later byte checks is
    // written when it leaves scope. An ASSERT failing here returns only from Make.
    void Make(const std::vector<std::pair<int32_t, std::string>>& items) {
        TXQStream q;
        q.Identity = PackIdentity();
        ASSERT_TRUE(q.Open(qfCreate | qfWritable, &stream));
        ASSERT_NE(q.EnsureGroup("G"), nullptr);
        ASSERT_TRUE(q.BeginHeader("G", 3, static_cast<int>(items.size())));
        for (auto& [id, bytes] : items) ASSERT_TRUE(q.AddItem(id, bytes));
        ASSERT_TRUE(q.EndHeader());
    }
};

TEST(ContainerTest, EmptyContainerIsExactly107HandCheckedBytes) {
    TXMemoryStream s;
    TXQStream q;
    q.Identity = PackIdentity();
    ASSERT_TRUE(q.Open(qfCreate | qfWritable, &s));
    q.Close();
    // 75 bytes: six Le32 fields (24) plus the 51-byte name field.
    std::string body =
        Le32(1) + Le32(6000) + Le32(6000) + Le32(0) + Le32(0) + Le32(0) + NameField("FotoPack");
    ASSERT_EQ(body.size(), 75u);
    // 4 tag + 4 CRC + 75 body + 24 zero bytes = 107. Every later offset in this file starts from
    // that.
    std::string expected = "XXFQ" + Le32(static_cast<int32_t>(ZCrc(body))) + body + std::string(24, '\0');
    ASSERT_EQ(expected.size(), 107u);
    EXPECT_EQ(s.Bytes(), expected);

    TXQStream r;
    EXPECT_TRUE(r.Open(qfReadable, &s));
    // With nothing after the file header the container still opens; the missing end record is only
    // reported through the error code.
    EXPECT_EQ(GetErrorCode(), errNoEndRecord);
    EXPECT_EQ(r.Identity.name, "FotoPack");
    EXPECT_EQ(r.GroupCount(), 0);
}

TEST(ContainerTest, GroupAndHeaderRecordsByteForByte) {
    Built b;
    b.Make({{-3, "hello"}, {5, "raw"}});
    const std::string& f = b.stream.Bytes();
    // Link at 107, group record at 123.
    std::string groupBody = Le32(0) + Le32(1) + NameField("G") + std::string(1 + 1 + 16, '\0') + Le64(0);
    ASSERT_EQ(groupBody.size(), 85u);
    // 16 for the first link plus 93 for the group record (8 tag and CRC + 85 body) puts the second
    // link at 216.
    int64_t afterGroup = 107 + 16 + 93;
    std::string link1 = "XXNQ" + Le32(static_cast<int32_t>(ZCrc(Le64(afterGroup)))) + Le64(afterGroup);
    EXPECT_EQ(f.substr(107, 16), link1);
    EXPECT_EQ(f.substr(123, 93), "XXGQ" + Le32(static_cast<int32_t>(ZCrc(groupBody))) + groupBody);
    // The header: its compressed item, then the raw one.
    uLongf zlen = compressBound(5);
    std::string z(zlen, '\0');
    compress2(reinterpret_cast<Bytef*>(z.data()), &zlen, reinterpret_cast<const Bytef*>("hello"), 5,
              Z_DEFAULT_COMPRESSION);
    z.resize(zlen);
    // Per entry: CRC of the uncompressed bytes, the id, then the stored length (zlen for the
    // deflated item, 3 for the raw one).
    std::string table = Le32(static_cast<int32_t>(ZCrc("hello"))) + Le32(-3) +
                        Le64(static_cast<int64_t>(zlen)) + Le32(static_cast<int32_t>(ZCrc("raw"))) + Le32(5) +
                        Le64(3);
    // The table's CRC comes first; the 3 given to BeginHeader appears as a Le32, and the item
    // count 2 as a 16-bit little-endian value. The sizes add up as 4+4+4+6+2+8 = 28.
    std::string headerBody = Le32(static_cast<int32_t>(ZCrc(table))) + Le32(1) + Le32(3) +
                             std::string(6, '\0') + std::string("\x02\x00", 2) + std::string(8, '\0');
    ASSERT_EQ(headerBody.size(), 28u);
    int64_t hdr = afterGroup + 16;
    // The link before the header points past header (36), table (2 × 16) and both payloads, which
    // is where the end record starts.
    int64_t end = hdr + 36 + 32 + static_cast<int64_t>(zlen) + 3;
    EXPECT_EQ(f.substr(afterGroup, 16), "XXNQ" + Le32(static_cast<int32_t>(ZCrc(Le64(end)))) + Le64(end));
    EXPECT_EQ(f.substr(hdr, 36), "XXHQ" + Le32(static_cast<int32_t>(ZCrc(headerBody))) + headerBody);
    EXPECT_EQ(f.substr(hdr + 36, 32), table);
    // The end record is its tag followed by 12 zero bytes.
    EXPECT_EQ(f.substr(hdr + 68), z + "raw" + "XXEQ" + std::string(12, '\0'));
}

TEST(ContainerTest, ItemsReadBackAndEmptyOnesAreEmpty) {
    Built b;
    b.Make({{-1, ""}, {-3, std::string(5000, 'x')}, {7, "plain"}});
    TXQStream r;
    ASSERT_TRUE(r.Open(qfReadable, &b.stream));
    EXPECT_EQ(GetErrorCode(), 0);
    TXRGroupObject* g = r.FindGroup("G");
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->HeaderCount(), 1);
    std::string out;
    EXPECT_TRUE(r.ReadItem(*g->Header(0), 0, out));
    EXPECT_EQ(out, "");
    // An empty item still takes a table slot, with stored size 0.
    EXPECT_EQ(g->Header(0)->Entries[0].size, 0);
    EXPECT_TRUE(r.ReadItem(*g->Header(0), 1, out));
    EXPECT_EQ(out, std::string(5000, 'x'));
    EXPECT_TRUE(r.ReadGroupItem("G", 0, 2, out, 7));
    EXPECT_EQ(out, "plain");
    EXPECT_FALSE(r.ReadGroupItem("G", 0, 2, out, 6));  // not the expected id
    EXPECT_FALSE(r.ReadItem(*g->Header(0), 3, out));   // beyond the count
}

TEST(ContainerTest, HeaderEndedEarlyLeavesEmptyEntries) {
    TXMemoryStream s;
    TXQStream q;
    ASSERT_TRUE(q.Open(qfCreate | qfWritable, &s));
    ASSERT_TRUE(q.BeginHeader("G", 3, 3));
    ASSERT_TRUE(q.AddItem(-3, "x"));
    ASSERT_TRUE(q.EndHeader());
    EXPECT_FALSE(q.AddItem(-3, "y"));  // no header open
    q.Close();
    TXQStream r;
    ASSERT_TRUE(r.Open(qfReadable, &s));
    // Slot 2 was reserved by the count of 3 but never filled, so EndHeader left it zeroed.
    const TXRResRec& e = r.FindGroup("G")->Header(0)->Entries[2];
    EXPECT_EQ(e.id, 0);
    EXPECT_EQ(e.size, 0);
    EXPECT_EQ(e.crc, 0u);
}

TEST(ContainerTest, AddingBeyondTheCountFails) {
    TXMemoryStream s;
    TXQStream q;
    ASSERT_TRUE(q.Open(qfCreate | qfWritable, &s));
    ASSERT_TRUE(q.BeginHeader("G", 3, 1));
    ASSERT_TRUE(q.AddItem(-3, "x"));
    int64_t size = s.GetSize();
    EXPECT_FALSE(q.AddItem(-3, "y"));
    // A rejected AddItem writes nothing, not even a partial payload.
    EXPECT_EQ(s.GetSize(), size);
}

TEST(ContainerTest, AppendingOverwritesTheEndRecord) {
    Built b;
    b.Make({{-3, "one"}});
    int64_t before = b.stream.GetSize();
    TXQStream a;
    ASSERT_TRUE(a.OpenForAppend(qfAppend | qfReadable | qfWritable, &b.stream));
    // Tail is where the end record begins; appending writes over it rather than after it.
    EXPECT_EQ(a.Tail(), before - 16);
    // Group 1 is "G", the group Make created, as the header count checked below shows.
    ASSERT_TRUE(a.BeginHeader(1, 4, 1));
    ASSERT_TRUE(a.AddItem(5, "two"));
    ASSERT_TRUE(a.EndHeader());
    // New: link (16) + header (36) + table (16) + payload (3) + end (16), minus the old end record (16).
    EXPECT_EQ(b.stream.GetSize(), before + 16 + 36 + 16 + 3);
    TXQStream r;
    ASSERT_TRUE(r.Open(qfReadable, &b.stream));
    EXPECT_EQ(GetErrorCode(), 0);
    EXPECT_EQ(r.FindGroup("G")->HeaderCount(), 2);
}

TEST(ContainerTest, PlaceholderGroupIsCompletedByALaterGroupRecord) {
    TXMemoryStream s;
    TXQStream q;
    ASSERT_TRUE(q.Open(qfCreate | qfWritable, &s));
    ASSERT_TRUE(q.BeginHeader(7, 3, 1));  // group 7 has no record yet
    ASSERT_TRUE(q.AddItem(-3, "early"));
    ASSERT_TRUE(q.EndHeader());
    ASSERT_NE(q.AddGroup(7, "Late"), nullptr);
    ASSERT_NE(q.AddGroup(7, "Second"), nullptr);  // a later record with a known id is ignored on reading
    q.Close();
    TXQStream r;
    ASSERT_TRUE(r.Open(qfReadable, &s));
    // The placeholder made for group 7 and the "Late" record merge into one group, and the
    // "Second" record is dropped.
    ASSERT_EQ(r.GroupCount(), 1);
    TXRGroupObject* g = r.FindGroup("Late");
    ASSERT_NE(g, nullptr);
    // The placeholder gets its position from the later group record.
    EXPECT_GE(g->Position, 0);
    EXPECT_EQ(g->HeaderCount(), 1);
    EXPECT_EQ(r.FindGroup("Second"), nullptr);
}

TEST(ContainerTest, LongGroupNamesAreStoredTruncated) {
    std::string name(60, 'n');
    TXMemoryStream s;
    TXQStream q;
    ASSERT_TRUE(q.Open(qfCreate | qfWritable, &s));
    ASSERT_NE(q.EnsureGroup(name), nullptr);
    q.Close();
    // 16 bytes into the group record (tag, CRC, two Le32 fields) is the name length byte, capped
    // at 50.
    EXPECT_EQ(static_cast<unsigned char>(s.Bytes()[123 + 16]), 50);
    TXQStream r;
    ASSERT_TRUE(r.Open(qfReadable, &s));
    EXPECT_EQ(r.FindGroup(name), nullptr);
    EXPECT_NE(r.FindGroup(std::string(50, 'n')), nullptr);
}

// What opening a container with one flipped bit at offset should yield: success, the error code,
// the group count, and whether the header stays valid.
struct Damage {
    const char* what;
    int64_t offset;  // from the start of the file
    bool opens;
    int32_t code;
    int groups;
    bool headerValid;
};

TEST(ContainerTest, DamageIsContainedToTheDamagedRecord) {
    Built probe;
    probe.Make({{-3, "payload"}});
    const int64_t groupRec = 123, headerLink = 123 + 93, headerRec = headerLink + 16;
    const std::vector<Damage> cases = {
        {"link tag", 107, false, errWrongTag, 0, false},
        {"link next", 107 + 9, false, errWrongTag, 0, false},
        {"group record body", groupRec + 20, true, 0, 1,
         true},  // dropped; the header then needs a placeholder
        {"header record body", headerRec + 17, true, 0, 1, false},
        {"entry table", headerRec + 36 + 5, true, 0, 1, false},
        {"file header version", 8, false, errUnsupportedVersion, 0, false},
        {"file header name", 40, false, errWrongTag, 0, false},
    };
    for (const Damage& d : cases) {
        Built b;
        b.Make({{-3, "payload"}});
        // XOR with 0x20 flips one bit, which breaks the CRC or tag of whichever record holds the
        // byte.
        b.stream.Bytes()[d.offset] ^= 0x20;
        TXQStream r;
        bool opened = r.Open(qfReadable, &b.stream);
        EXPECT_EQ(opened, d.opens) << d.what;
        EXPECT_EQ(GetErrorCode(), d.code) << d.what;
        if (!opened) {
            // Damaged() is expected only for tag errors from the first link on, not for damage in
            // the file header.
            EXPECT_EQ(r.Damaged(), d.code == errWrongTag && d.offset >= 107) << d.what;
            EXPECT_FALSE(r.IsOpen());
            continue;
        }
        EXPECT_EQ(r.GroupCount(), d.groups) << d.what;
        TXRGroupObject* g = r.Group(0);
        // A damaged header record removes the header itself, so the group has none to check.
        if (std::string(d.what) == "header record body") {
            EXPECT_EQ(g->HeaderCount(), 0) << d.what;
            continue;
        }
        ASSERT_EQ(g->HeaderCount(), 1) << d.what;
        EXPECT_EQ(g->Header(0)->Valid, d.headerValid) << d.what;
    }
}

TEST(ContainerTest, CompactionDropsInvalidHeadersAndKeepsTheRest) {
    Built b;
    b.Make({{-3, "first"}});
    {
        TXQStream a;
        ASSERT_TRUE(a.OpenForAppend(qfAppend | qfReadable | qfWritable, &b.stream));
        ASSERT_TRUE(a.BeginHeader(1, 4, 1));
        ASSERT_TRUE(a.AddItem(-1, "second"));
        ASSERT_TRUE(a.EndHeader());
    }
    // This offset falls in the first header's entry table, so only that header becomes invalid;
    // the appended one stays intact.
    b.stream.Bytes()[123 + 93 + 16 + 36 + 5] ^= 0x01;  // the first header's entry table
    TXQStream r;
    ASSERT_TRUE(r.Open(qfReadable, &b.stream));
    TXMemoryStream out;
    ASSERT_TRUE(r.Compact(out));
    TXQStream c;
    ASSERT_TRUE(c.Open(qfReadable, &out));
    EXPECT_EQ(GetErrorCode(), 0);
    TXRGroupObject* g = c.FindGroup("G");
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->HeaderCount(), 1);
    std::string text;
    EXPECT_TRUE(c.ReadItem(*g->Header(0), 0, text));
    EXPECT_EQ(text, "second");
    // Compaction copies the 107-byte file header unchanged.
    EXPECT_EQ(out.Bytes().substr(0, 107), b.stream.Bytes().substr(0, 107));
}

TEST(ContainerTest, IdentityCheckRejectsOtherContainers) {
    Built b;
    b.Make({{-3, "x"}});
    TXQStream r;
    TXQIdentity language{100, 6001, 600, 0, 0, "Language"};
    // HeaderCheck decides whether the identity found is acceptable; a refusal surfaces as
    // errUnsupportedVersion.
    r.HeaderCheck = [&](const TXQIdentity& found) { return language.Accepts(found); };
    EXPECT_FALSE(r.Open(qfReadable, &b.stream));
    EXPECT_EQ(GetErrorCode(), errUnsupportedVersion);
    // A default-constructed identity accepts this container.
    TXQIdentity any;
    r.HeaderCheck = [&](const TXQIdentity& found) { return any.Accepts(found); };
    EXPECT_TRUE(r.Open(qfReadable, &b.stream));
}

TEST(ContainerTest, ContainerAtABaseOffsetInsideALargerStream) {
    TXMemoryStream s;
    s.WriteString("prefix--");
    TXQStream q;
    // All positions are taken relative to the base offset, so the 8-byte prefix is left untouched.
    ASSERT_TRUE(q.Open(qfCreate | qfWritable, &s, 8));
    ASSERT_TRUE(q.BeginHeader("G", 3, 1));
    ASSERT_TRUE(q.AddItem(-3, "inside"));
    ASSERT_TRUE(q.EndHeader());
    q.Close();
    EXPECT_EQ(s.Bytes().substr(0, 12), "prefix--XXFQ");
    TXQStream r;
    ASSERT_TRUE(r.Open(qfReadable, &s, 8));
    std::string out;
    EXPECT_TRUE(r.ReadGroupItem("G", 0, 0, out));
    EXPECT_EQ(out, "inside");
}

TEST(ContainerTest, TruncatedAndBackwardChainsFailCleanly) {
    Built b;
    b.Make({{-3, "payload"}});
    // 163 bytes cut the chain in the middle of the group record, which spans 123 to 216.
    TXMemoryStream truncated(b.stream.Bytes().substr(0, 123 + 40));
    TXQStream r;
    EXPECT_FALSE(r.Open(qfReadable, &truncated));
    EXPECT_EQ(GetErrorCode(), errDamagedChain);
    EXPECT_TRUE(r.Damaged());
    // A link that points back to itself.
    Built loop;
    loop.Make({{-3, "payload"}});
    std::string back = Le64(107);
    loop.stream.Bytes().replace(107 + 8, 8, back);
    // The CRC is resealed, so only the chain check can detect that the link points back at itself.
    loop.stream.Bytes().replace(107 + 4, 4, Le32(static_cast<int32_t>(ZCrc(back))));
    EXPECT_FALSE(r.Open(qfReadable, &loop.stream));
    EXPECT_EQ(GetErrorCode(), errDamagedChain);
}

// Replaces bytes at At, then recomputes the CRC at CrcAt over Length bytes from BodyAt.
void PatchSealed(std::string& f, size_t at, const std::string& bytes, size_t crcAt, size_t bodyAt,
                 size_t length) {
    f.replace(at, bytes.size(), bytes);
    // With a valid CRC the forged value passes the record check, and only the range checks on
    // sizes and links can reject it.
    f.replace(crcAt, 4, Le32(static_cast<int32_t>(ZCrc(f.substr(bodyAt, length)))));
}

TEST(ContainerTest, SizesAndLinksFromTheFileCannotOverflow) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // Layout of Built with two raw items: link 107, group record 123 (body 131, stored size at body + 77),
    // link 216, header record 232 (body 240, entries CRC first), entry table 268 (sizes at +8 and +24).
    const struct {
        const char* what;
        std::function<void(std::string&)> damage;
        bool opens;
        int32_t code;
    } cases[] = {
        {"group data size near 2^63",
         [](std::string& f) { PatchSealed(f, 131 + 77, Le64(kMax - 50), 127, 131, 85); }, false,
         errDamagedChain},
        {"link past the end of the file",
         [](std::string& f) {
             // One byte beyond the end of the file is enough to fail.
             PatchSealed(f, 107 + 8, Le64(static_cast<int64_t>(f.size()) + 1), 111, 115, 8);
         },
         false, errDamagedChain},
        {"link at 2^63 - 1", [](std::string& f) { PatchSealed(f, 216 + 8, Le64(kMax), 220, 224, 8); }, false,
         errDamagedChain},
        {"entry sizes whose sum wraps",
         [](std::string& f) {
             f.replace(268 + 8, 8, Le64(kMax));
             f.replace(268 + 24, 8, Le64(kMax));
             // Both sizes are kMax, so their sum wraps. The table CRC at the start of the header
             // body is updated first, then the header record is resealed over it, leaving the
             // whole chain consistent.
             PatchSealed(f, 240, Le32(static_cast<int32_t>(ZCrc(f.substr(268, 32)))), 236, 240, 28);
         },
         true, 0},
    };
    for (const auto& c : cases) {
        Built b;
        b.Make({{5, "a"}, {6, "b"}});
        // 268 + two 16-byte entries + two 1-byte raw payloads + the 16-byte end record.
        ASSERT_EQ(b.stream.GetSize(), 268 + 32 + 2 + 16);
        c.damage(b.stream.Bytes());
        TXQStream r;
        EXPECT_EQ(r.Open(qfReadable | qfWritable, &b.stream), c.opens) << c.what;
        EXPECT_EQ(GetErrorCode(), c.code) << c.what;
        if (!c.opens) {
            EXPECT_TRUE(r.Damaged()) << c.what;
            continue;
        }
        TXRHeaderObject* h = r.FindGroup("G")->Header(0);
        ASSERT_NE(h, nullptr);
        EXPECT_FALSE(h->Valid) << c.what;
        std::string out;
        EXPECT_FALSE(r.ReadItem(*h, 1, out));
        TXMemoryStream compacted;
        ASSERT_TRUE(r.Compact(compacted));
        // The file header, one link, the group record and one 16-byte record; nothing of the
        // invalid header survives.
        EXPECT_EQ(compacted.GetSize(), 107 + 16 + 93 + 16);  // the header is dropped
    }
}

TEST(ContainerTest, GroupDataShareOneInflationBudget) {
    // Group data are inflated while the chain is walked: all of them together stay within a budget.
    const int64_t half = TXQStream::kMaxGroupDataTotal / 2 + 1;
    for (int groups : {1, 2}) {
        TXMemoryStream s;
        {
            TXQStream q;
            ASSERT_TRUE(q.Open(qfCreate | qfWritable, &s));
            for (int i = 1; i <= groups; ++i)
                ASSERT_NE(q.AddGroup(i, "G" + std::to_string(i), std::string(static_cast<size_t>(half), 'd')),
                          nullptr);
        }
        // The repeated bytes compress well, so only inflation, not the file size, can trip the
        // limit.
        ASSERT_LT(s.GetSize(), 200000);
        TXQStream r;
        EXPECT_EQ(r.Open(qfReadable, &s), groups == 1) << groups;
        if (groups == 1) {
            EXPECT_EQ(r.Group(0)->Data.GetSize(), half);
        } else {
            // The second group's data push the total over the budget, and Open fails with errRead.
            EXPECT_EQ(GetErrorCode(), errRead);
        }
    }
}

}  // namespace
}  // namespace vx
