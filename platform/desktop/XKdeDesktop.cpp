// KDE Plasma's shell evaluates a script over D-Bus that gives every desktop containment its picture.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QUrl>
#include <cstdio>

#include "XQtScreens.h"
#include "vexa/platform/XDesktops.h"

namespace vx {

namespace {

constexpr int kPlasmaTimeoutMs = 10000;
constexpr int kCentred = 6;  // the image plugin's FillMode: Qt Quick's Image.Pad, the picture at its own size

// A JavaScript string literal.
std::string JsString(const std::string& text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else if (c == 0xe2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xa8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xa9)) {
            // U+2028 and U+2029 end a line in older JavaScript.
            out += static_cast<unsigned char>(text[i + 2]) == 0xa8 ? "\\u2028" : "\\u2029";
            // Skips the two continuation bytes of the sequence already written.
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

class TXKdeDesktop : public TXQtScreenDesktop {
public:
    std::string Name() const override { return "kde"; }
    // Plasma takes one picture per monitor rather than one spanned picture.
    TXWallpaperMapping Mapping() const override { return TXWallpaperMapping::PerMonitor; }
    // An unchanged value changes nothing here: the next picture must come under a new name.
    bool CachesByFileName() const override { return true; }

    bool SetWallpaper(const TXWallpaperPictures& pictures, std::string& error) override {
        error.clear();
        if (pictures.Monitors.empty()) {
            error = "there is no monitor picture to show";
            return false;
        }
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            error = "there is no D-Bus session bus to reach Plasma's shell: " +
                    bus.lastError().message().toStdString();
            return false;
        }
        QDBusMessage call = QDBusMessage::createMethodCall("org.kde.plasmashell", "/PlasmaShell",
                                                           "org.kde.PlasmaShell", "evaluateScript");
        call << QString::fromStdString(PlasmaWallpaperScript(pictures.Monitors));
        // The call blocks for up to ten seconds; a failed or timed-out call comes back as an error
        // reply.
        const QDBusMessage reply = bus.call(call, QDBus::Block, kPlasmaTimeoutMs);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            error = "Plasma's shell did not take the wallpaper: " + reply.errorName().toStdString() + ": " +
                    reply.errorMessage().toStdString();
            return false;
        }
        return true;
    }
};

}  // namespace

// Pictures are listed in monitor order, and the script matches the list index to each
// containment's screen number. An empty picture becomes "" so that screen keeps its wallpaper, and
// the script also skips screens beyond the list. Paths are made absolute and fully encoded as file
// URIs, so a space becomes %20.
std::string PlasmaWallpaperScript(const std::vector<std::string>& pictures) {
    std::string list;
    for (const std::string& picture : pictures) {
        if (!list.empty()) list += ", ";
        std::string uri;
        if (!picture.empty()) {
            const QString path = QFileInfo(QString::fromStdString(picture)).absoluteFilePath();
            uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toStdString();
        }
        list += JsString(uri);
    }
    // Each containment switches to the image plugin before its image and fill mode are written
    // into that plugin's configuration group.
    return "var pictures = [" + list +
           "];\n"
           "var all = desktops();\n"
           "for (var i = 0; i < all.length; ++i) {\n"
           "    var d = all[i];\n"
           "    if (d.screen < 0 || d.screen >= pictures.length || pictures[d.screen] === \"\") continue;\n"
           "    d.wallpaperPlugin = \"org.kde.image\";\n"
           "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
           "    d.writeConfig(\"Image\", pictures[d.screen]);\n"
           "    d.writeConfig(\"FillMode\", " +
           std::to_string(kCentred) +
           ");\n"
           "}\n";
}

std::unique_ptr<IXDesktop> CreateKdeDesktop() {
    return std::make_unique<TXKdeDesktop>();
}

}  // namespace vx
