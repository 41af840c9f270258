// GNOME and its relatives keep the wallpaper in gsettings; the desktop watches the keys and shows the new
// picture. It keeps a picture by its URI, so every picture comes under a new file name.
#include <QFileInfo>
#include <QUrl>
#include <sstream>

#include "XQtScreens.h"
#include "XToolRun.h"
#include "vexa/platform/XDesktops.h"

namespace vx {

namespace {

// A gsettings string value: single-quoted, with backslashes and quotes escaped.
std::string GVariantString(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\\' || c == '\'') out += '\\';
        out += c;
    }
    return out + "'";
}

class TXGnomeDesktop : public TXQtScreenDesktop {
public:
    explicit TXGnomeDesktop(TXGnomeFlavour flavour) : m_flavour(flavour) {}
    std::string Name() const override { return "gnome"; }
    TXWallpaperMapping Mapping() const override { return TXWallpaperMapping::SpannedFromVirtual; }
    bool CachesByFileName() const override { return true; }

    bool SetWallpaper(const TXWallpaperPictures& pictures, std::string& error) override {
        error.clear();
        if (pictures.Desktop.empty()) {
            error = "there is no desktop picture to show";
            return false;
        }
        const QString path = QFileInfo(QString::fromStdString(pictures.Desktop)).absoluteFilePath();
        const std::string uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toStdString();
        std::vector<std::pair<std::string, std::string>> keys;  // key, value
        std::string schema;
        switch (m_flavour) {
            case TXGnomeFlavour::Gnome:
                schema = "org.gnome.desktop.background";
                keys = {{"picture-uri", GVariantString(uri)}};
                // Older GNOME has no separate picture for the dark style.
                if (HasKey(schema, "picture-uri-dark"))
                    keys.push_back({"picture-uri-dark", GVariantString(uri)});
                break;
            case TXGnomeFlavour::Cinnamon:
                schema = "org.cinnamon.desktop.background";
                keys = {{"picture-uri", GVariantString(uri)}};
                break;
            case TXGnomeFlavour::Mate:
                schema = "org.mate.background";
                keys = {{"picture-filename", GVariantString(path.toStdString())}};
                break;
        }
        // The options first: the desktop redraws when the picture changes, already spanned.
        keys.insert(keys.begin(), {"picture-options", "'spanned'"});
        for (const auto& [key, value] : keys) {
            const TXToolResult run = RunTool("gsettings", {"set", schema, key, value});
            if (!run.Error.empty()) {
                error = run.Error;
                return false;
            }
        }
        return true;
    }

private:
    static bool HasKey(const std::string& schema, const std::string& key) {
        const TXToolResult run = RunTool("gsettings", {"list-keys", schema});
        std::istringstream lines(run.Output);
        for (std::string line; std::getline(lines, line);)
            if (line == key) return true;
        return false;
    }

    TXGnomeFlavour m_flavour;
};

}  // namespace

std::unique_ptr<IXDesktop> CreateGnomeDesktop(TXGnomeFlavour flavour) {
    return std::make_unique<TXGnomeDesktop>(flavour);
}

}  // namespace vx
