// The desk engine over a temporary data folder with one photo pack, the built-in layouts and a desktop of
// given monitors that takes every picture: what the desk benchmark and the soak run share.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "vexa/core/XSystem.h"
#include "vexa/core/XTime.h"
#include "vexa/design/XDesign.h"
#include "vexa/desk/XFotoDeskEngine.h"
#include "vexa/packs/XFotoPackFiler.h"
#include "vexa/packs/XFotoPackHeaders.h"
#include "vexa/resources/XBuiltInTemplates.h"
#include "vexa/settings/XFotoDeskIni.h"
#include "vexa/storage/XFiler.h"
#include "vexa/storage/XStreamObjects.h"

namespace vx::bench {

// A desktop that reports the monitors it was built with, maps wallpaper as spanned from the
// virtual desktop, and answers true to every SetWallpaper call without doing anything, so the
// engine always sees the wallpaper as set.
class TXFilesDesktop : public IXDesktop {
public:
    explicit TXFilesDesktop(std::vector<TXMonitorInfo> monitors) : m_monitors(std::move(monitors)) {}
    std::string Name() const override { return "headless"; }
    std::vector<TXMonitorInfo> Monitors() override { return m_monitors; }
    TXWallpaperMapping Mapping() const override { return TXWallpaperMapping::SpannedFromVirtual; }
    bool SetWallpaper(const TXWallpaperPictures&, std::string&) override { return true; }

private:
    std::vector<TXMonitorInfo> m_monitors;
};

// Everything is built in the constructor; any early return there leaves engine null and ok false,
// so callers check ok before using engine.
struct TXDeskSetup {
    std::filesystem::path dir;
    std::string data;
    XComponentPtr<TXFotoPackHeaders> headers = MakeComponent<TXFotoPackHeaders>();
    std::unique_ptr<TXFotoDeskIni> settings;
    TXTemplatesBox layouts, print;
    std::unique_ptr<TXFilesDesktop> desktop;
    std::unique_ptr<TXCustomFotoDeskEngine> engine;
    // The engine's clock reads this field through the lambda set below, so changing it moves the
    // engine's time; 8.0 / 24 is 8:00 in the morning.
    TXDateTime now = EncodeDate(2026, 1, 1) + 8.0 / 24;
    bool ok = false;

    // Photos: the pictures' bytes (JPEG or PNG), one photo each.
    TXDeskSetup(const std::string& name, const std::vector<std::string>& photos,
                std::vector<TXMonitorInfo> monitors) {
        RegisterDesignClasses();
        RegisterSettingsClasses();
        RegisterFotoPackClasses();
        RegisterStreamObjectClasses();
        dir = std::filesystem::temp_directory_path() / name;
        // Clears what an earlier run under the same name left behind, so the Pictures folder holds
        // only the pack written here.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "Pictures");
        data = dir.string() + std::string(1, PathDelimiter());
        TXFotoPack pack;
        pack.Clear();
        pack.Header.ID = "bench";
        for (size_t i = 0; i < photos.size(); ++i) {
            TXFotoItem* f = pack.Fotos.AddFoto();
            TXBitmap thumb;
            std::string why;
            // A photo that cannot be loaded stops setup before the pack is saved, so headers find
            // no pack and ok stays false.
            if (!LoadFotoFromPicture(photos[i], *f, thumb, why)) return;
            f->SetName("p" + std::to_string(i));
            pack.Header.FotoNames.push_back(f->GetName());
        }
        pack.Header.FotoCount = static_cast<int32_t>(photos.size());
        if (!SaveObjectToFile(pack, FilerOf<TXFotoPackFiler>(), 0, data + "Pictures/bench.wfp")) return;
        headers->SearchFolders = {data + "Pictures/"};
        headers->Refresh();
        settings.reset(MakeComponent<TXFotoDeskIni>().release());
        LoadBuiltInTemplates(layouts, print);
        desktop = std::make_unique<TXFilesDesktop>(std::move(monitors));
        engine = std::make_unique<TXCustomFotoDeskEngine>(*settings, *headers, layouts);
        engine->SetDesktop(desktop.get());
        engine->SetDataFolder(data);
        engine->SetClock([this] { return now; });
        engine->RebuildMonitors();
        // True only when the Pictures folder yielded exactly the one pack saved above.
        ok = headers->Count() == 1;
    }
    ~TXDeskSetup() {
        // The engine goes first, because its clock lambda captures this; remove_all then takes an
        // error code so that a failed removal cannot throw from the destructor.
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

}  // namespace vx::bench
