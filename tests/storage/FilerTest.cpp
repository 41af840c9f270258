/*
 * Saves objects through the stream filers into memory streams or files, loads them back and
 * compares the results, and inspects the written container through TXQStream groups, headers and
 * entries. Other tests check progress reports, load modes, the error code and message left by each
 * kind of failure, saving through a temporary file named after the writing process, removal of
 * temporary files left by dead writers, and the bounded file reader. FakeProbe, PosixProbe and
 * RecordingCommitter install themselves on construction and uninstall on destruction, so each one
 * acts only while it is in scope. The FilerTest fixture registers classes before every test and
 * gives each test its own folder, which it removes afterwards.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <new>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <vector>

#include "mock/AllKinds.h"
#include "vexa/core/XErrors.h"
#include "vexa/core/XProgress.h"
#include "vexa/core/XSystem.h"
#include "vexa/storage/XObjectForm.h"
#include "vexa/storage/XStreamFiler.h"

namespace fs = std::filesystem;

namespace vx {
namespace {

using test::TXTestAll;

// Element type of the test document; DescribeProperties registers Text as a string property
// through the builder, which is why Text comes back after a round trip next to the ItemText and
// Idx the tests read from the base item.
class TXTestItem : public TXYCollectionItem {
    VX_CLASS(TXTestItem, TXYCollectionItem)
public:
    static void DescribeProperties(TXPropertyList& p) {
        TXPropertyBuilder<TXTestItem> b(p);
        b.String("Text", &TXTestItem::Text);
    }
    std::string Text;
};

// A document: every property kind as its main object, a collection of items as its elements.
class TXTestDoc : public TXTestAll {
    VX_CLASS(TXTestDoc, TXTestAll)
public:
    // Filed as the "Doc" group: header 0 is the main header and the items follow from header 1, so
    // three items give four headers.
    typed::TXCollection<TXTestItem> Items;
};

// Filer for TXTestDoc with a fixed identity of 3000 and "TestDoc"; Prepare maps Items to a "Doc"
// group that loads only the names in Filter when Filter is set.
class TXTestDocFiler : public TXRLStreamFiler {
    VX_CLASS(TXTestDocFiler, TXRLStreamFiler)
public:
    // The identity is written with the container; a load through a filer of another identity fails
    // with errUnsupportedVersion, as the identity test shows.
    TXTestDocFiler() { Identity = TXQIdentity{3000, 0, 0, 0, 0, "TestDoc"}; }
    // Copied into the group's Strings on every Prepare; the name filter test sets it to {"help"}
    // and gets only that item back, while the tests that leave it empty get every item.
    TXStrings Filter;
    // The base Prepare runs first and the group is added after it. obj must be a TXTestDoc,
    // because the cast is static and not checked.
    void Prepare(TXObject* obj, int kind) override {
        TXRLStreamFiler::Prepare(obj, kind);
        auto* doc = static_cast<TXTestDoc*>(obj);
        AddGroup(doc, "Doc", &doc->Items)->Strings = Filter;
    }
};

class FilerTest : public ::testing::Test {
protected:
    // Classes are registered before each test. The folder name joins the run's random seed and the
    // test name, so no two tests share a folder, and remove_all clears anything an earlier run
    // left under the same name.
    void SetUp() override {
        RegisterStreamFilerClasses();
        TXTestAll::Register();
        TXClassRegistry::RegisterClasses<TXTestDoc, TXTestItem>();
        dir = fs::temp_directory_path() /
              ("vexa-filer-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Builds a path inside this test's folder; a name with a subfolder such as "sub/doc.xdoc" is
    // joined as given.
    std::string Path(const std::string& name) { return (dir / name).string(); }

    // Each name becomes the item's name and ItemText, and Text becomes "text of <name>", so a test
    // can tell from any field which item was loaded.
    static void AddItems(TXTestDoc& doc, std::initializer_list<const char*> names) {
        for (const char* n : names) {
            TXTestItem* item = doc.Items.Add();
            item->SetName(n);
            item->ItemText = n;
            item->Text = std::string("text of ") + n;
        }
    }
    fs::path dir;
};

TEST_F(FilerTest, EveryPropertyKindRoundTripsThroughAContainer) {
    auto doc = MakeOwned<TXTestDoc>();
    doc->FillAll();
    AddItems(*doc, {"one", "two"});
    TXMemoryStream stream;
    // FilerOf builds a factory for a default-constructed filer of the given class; each save or
    // load gets its own filer from it.
    ASSERT_TRUE(SaveObjectToStream(*doc, FilerOf<TXTestDocFiler>(), 0, stream));
    auto back = MakeOwned<TXTestDoc>();
    // The save left the position at the end, so the stream is rewound before reading; each later
    // load does the same.
    stream.SetPosition(0);
    ASSERT_TRUE(LoadObjectFromStream(*back, FilerOf<TXTestDocFiler>(), 0, stream));
    // Describe covers every property FillAll set, so any kind that fails to round trip shows up as
    // a difference.
    EXPECT_EQ(test::Describe(*back), test::Describe(*doc));
    ASSERT_EQ(back->Items.Count(), 2);
    EXPECT_EQ(back->Items.Item(1)->Text, "text of two");
    EXPECT_EQ(back->Items.Item(1)->ItemText, "two");
}

TEST_F(FilerTest, ProgressRunsForwardToTheEnd) {
    auto doc = MakeOwned<TXTestDoc>();
    AddItems(*doc, {"a", "b", "c", "d", "e"});
    auto gear = MakeOwned<TXProgressGear>();
    std::vector<int32_t> positions;
    // Records the Position of every progress-changed notification the gear sends.
    struct Sink {
        std::vector<int32_t>* out;
        void On(IXNotification* n) { out->push_back(AspectAs<TXProgressChangedAspect>(n)->Position); }
    } sink{&positions};
    gear->AddObserver<TXProgressChangedAspect>(TXObserverHandler::Of<&Sink::On>(&sink));
    for (bool load : {false, true}) {
        positions.clear();
        // Resetting to 0 sends a notification of its own, which the second clear drops, so only
        // positions from this pass's save or load stay recorded.
        gear->Manager().ReportPosition(0);
        positions.clear();
        TXProgress* root = gear->Manager().StartProgress(load ? "load" : "save");
        TXMemoryStream stream;
        if (load) {
            // In the load pass the save gets no root progress, so only the load's positions are
            // recorded.
            SaveObjectToStream(*doc, FilerOf<TXTestDocFiler>(), 0, stream);
            stream.SetPosition(0);
            auto back = MakeOwned<TXTestDoc>();
            ASSERT_TRUE(LoadObjectFromStream(*back, FilerOf<TXTestDocFiler>(), 0, stream, root));
        } else {
            ASSERT_TRUE(SaveObjectToStream(*doc, FilerOf<TXTestDocFiler>(), 0, stream, root));
        }
        // With five items there are at least five reports; the positions never go down and the
        // last one is 1000.
        ASSERT_GE(positions.size(), 5u) << load;
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << load;
        EXPECT_EQ(positions.back(), 1000) << load;
    }
}

TEST_F(FilerTest, HeadersPerGroupAndStoredPositions) {
    auto doc = MakeOwned<TXTestDoc>();
    AddItems(*doc, {"a", "b", "c"});
    TXMemoryStream stream;
    ASSERT_TRUE(SaveObjectToStream(*doc, FilerOf<TXTestDocFiler>(), 0, stream));
    // The third item gets position 3 because header 0 is taken by the main header.
    EXPECT_EQ(doc->Items.Item(2)->Idx, 3);  // header 0 is the main header
    TXQStream q;
    ASSERT_TRUE(q.Open(qfReadable, &stream));
    ASSERT_EQ(q.GroupCount(), 1);
    TXRGroupObject* g = q.FindGroup("Doc");
    // Four headers: the main header plus one for each of the three items.
    ASSERT_EQ(g->HeaderCount(), 4);
    // Each item header has version 4, and its entries come in the order text, collection item,
    // data index.
    EXPECT_EQ(g->Header(1)->Version, 4);
    EXPECT_EQ(g->Header(1)->Entries[0].id, siText);
    EXPECT_EQ(g->Header(1)->Entries[1].id, siCollectionItem);
    EXPECT_EQ(g->Header(1)->Entries[2].id, siDataIndex);
}

TEST_F(FilerTest, NameFilterLoadsOnlyTheListedElements) {
    auto doc = MakeOwned<TXTestDoc>();
    AddItems(*doc, {"intro", "help", "about"});
    TXMemoryStream stream;
    ASSERT_TRUE(SaveObjectToStream(*doc, FilerOf<TXTestDocFiler>(), 0, stream));
    auto back = MakeOwned<TXTestDoc>();
    stream.SetPosition(0);
    // FilerOf only makes default filers, so a factory of its own builds one with Filter set.
    TXFilerFactory filtered = [] {
        auto f = MakeOwned<TXTestDocFiler>();
        f->Filter = {"help"};
        return std::unique_ptr<TXFiler>(std::move(f));
    };
    ASSERT_TRUE(LoadObjectFromStream(*back, filtered, 0, stream));
    ASSERT_EQ(back->Items.Count(), 1);
    EXPECT_EQ(back->Items.Item(0)->Text, "text of help");
    // The loaded item keeps its stored position 2 ("help" was the second item) rather than being
    // numbered again from 1.
    EXPECT_EQ(back->Items.Item(0)->Idx, 2);
}

TEST_F(FilerTest, LoadModes) {
    auto doc = MakeOwned<TXTestDoc>();
    AddItems(*doc, {"x"});
    TXMemoryStream stream;
    ASSERT_TRUE(SaveObjectToStream(*doc, FilerOf<TXTestDocFiler>(), 0, stream));
    struct Case {
        uint8_t mode;
        bool ok;
        int items;
    };
    // lmReplace drops the two old items and leaves the one loaded; lmOver keeps them and adds it
    // (3); mode 3 fails with errRead and leaves the two old items untouched.
    for (const Case& c : {Case{lmReplace, true, 1}, Case{lmOver, true, 3}, Case{3, false, 2}}) {
        auto target = MakeOwned<TXTestDoc>();
        AddItems(*target, {"old1", "old2"});
        // The same saved stream is read again in each case, so it is rewound every time.
        stream.SetPosition(0);
        EXPECT_EQ(LoadObjectFromStream(*target, FilerOf<TXTestDocFiler>(), 0, stream, nullptr, 0, c.mode),
                  c.ok);
        EXPECT_EQ(target->Items.Count(), c.items) << int(c.mode);
        if (!c.ok) {
            EXPECT_EQ(GetErrorCode(), errRead);
        }
    }
}

TEST_F(FilerTest, IdentityMismatchFailsWith42AndReadsNothing) {
    auto doc = MakeOwned<TXTestDoc>();
    doc->I32 = 5;
    TXMemoryStream stream;
    ASSERT_TRUE(SaveObjectToStream(*doc, FilerOf<TXTestDocFiler>(), 0, stream));
    auto obj = MakeOwned<TXStreamObject>();
    stream.SetPosition(0);
    // TXRStreamObjectFiler has a different identity from the one written, so the load is refused
    // with errUnsupportedVersion.
    EXPECT_FALSE(LoadObjectFromStream(*obj, FilerOf<TXRStreamObjectFiler>(), 0, stream));
    EXPECT_EQ(GetErrorCode(), errUnsupportedVersion);
}

TEST_F(FilerTest, MissingFilesReportCodes4And31) {
    auto doc = MakeOwned<TXTestDoc>();
    TXTestDocFiler filer;
    // The filer must be prepared with its object before LoadFile is called on it directly.
    filer.Prepare(doc.get(), 0);
    // The filer's own LoadFile reports errFileOpen with a nonzero detail, while LoadObjectFromFile
    // reports errFileNotFound with the path as the message.
    EXPECT_FALSE(filer.LoadFile(Path("missing.xdoc")));
    EXPECT_EQ(GetErrorCode(), errFileOpen);
    EXPECT_NE(GetErrorData().detail, 0);
    EXPECT_FALSE(LoadObjectFromFile(*doc, FilerOf<TXTestDocFiler>(), 0, Path("missing.xdoc")));
    EXPECT_EQ(GetErrorCode(), errFileNotFound);
    EXPECT_EQ(GetErrorMessage(), Path("missing.xdoc"));
}

TEST_F(FilerTest, RunningOutOfMemoryIsAnErrorResult) {
    // A file whose numbers make a reader ask for more memory than there is.
    struct GreedyFiler : TXFiler {
        // Throws bad_alloc without reading; the load turns it into errRead with the message "not
        // enough memory" instead of letting it escape.
        bool LoadFromStream(TXStream&) override { throw std::bad_alloc(); }
    };
    // Asks for one byte more than max_size, which throws length_error; it is reported the same way
    // as bad_alloc.
    struct LengthFiler : TXFiler {
        bool LoadFromStream(TXStream&) override {
            std::string s;
            s.resize(s.max_size() + 1);  // throws std::length_error
            return true;
        }
    };
    auto doc = MakeOwned<TXTestDoc>();
    // The content does not matter: neither filer reads the stream before throwing.
    TXMemoryStream s("bytes");
    for (const TXFilerFactory& f : {FilerOf<GreedyFiler>(), FilerOf<LengthFiler>()}) {
        EXPECT_FALSE(LoadObjectFromStream(*doc, f, 0, s));
        EXPECT_EQ(GetErrorCode(), errRead);
        EXPECT_EQ(GetErrorMessage(), "not enough memory");
    }
}

TEST_F(FilerTest, DataIndexPositions) {
    TXDataIndexCollection index;
    // With BaseCount 2, the first entry added takes position 2 and each later one the next: "Data"
    // 2, "Text" with 7 at 3, "Text" with 0 at 4.
    index.BaseCount = 2;
    EXPECT_EQ(index.AddEntry("Data")->Idx, 2);
    index.AddEntry("Text", "", 7);
    index.AddEntry("Text", "", 0);
    // With no value given, the first "Text" entry (3) is returned; a name with no entry gives 0.
    EXPECT_EQ(index.PositionOf("Text"), 3);
    EXPECT_EQ(index.PositionOf("Text", 9, 5), 4);  // neither 9 nor 5: the neutral entry
    EXPECT_EQ(index.PositionOf("Text", 7, 5), 3);
    EXPECT_EQ(index.PositionOf("Nothing"), 0);
}

TEST_F(FilerTest, StoredObjectFileWithItsDataAsASeparateItem) {
    auto obj = MakeOwned<TXStreamObject>();
    obj->SetName("blob");
    obj->DataClass = ".txt";
    // 3000 bytes are enough for the filer to store them as a separate item, after which DataInline
    // is false.
    obj->SetBytes(std::string(3000, 'z'));
    std::string file = Path("blob.xdata");
    ASSERT_TRUE(SaveObjectToFile(*obj, FilerOf<TXRStreamObjectFiler>(), 0, file));
    EXPECT_TRUE(obj->DataInline() == false);  // the filer stored the bytes apart
    TXQStream q;
    ASSERT_TRUE(q.OpenFile(qfReadable, file));
    // Header 0 of the "Data" group has three entries, the third being the stream holding the
    // bytes.
    const TXRHeaderObject& h = *q.FindGroup("Data")->Header(0);
    ASSERT_EQ(h.Count(), 3);
    EXPECT_EQ(h.Entries[2].id, siStream);
    std::string xml;
    // Item 0 read as text has no DataStream, so the bytes are not also written into the object's
    // text.
    q.ReadItem(h, 0, xml);
    EXPECT_EQ(xml.find("DataStream"), std::string::npos);
    // The reader is closed before the same file is opened again for loading.
    q.Close();
    auto back = MakeOwned<TXStreamObject>();
    ASSERT_TRUE(LoadObjectFromFile(*back, FilerOf<TXRStreamObjectFiler>(), 0, file));
    EXPECT_EQ(back->Bytes(), std::string(3000, 'z'));
    EXPECT_EQ(back->Name(), "blob");
    EXPECT_EQ(back->Size, 3000);
}

TEST_F(FilerTest, EmptyIndexedDataIsAnEmptyItem) {
    TXStreamCollection items;
    items.Add()->SetDisplayName("empty");
    struct Holder : TXPersistent {};
    TXRStreamFiler filer;
    // Prepared with no main object; only the "Streams" group is filed.
    filer.Prepare(nullptr, 0);
    filer.AddGroup<TXRStreamItemsFilerGroup>(nullptr, "Streams", &items);
    TXMemoryStream stream;
    ASSERT_TRUE(filer.SaveToStream(stream));
    TXQStream q;
    ASSERT_TRUE(q.Open(qfReadable, &stream));
    // Header 1 is the single item; its fourth entry is the data, written with a size of 0 because
    // the item holds no bytes.
    const TXRHeaderObject& h = *q.FindGroup("Streams")->Header(1);
    ASSERT_EQ(h.Count(), 4);
    EXPECT_EQ(h.Entries[3].size, 0);
    TXStreamCollection back;
    TXRStreamFiler reader;
    reader.Prepare(nullptr, 0);
    reader.AddGroup<TXRStreamItemsFilerGroup>(nullptr, "Streams", &back);
    stream.SetPosition(0);
    ASSERT_TRUE(reader.LoadFromStream(stream));
    ASSERT_EQ(back.Count(), 1);
    EXPECT_TRUE(back.Item(0)->DataObject()->IsEmpty());
}

// A process probe of the test's own: this process is 1000, Running the others that run.
class FakeProbe : public IXProcessProbe {
public:
    FakeProbe() { SetProcessProbe(this); }
    ~FakeProbe() override { SetProcessProbe(nullptr); }
    uint64_t CurrentProcess() override { return 1000; }
    // This process always counts as running; any other id only when the test puts it in running.
    bool IsRunning(uint64_t process) override { return process == 1000 || running.count(process) != 0; }
    std::set<uint64_t> running;
};

// The temporary files in the folder.
std::set<std::string> TempFiles(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".tmp") names.insert(e.path().filename().string());
    return names;
}

TEST_F(FilerTest, SafeSaveSkipsLeftoverTempFilesAndKeepsTheOldFileOnFailure) {
    FakeProbe probe;
    std::string target = Path("sub/doc.xdoc");
    auto doc = MakeOwned<TXTestDoc>();
    doc->I32 = 1;
    // The "sub" folder does not exist yet; the save creates it.
    ASSERT_TRUE(SafeSaveObjectToFile(*doc, FilerOf<TXTestDocFiler>(), 0, target));  // creates the folder
    // "doc.tmp" does not have the "<target>.<id>.tmp" form, so no save ever touches it.
    std::ofstream(Path("sub/doc.tmp")) << "leftover";
    // This process's name is taken (a folder in the way): the next one is used.
    EXPECT_EQ(FreeTempName(target), Path("sub/doc.xdoc.1000.tmp"));
    fs::create_directory(Path("sub/doc.xdoc.1000.tmp"));
    EXPECT_EQ(FreeTempName(target), Path("sub/doc.xdoc.1000-2.tmp"));
    doc->I32 = 2;
    // This save writes to "doc.xdoc.1000-2.tmp" and moves it over the target, so the temporary
    // name is gone afterwards.
    ASSERT_TRUE(SafeSaveObjectToFile(*doc, FilerOf<TXTestDocFiler>(), 0, target));
    EXPECT_FALSE(fs::exists(Path("sub/doc.xdoc.1000-2.tmp")));
    EXPECT_TRUE(fs::exists(Path("sub/doc.tmp")));  // somebody else's file is left alone
    EXPECT_TRUE(fs::is_directory(Path("sub/doc.xdoc.1000.tmp")));

    // A save that fails halfway leaves the previous file as it was.
    std::string before;
    ReadFileBytes(target, before);
    // Writes part of a container and then fails with errWrite, as a save that stops halfway would.
    struct FailingFiler : TXTestDocFiler {
        bool SaveToStream(TXStream& s) override {
            s.WriteString("half a container");
            return SetResult(false, errWrite);
        }
    };
    doc->I32 = 3;
    EXPECT_FALSE(SafeSaveObjectToFile(*doc, FilerOf<FailingFiler>(), 0, target));
    EXPECT_EQ(GetErrorCode(), errWrite);
    std::string after;
    ReadFileBytes(target, after);
    EXPECT_EQ(after, before);
    // The failed save's temporary file is gone; only the two entries that belong to nobody in this
    // test remain.
    EXPECT_EQ(TempFiles(Path("sub")), (std::set<std::string>{"doc.tmp", "doc.xdoc.1000.tmp"}));
    auto back = MakeOwned<TXTestDoc>();
    ASSERT_TRUE(LoadObjectFromFile(*back, FilerOf<TXTestDocFiler>(), 0, target));
    EXPECT_EQ(back->I32, 2);
}

// Records which commit a save asked for, and commits by renaming.
class RecordingCommitter : public IXFileCommitter {
public:
    RecordingCommitter() { SetFileCommitter(this); }
    ~RecordingCommitter() override { SetFileCommitter(nullptr); }
    bool Commit(const std::string& temp, const std::string& target, std::string& error) override {
        calls.push_back("durable");
        return Rename(temp, target, error);
    }
    bool CommitDerived(const std::string& temp, const std::string& target, std::string& error) override {
        calls.push_back("derived");
        return Rename(temp, target, error);
    }
    std::vector<std::string> calls;

private:
    // error always receives ec.message(), on success too; only the return value tells whether the
    // rename worked.
    static bool Rename(const std::string& temp, const std::string& target, std::string& error) {
        std::error_code ec;
        fs::rename(temp, target, ec);
        error = ec.message();
        return !ec;
    }
};

// A file written piece by piece arrives whole; a writer that gives up, or pieces that cannot be written,
// leave the previous file as it was and no temporary file behind. The user's files are committed durably, a
// derived file (a wallpaper picture, made again at every start) only replaced in one step.
TEST_F(FilerTest, FileWrittenPieceByPieceReplacesTheOldOneOnlyWhenWhole) {
    using Writer = bool (*)(const std::string&,
                            const std::function<bool(const std::function<bool(const void*, size_t)>&)>&);
    struct Case {
        const char* what;
        Writer write;
        const char* commit;
    };
    // SafeWriteFileWith should commit through Commit and WriteDerivedFileWith through
    // CommitDerived; each case writes its own file under "pieces".
    for (const Case& c : {Case{"user data", SafeWriteFileWith, "durable"},
                          Case{"derived file", WriteDerivedFileWith, "derived"}}) {
        SCOPED_TRACE(c.what);
        // The probe makes temporary names use 1000 and the committer records each commit; both are
        // uninstalled at the end of the iteration.
        FakeProbe probe;
        RecordingCommitter committer;
        const std::string target = Path(std::string("pieces/") + c.commit + ".bmp");
        // The pieces, a zero-length one among them, are joined in order into "first second".
        ASSERT_TRUE(c.write(target, [](const std::function<bool(const void*, size_t)>& put) {
            return put("first ", 6) && put("", 0) && put("second", 6);
        }));
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(target, bytes));
        EXPECT_EQ(bytes, "first second");
        EXPECT_EQ(committer.calls, std::vector<std::string>{c.commit});
        // The writer gives up after one piece: the call fails with errWrite, nothing is committed,
        // the target keeps its bytes and no temporary file stays.
        EXPECT_FALSE(c.write(target, [](const std::function<bool(const void*, size_t)>& put) {
            put("half", 4);
            return false;
        }));
        EXPECT_EQ(GetErrorCode(), errWrite);
        ASSERT_TRUE(ReadFileBytes(target, bytes));
        EXPECT_EQ(bytes, "first second");
        EXPECT_EQ(committer.calls.size(), 1u);  // nothing committed for the failed write
        EXPECT_EQ(TempFiles(Path("pieces")), std::set<std::string>{});
    }
}

// Before a save, the temporary files that dead writers of the same file left go; those of living writers,
// of other files and of other forms stay, and a writer that cannot be asked about counts as dead only when
// its file is a day old.
TEST_F(FilerTest, SafeSaveRemovesWhatDeadWritersOfTheSameFileLeft) {
    const std::string target = Path("doc.xdoc");
    // Older than kStaleTempAge by an hour, so these files count as stale.
    const auto old = fs::file_time_type::clock::now() - kStaleTempAge - std::chrono::hours(1);
    // staysWithProbe and staysWithout give the expected outcome when the probe is installed (2000
    // and 2001 running) and when no probe is installed.
    struct Leftover {
        const char* name;
        bool old, folder;
        bool staysWithProbe, staysWithout;
    } leftovers[] = {
        {"doc.xdoc.1000.tmp", false, false, true, true},               // this process's own
        {"doc.xdoc.2000.tmp", false, false, true, true},               // a living writer
        {"doc.xdoc.3000.tmp", false, false, false, true},              // a dead one
        {"doc.xdoc.3000-2.tmp", false, false, false, true},            // a dead one's second
        {"doc.xdoc.3001.tmp", false, true, true, true},                // a folder is no leftover
        {"doc.xdoc.2001.tmp", true, false, false, false},              // a running id, but a day old
        {"doc.xdoc.r0123456789abcdef.tmp", false, false, true, true},  // a writer without an id
        {"doc.xdoc.rfedcba9876543210.tmp", true, false, false, false},
        {"other.xdoc.3000.tmp", false, false, true, true},  // another file's
        {"doc.tmp", true, false, true, true},               // not a name of this form
        {"doc.xdoc.tmp", true, false, true, true},
    };
    // Without a probe nothing can be asked about writers, so only stale files of this file's form
    // go; with a probe, dead ids go at any age and living ones only when stale.
    for (const bool withProbe : {true, false}) {
        // Each pass starts from the same set of leftovers in a fresh folder.
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const Leftover& l : leftovers) {
            if (l.folder)
                fs::create_directory(dir / l.name);
            else
                std::ofstream(dir / l.name) << "half a file";
            if (l.old) fs::last_write_time(dir / l.name, old);
        }
        // The probe lives only in the pass that needs it and is uninstalled when the pass ends.
        std::optional<FakeProbe> probe;
        if (withProbe) {
            probe.emplace();
            probe->running = {2000, 2001};
        }
        ASSERT_TRUE(SafeWriteFile(target, "saved")) << withProbe;
        std::set<std::string> expected;
        for (const Leftover& l : leftovers)
            if (withProbe ? l.staysWithProbe : l.staysWithout) expected.insert(l.name);
        EXPECT_EQ(TempFiles(dir), expected) << withProbe;
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(target, bytes));
        EXPECT_EQ(bytes, "saved");
    }
}

// In a batch the first save into a folder removes what dead writers left of any file there, and the later
// saves of the batch do not read the folder again; after the batch every save looks again.
TEST_F(FilerTest, SafeSavesOfABatchLookForLeftoversOnceAFolder) {
    // Empties the fixture's folder again before the leftovers are written.
    fs::remove_all(dir);
    fs::create_directories(dir);
    FakeProbe probe;
    probe.running = {2000};
    // The 3000 leftover is a dead writer's, the 2000 one a living writer's, and "notes.backup.tmp"
    // is made stale below.
    for (const char* name : {"a.xevent.3000.tmp", "a.xevent.2000.tmp", "notes.backup.tmp"})
        std::ofstream(dir / name) << "half a file";
    fs::last_write_time(dir / "notes.backup.tmp",
                        fs::file_time_type::clock::now() - kStaleTempAge - std::chrono::hours(1));
    {
        TXSafeSaveBatch batch;
        ASSERT_TRUE(SafeWriteFile(Path("one.xevent"), "1"));
        // The first save of the batch removed the dead writer's file of "a.xevent" although it
        // saves "one.xevent"; the living writer's file and "notes.backup.tmp" stay.
        EXPECT_EQ(TempFiles(dir), (std::set<std::string>{"a.xevent.2000.tmp", "notes.backup.tmp"}));
        // Written after the batch has read the folder, so the save of "b.xevent" in the same batch
        // does not see it.
        std::ofstream(dir / "b.xevent.3000.tmp") << "half a file";
        ASSERT_TRUE(SafeWriteFile(Path("b.xevent"), "2"));
        EXPECT_TRUE(fs::exists(dir / "b.xevent.3000.tmp"));
    }
    // The batch has ended, so this save reads the folder again and removes the leftover.
    ASSERT_TRUE(SafeWriteFile(Path("b.xevent"), "3"));
    EXPECT_FALSE(fs::exists(dir / "b.xevent.3000.tmp"));
}

// Reading what is not a plain file fails with a reason in words and never throws; the bounded reader
// refuses pipes and devices before it opens them, and files larger than its limit.
TEST_F(FilerTest, FilesThatCannotBeReadAreRefusedInWords) {
    fs::create_directories(dir / "folder");
    std::ofstream(dir / "ten.txt", std::ios::binary) << "0123456789";
    std::string bytes = "stale";
    // Fails with errFileOpen and a message of the path plus the reason, and empties bytes, which
    // held "stale".
    EXPECT_FALSE(ReadFileBytes(Path("folder"), bytes));
    EXPECT_EQ(GetErrorCode(), errFileOpen);
    EXPECT_EQ(GetErrorMessage(), Path("folder") + ": it is a folder, not a file");
    EXPECT_EQ(bytes, "");
    TXFileStream folder;
    // The open may succeed; reading then returns -1 and leaves a message in LastError.
    if (folder.Open(Path("folder"), fmOpenRead)) {  // POSIX opens a folder; reading it fails
        char buffer[16];
        EXPECT_EQ(folder.Read(buffer, sizeof buffer), -1);
        EXPECT_FALSE(folder.LastError().empty());
    }
    struct Case {
        std::string file;
        int64_t limit;
        bool read;
        int32_t code;
        const char* why;
    };
    std::vector<Case> cases = {
        {"ten.txt", 10, true, errNone, ""},
        {"ten.txt", 9, false, errRead, "it is larger than 9 bytes"},
        {"folder", 100, false, errFileOpen, "it is a folder, not a file"},
        {"missing.txt", 100, false, errFileNotFound, "there is no such file"},
    };
#ifndef _WIN32
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    // The link is followed, so the target is refused as a device.
    fs::create_symlink("/dev/zero", dir / "zero");
    cases.push_back(
        {"fifo", 100, false, errFileOpen, "it is not a plain file but a device, a pipe or a socket"});
    cases.push_back(
        {"zero", 100, false, errFileOpen, "it is not a plain file but a device, a pipe or a socket"});
    // The system reports a size of 0 for this file, yet it is read; a limit of 8 still refuses it.
    cases.push_back({"/proc/self/status", 1 << 20, true, errNone, ""});  // a size of 0, and text all the same
    cases.push_back({"/proc/self/status", 8, false, errRead, "it is larger than 8 bytes"});
#endif
    for (const Case& c : cases) {
        // Absolute paths are used as given; the others are placed in the test's folder.
        const std::string file = c.file[0] == '/' ? c.file : Path(c.file);
        std::string why = "stale";
        EXPECT_EQ(ReadRegularFile(file, bytes, c.limit, &why), c.read) << c.file;
        EXPECT_EQ(GetErrorCode(), c.code) << c.file;
        if (c.read) {
            EXPECT_FALSE(bytes.empty()) << c.file;
        } else {
            EXPECT_EQ(why, c.why) << c.file;
            // The message joins the path and the same reason that was written to why.
            EXPECT_EQ(GetErrorMessage(), file + ": " + c.why);
            EXPECT_EQ(bytes, "") << c.file;
        }
    }
}

#ifndef _WIN32
// Which processes run, as the platform layer tells it on POSIX systems.
class PosixProbe : public IXProcessProbe {
public:
    PosixProbe() { SetProcessProbe(this); }
    ~PosixProbe() override { SetProcessProbe(nullptr); }
    uint64_t CurrentProcess() override { return static_cast<uint64_t>(getpid()); }
    bool IsRunning(uint64_t process) override {
        return kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM;
    }
};

// A writer killed in the middle of a save (kill -9) leaves its temporary file; the next save of the same
// file removes it, so that they never pile up however often it happens.
TEST_F(FilerTest, TemporaryFilesOfKilledWritersDoNotPileUp) {
    PosixProbe probe;
    const std::string target = Path("pack.xdoc");
    auto doc = MakeOwned<TXTestDoc>();
    doc->I32 = 1;
    // The first save gives the target a value of 1 that every killed save must leave as it is.
    ASSERT_TRUE(SafeSaveObjectToFile(*doc, FilerOf<TXTestDocFiler>(), 0, target));
    for (int kill9 = 0; kill9 < 3; ++kill9) {
        int ready[2];
        // The child writes one byte to this pipe once its temporary file holds data, and the
        // parent waits for it before killing.
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Half the file is written when the parent is told, and the writer waits to be killed.
            struct StuckFiler : TXTestDocFiler {
                int signal = -1;
                bool SaveToStream(TXStream& s) override {
                    s.WriteString(std::string(64 * 1024, 'x'));
                    static_cast<TXFileStream&>(s).Flush();
                    (void)!write(signal, "!", 1);
                    for (;;) pause();
                }
            };
            close(ready[0]);
            doc->I32 = 2;
            SafeSaveObjectToFile(
                *doc,
                [&] {
                    auto filer = MakeOwned<StuckFiler>();
                    filer->signal = ready[1];
                    return std::unique_ptr<TXFiler>(std::move(filer));
                },
                0, target);
            // Reached only if the save returns, which the stuck filer never lets happen.
            _exit(1);
        }
        close(ready[1]);
        char c = 0;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        // SIGKILL gives the child no chance to remove its temporary file.
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        // The killed writer's file is there, the ones before it are gone: each save removed them.
        EXPECT_EQ(TempFiles(dir), std::set<std::string>{"pack.xdoc." + std::to_string(child) + ".tmp"});
    }
    auto back = MakeOwned<TXTestDoc>();
    ASSERT_TRUE(LoadObjectFromFile(*back, FilerOf<TXTestDocFiler>(), 0, target));
    EXPECT_EQ(back->I32, 1);  // the file itself is as it was
    doc->I32 = 3;
    ASSERT_TRUE(SafeSaveObjectToFile(*doc, FilerOf<TXTestDocFiler>(), 0, target));
    // The last save removes the file of the last killed child.
    EXPECT_EQ(TempFiles(dir), std::set<std::string>{});
    ASSERT_TRUE(LoadObjectFromFile(*back, FilerOf<TXTestDocFiler>(), 0, target));
    EXPECT_EQ(back->I32, 3);
}
#endif

TEST_F(FilerTest, SaveIntoAnExistingFileAppendsToTheSameGroups) {
    std::string file = Path("grow.xdoc");
    auto doc = MakeOwned<TXTestDoc>();
    AddItems(*doc, {"a"});
    ASSERT_TRUE(SaveObjectToFile(*doc, FilerOf<TXTestDocFiler>(), 0, file));
    TXTestDocFiler filer;
    filer.Prepare(doc.get(), 0);
    // The first save wrote two headers (main and one item); SaveIntoFile adds its two to the same
    // group, making four.
    ASSERT_TRUE(filer.SaveIntoFile(file));
    TXQStream q;
    ASSERT_TRUE(q.OpenFile(qfReadable, file));
    EXPECT_EQ(q.GroupCount(), 1);
    EXPECT_EQ(q.FindGroup("Doc")->HeaderCount(), 4);
    q.Close();
    // Appending does not walk the file: the new group record takes the first free id of an empty list (1),
    // which the reader already knows, so the new headers join the first group of that id.
    ASSERT_TRUE(filer.AppendToFile(file));
    ASSERT_TRUE(q.OpenFile(qfReadable, file));
    EXPECT_EQ(q.GroupCount(), 1);
    EXPECT_EQ(q.FindGroup("Doc")->HeaderCount(), 6);
}

TEST(StoredObjectTest, FormsCarryDataOrCompressedData) {
    RegisterStreamFilerClasses();
    struct Case {
        bool compressed;
        bool empty;
        const char* expect;
        const char* absent;
    };
    // Uncompressed bytes are written as Data, compressed bytes as CData, and an empty compressed
    // object writes only its class name with no Data at all.
    for (const Case& c : {Case{false, false, "Obj.Data = {", "CData"},
                          Case{true, false, "Obj.CData = {\r\n    789C", "Obj.Data ="},
                          Case{true, true, "ObjClassName", "Data ="}}) {
        auto obj = MakeOwned<TXStreamObject>();
        obj->Compressed = c.compressed;
        if (!c.empty) obj->SetBytes("some bytes to keep, some bytes to keep");
        std::string text = WriteObjectText(*obj);
        EXPECT_NE(text.find(c.expect), std::string::npos) << text;
        EXPECT_EQ(text.find(c.absent), std::string::npos) << text;
        // The text is parsed back into a new object, whose bytes must equal the original's in
        // every case.
        std::unique_ptr<TXObject> back = CreateSerialisedObject(text);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(static_cast<TXStreamObject*>(back.get())->Bytes(), obj->Bytes());
    }
}

TEST_F(FilerTest, LabelGroupComesFirstWithAnEmptyDataIndex) {
    auto label = MakeOwned<TXLC>();
    label->Label().Info.SetValue("Class", "TXVTab");
    TXMemoryStream stream;
    TXQIdentity tab{3000, 0, 0, 0, 0, "Tab"};
    // The identity is captured by value, so the load below uses the same identity as the save.
    TXFilerFactory factory = [tab] {
        auto f = MakeOwned<TXRLStreamFiler>();
        f->Identity = tab;
        return std::unique_ptr<TXFiler>(std::move(f));
    };
    ASSERT_TRUE(SaveObjectToStream(*label, factory, 0, stream));
    TXQStream q;
    ASSERT_TRUE(q.Open(qfReadable, &stream));
    ASSERT_EQ(q.GroupCount(), 1);
    // The label is filed as a single group "XXL" with one header of version 3: the object entry,
    // then a data index that stays empty.
    EXPECT_EQ(q.Group(0)->Name, "XXL");
    ASSERT_EQ(q.Group(0)->HeaderCount(), 1);
    const TXRHeaderObject& h = *q.Group(0)->Header(0);
    EXPECT_EQ(h.Version, 3);
    ASSERT_EQ(h.Count(), 2);
    EXPECT_EQ(h.Entries[0].id, siObject);
    EXPECT_EQ(h.Entries[1].id, siDataIndex);
    auto back = MakeOwned<TXLC>();
    stream.SetPosition(0);
    ASSERT_TRUE(LoadObjectFromStream(*back, factory, 0, stream));
    EXPECT_EQ(back->Label().Info.GetValue("Class"), "TXVTab");
}

TEST(StoredObjectTest, ImageFilesTakeTheirGraphicClassAndBadBytesConvertToNothing) {
    // A fixed folder under the system temporary directory, since this test does not use the
    // fixture.
    fs::path dir = fs::temp_directory_path() / "vexa-stored-image";
    fs::create_directories(dir);
    TXBitmap bmp(8, 6);
    bmp.SetPixel(1, 1, 0xFF112233);
    std::string jpeg;
    ASSERT_TRUE(EncodeImage(kJpegClass, bmp, jpeg));
    // The upper-case name does not matter: the image object takes kJpegClass from the bytes, while
    // the plain stream object takes the lower-cased extension ".jpg".
    std::string file = (dir / "PHOTO.JPG").string();
    std::ofstream(file, std::ios::binary) << jpeg;
    auto image = MakeOwned<TXImageObject>();
    ASSERT_TRUE(image->LoadFromFile(file));
    EXPECT_EQ(image->DataClass, kJpegClass);
    EXPECT_EQ(image->Width, 8);
    EXPECT_EQ(image->Height, 6);
    auto plain = MakeOwned<TXStreamObject>();
    ASSERT_TRUE(plain->LoadFromFile(file));
    EXPECT_EQ(plain->DataClass, ".jpg");
    TXBitmap out;
    EXPECT_TRUE(TXImageObjectToBitmapConverter::Convert(*image, out));
    EXPECT_EQ(out.Width(), 8);
    // Bytes that do not decode make Convert fail and leave the bitmap empty.
    image->SetBytes("not a jpeg");
    EXPECT_FALSE(TXImageObjectToBitmapConverter::Convert(*image, out));
    EXPECT_TRUE(out.Empty());
    // A file that does not decode fails to load and leaves the image empty.
    std::ofstream(file, std::ios::binary) << "garbage";
    EXPECT_FALSE(image->LoadFromFile(file));
    EXPECT_TRUE(image->IsEmpty());
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vx
