// GNOME and its relatives keep the wallpaper in gsettings; the desktop watches the keys and shows the new
// picture. It keeps a picture by its URI, so every picture comes under a new file name.
#include <sys/stat.h>

#include <QFileInfo>
#include <QUrl>
#include <sstream>

#include "XQtScreens.h"
#include "XToolRun.h"
#include "vexa/core/XStrings.h"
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

// The settings service answers on the session bus: named in the environment, or the user's bus in the
// runtime folder. Without one, gsettings writes nowhere and still ends with success.
bool SessionBusReachable(std::string& why) {
    const std::string address = ProcessEnvironment("DBUS_SESSION_BUS_ADDRESS");
    if (!address.empty() && address != "disabled:") return true;
    const std::string run = ProcessEnvironment("XDG_RUNTIME_DIR");
    struct stat st {};
    if (address.empty() && !run.empty() && ::stat((run + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
        return true;
    why = "this session has no D-Bus session bus, so the desktop's settings (dconf) cannot be changed";
    return false;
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
        if (!SessionBusReachable(error)) return false;
        // The options first: the desktop redraws when the picture changes, already spanned.
        keys.insert(keys.begin(), {"picture-options", "'spanned'"});
        for (const auto& [key, value] : keys) {
            const TXToolResult run = RunTool("gsettings", {"set", schema, key, value});
            if (!run.Error.empty()) {
                error = run.Error;
                return false;
            }
        }
        // A write the settings service never received leaves the old value: read the picture back.
        const auto& [key, value] = keys.back();
        const TXToolResult check = RunTool("gsettings", {"get", schema, key});
        if (check.Error.empty() && Trim(check.Output) != value) {
            error = "the desktop's settings kept their old picture (" + Trim(check.Output) +
                    "): the settings service did not take the new one";
            return false;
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
