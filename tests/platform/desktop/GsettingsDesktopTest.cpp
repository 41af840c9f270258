// The GNOME desktop against gsettings with the dconf backend, on a private D-Bus session with its
// configuration in a private folder (the user's own settings are never touched). The same session shows
// what the KDE desktop says when no Plasma shell answers.
#include <gtest/gtest.h>

#include <QUrl>

#include "DesktopTestUtil.h"
#include "vexa/platform/XDesktops.h"

namespace vx {
namespace {

class PrivateSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* program : {"dbus-daemon", "gsettings"})
            if (!test::HasProgram(program)) GTEST_SKIP() << program << " is not installed";
        const auto& root = m_dir.Path();
        std::filesystem::create_directories(root / "run");
        std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        m_env.Set("HOME", root.string());
        m_env.Set("XDG_CONFIG_HOME", (root / "config").string());
        m_env.Set("XDG_CACHE_HOME", (root / "cache").string());
        m_env.Set("XDG_RUNTIME_DIR", (root / "run").string());
        m_env.Set("GSETTINGS_BACKEND", "dconf");
        std::string error;
        ASSERT_TRUE(m_bus.Start(m_env, error)) << error;
    }
    std::string Get(const std::string& schema, const std::string& key) {
        const test::TXRun run = test::Run("gsettings", {"get", schema, key});
        EXPECT_EQ(run.Code, 0) << run.Errors;
        std::string value = run.Output;
        while (!value.empty() && value.back() == '\n') value.pop_back();
        return value;
    }

    test::TXTempDir m_dir;
    test::TXScopedEnv m_env;
    test::TXSessionBus m_bus;  // ended before the environment is put back
};

TEST_F(PrivateSessionTest, GnomeSpansThePictureForTheLightAndDarkStyles) {
    const auto picture = m_dir.Path() / "wall paper 1.bmp";
    test::WriteBmp(picture, TXBitmap(4, 4));
    const std::string uri = "'" +
                            QUrl::fromLocalFile(QString::fromStdString(picture.string()))
                                .toString(QUrl::FullyEncoded)
                                .toStdString() +
                            "'";
    ASSERT_NE(uri.find("wall%20paper%201.bmp"), std::string::npos);

    auto desktop = CreateGnomeDesktop(TXGnomeFlavour::Gnome);
    std::string error;
    ASSERT_TRUE(desktop->SetWallpaper({picture.string(), {}}, error)) << error;
    EXPECT_EQ(Get("org.gnome.desktop.background", "picture-uri"), uri);
    EXPECT_EQ(Get("org.gnome.desktop.background", "picture-uri-dark"), uri);
    EXPECT_EQ(Get("org.gnome.desktop.background", "picture-options"), "'spanned'");
    // The setting lives in the private folder.
    EXPECT_TRUE(std::filesystem::exists(m_dir.Path() / "config" / "dconf" / "user"));

    // The next picture under a new name replaces it.
    const auto next = m_dir.Path() / "wallpaper-2.bmp";
    test::WriteBmp(next, TXBitmap(4, 4));
    ASSERT_TRUE(desktop->SetWallpaper({next.string(), {}}, error)) << error;
    EXPECT_EQ(Get("org.gnome.desktop.background", "picture-uri"), "'file://" + next.string() + "'");
}

TEST_F(PrivateSessionTest, AFailingGsettingsGivesItsOwnWords) {
    // No MATE schema is installed here: gsettings refuses it and says so.
    const auto picture = m_dir.Path() / "wallpaper.bmp";
    test::WriteBmp(picture, TXBitmap(4, 4));
    auto desktop = CreateGnomeDesktop(TXGnomeFlavour::Mate);
    std::string error;
    EXPECT_FALSE(desktop->SetWallpaper({picture.string(), {}}, error));
    EXPECT_NE(
        error.find("gsettings set org.mate.background picture-options 'spanned' failed (exit code 1): "),
        std::string::npos)
        << error;
    EXPECT_NE(error.find("org.mate.background"), error.rfind("org.mate.background"))
        << "stderr names the schema";
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

// Without a session bus gsettings writes nowhere and still succeeds: the desktop says what is wrong instead
// of reporting success.
TEST_F(PrivateSessionTest, GnomeWithoutASessionBusIsAnError) {
    const auto picture = m_dir.Path() / "wallpaper.bmp";
    test::WriteBmp(picture, TXBitmap(4, 4));
    const std::string before = Get("org.gnome.desktop.background", "picture-uri");
    for (const char* address : {"", "disabled:"}) {
        SCOPED_TRACE(address);
        test::TXScopedEnv noBus;
        noBus.Set("DBUS_SESSION_BUS_ADDRESS", address);
        noBus.Set("XDG_RUNTIME_DIR", (m_dir.Path() / "nothing-here").string());
        auto desktop = CreateGnomeDesktop(TXGnomeFlavour::Gnome);
        std::string error;
        EXPECT_FALSE(desktop->SetWallpaper({picture.string(), {}}, error));
        EXPECT_NE(error.find("no D-Bus session bus"), std::string::npos) << error;
    }
    EXPECT_EQ(Get("org.gnome.desktop.background", "picture-uri"), before);
}

TEST_F(PrivateSessionTest, KdeWithoutAPlasmaShellIsAnError) {
    auto desktop = CreateKdeDesktop();
    std::string error;
    EXPECT_FALSE(desktop->SetWallpaper({"", {"/data/0.bmp", "/data/1.bmp"}}, error));
    EXPECT_NE(
        error.find("Plasma's shell did not take the wallpaper: org.freedesktop.DBus.Error.ServiceUnknown"),
        std::string::npos)
        << error;
}

}  // namespace
}  // namespace vx
