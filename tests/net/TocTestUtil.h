// Catalogue items and photo packs for the net tests, and a data folder of each test's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "vexa/core/XSystem.h"
#include "vexa/net/XToc.h"
#include "vexa/net/XTocActions.h"
#include "vexa/packs/XFotoPackFiler.h"
#include "vexa/storage/XFiler.h"

namespace vx::test {

// The bytes of a small photo pack with one photo.
inline std::string PackBytes(const std::string& id) {
    TXFotoPack pack;
    pack.Clear();
    pack.Header.ID = id;
    TXFotoItem* f = pack.Fotos.AddFoto();
    f->SetName("p0");
    f->Data().SetBytes("image of " + id);
    f->Thn().SetBytes("thumbnail");
    pack.Header.FotoNames.push_back("p0");
    pack.Header.FotoCount = 1;
    TXMemoryStream s;
    EXPECT_TRUE(SaveObjectToStream(pack, FilerOf<TXFotoPackFiler>(), 0, s));
    return s.Bytes();
}

inline TXDownloadArgument Arg(const std::string& url, const std::string& file = {},
                              const std::string& param = {}, bool rename = false, bool open = false) {
    TXDownloadArgument arg;
    arg.Url = url;
    arg.File = file;
    arg.Param = param;
    arg.Rename = rename;
    arg.Open = open;
    return arg;
}

// A download action of a catalogue item.
inline TXTocActionItem* AddDownload(TXTocItem& item, const std::string& name, const TXDownloadArgument& arg,
                                    const std::string& actionData = {}) {
    TXTocActionItem* a = item.Actions.AddAction(name, "Get " + name, 9);
    a->SetHit(xhtDownload);
    a->Arguments.SetText(9, WriteDownloadArgument(arg));
    if (!actionData.empty()) a->ActionData.SetText(9, actionData);
    return a;
}

// An item with a caption in two languages, a picture, a date and one download.
inline TXTocItem* AddTocItem(TXTocCollection& toc, const std::string& name, TXDateTime date = 0,
                             const std::string& group = {}) {
    TXTocItem* item = toc.Add();
    item->SetName(name);
    item->TocDate = date;
    item->GroupName = group;
    item->Caption.SetText(9, "Caption of " + name);
    item->Caption.SetText(0x407, "Titel von " + name);
    item->Rtf.SetText(9, "{\\rtf1 " + name + "}");
    item->Data().DataClass = "TJPEGImage";
    item->Data().SetBytes("picture bytes of " + name);
    AddDownload(*item, "download",
                Arg("http://127.0.0.1:8080/packs/" + name + ".wfp", "<data>Pictures\\" + name + ".wfp"));
    return item;
}

class NetDataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTocClasses();
        root = std::filesystem::temp_directory_path() /
               (std::string("vexa-net-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        data = root / "data";
        std::filesystem::create_directories(data / "Pictures");
        std::filesystem::create_directories(root / "outside");
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    std::string D() const { return Utf8FromPath(data); }
    // Every file under the test's folder but inside the data folder's own.
    int FilesOutsideData() const {
        int n = 0;
        for (auto& e : std::filesystem::recursive_directory_iterator(root))
            if (e.is_regular_file() && e.path().string().rfind(data.string(), 0) != 0) ++n;
        return n;
    }
    std::filesystem::path root, data;
};

}  // namespace vx::test
