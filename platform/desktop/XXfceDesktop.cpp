// XFCE's desktop keeps a picture per monitor and workspace in xfconf's channel "xfce4-desktop", under
// /backdrop/screen0/monitor<connector>/workspace<N>/; it watches the channel and shows the new picture.
#include <QFileInfo>
#include <set>
#include <sstream>

#include "XQtScreens.h"
#include "XToolRun.h"
#include "vexa/platform/XDesktops.h"

namespace vx {

namespace {

constexpr const char* kChannel = "xfce4-desktop";
constexpr const char* kBackdrop = "/backdrop/screen0/monitor";
constexpr const char* kCentred =
    "1";  // image-style: 0 none, 1 centred, 2 tiled, 3 stretched, 4 scaled, 5 zoomed

class TXXfceDesktop : public TXQtScreenDesktop {
public:
    std::string Name() const override { return "xfce"; }
    TXWallpaperMapping Mapping() const override { return TXWallpaperMapping::PerMonitor; }
    // An unchanged value changes nothing here: the next picture must come under a new name.
    bool CachesByFileName() const override { return true; }

    bool SetWallpaper(const TXWallpaperPictures& pictures, std::string& error) override {
        error.clear();
        const std::vector<TXMonitorInfo> monitors = Monitors();
        const size_t count = std::min(monitors.size(), pictures.Monitors.size());
        if (count == 0) {
            error = "there is no monitor picture to show";
            return false;
        }
        // The properties there are, and the workspaces any monitor has a picture for (at least the first).
        std::set<std::string> properties;
        std::set<int> workspaces = {0};
        const TXToolResult list = RunTool("xfconf-query", {"-c", kChannel, "-l"});
        std::istringstream lines(list.Output);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind('/', 0) != 0) continue;
            properties.insert(line);
            if (line.rfind(kBackdrop, 0) != 0) continue;
            const size_t at = line.find("/workspace");
            if (at == std::string::npos) continue;
            size_t end = at + 10;
            int n = 0;
            bool digits = false;
            while (end < line.size() && line[end] >= '0' && line[end] <= '9' && n < 1000) {
                n = n * 10 + (line[end++] - '0');
                digits = true;
            }
            if (digits) workspaces.insert(n);
        }
        for (size_t i = 0; i < count; ++i) {
            if (pictures.Monitors[i].empty()) continue;
            const std::string path =
                QFileInfo(QString::fromStdString(pictures.Monitors[i])).absoluteFilePath().toStdString();
            for (int w : workspaces) {
                const std::string base = kBackdrop + monitors[i].Name + "/workspace" + std::to_string(w);
                if (!Set(properties, base + "/image-style", "int", kCentred, error) ||
                    !Set(properties, base + "/last-image", "string", path, error))
                    return false;
            }
        }
        return true;
    }

private:
    // Sets a property, creating it with the type when it is not there yet.
    static bool Set(const std::set<std::string>& properties, const std::string& property, const char* type,
                    const std::string& value, std::string& error) {
        std::vector<std::string> args = {"-c", kChannel, "-p", property};
        if (!properties.count(property)) args.insert(args.end(), {"-n", "-t", type});
        args.insert(args.end(), {"-s", value});
        const TXToolResult run = RunTool("xfconf-query", args);
        error = run.Error;
        return error.empty();
    }
};

}  // namespace

std::unique_ptr<IXDesktop> CreateXfceDesktop() {
    return std::make_unique<TXXfceDesktop>();
}

}  // namespace vx
