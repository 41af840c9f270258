// The plain X11 desktop against a real X server (Xvfb) that each test starts for itself.
#include <gtest/gtest.h>

#include <fstream>

#include "DesktopTestUtil.h"
#include "vexa/platform/XDesktops.h"

// Xlib's macros (Status, Bool, None) last: Qt's headers must come before them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace vx {
namespace {

// Root size in pixels. The same numbers build the "-screen" argument ("800x600x24" at depth 24)
// and bound the area that ExpectShows reads.
constexpr int kRootWidth = 800, kRootHeight = 600;

// Protocol errors of the test's own calls, kept instead of ending the process.
int g_lastXError = 0;
// Returning 0 lets the program go on. Only the last error code is kept, so Exists clears it before
// its own call.
int KeepXError(Display*, XErrorEvent* e) {
    g_lastXError = e->error_code;
    return 0;
}

// Each test must call StartServer first. TearDown closes the connection and puts back the earlier
// error handler only when a display was opened, so skipped or failed starts leave both untouched.
// The members are destroyed in reverse order, so the server ends before the temporary folder goes.
class X11DesktopTest : public ::testing::Test {
protected:
    // Starts Xvfb at the depth on a display number it picks itself, with or without its shared memory
    // extension; skips when there is no Xvfb.
    void StartServer(int depth, bool sharedMemory = true) {
        // GTEST_SKIP and the ASSERTs below leave only this helper. A test that must stop checks
        // IsSkipped or HasFatalFailure afterwards, as GoWhereTheyArePlaced does.
        if (!test::HasProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        std::string error;
        const std::string screen =
            std::to_string(kRootWidth) + "x" + std::to_string(kRootHeight) + "x" + std::to_string(depth);
        // "-displayfd 1" makes Xvfb pick a free display number and write it to its standard
        // output, which FirstLine reads. "-nolisten tcp" keeps the server to local connections.
        std::vector<std::string> args = {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"};
        // "-extension MIT-SHM" turns the extension off, so the desktop has to send pixels over the
        // connection.
        if (!sharedMemory) args.insert(args.end(), {"-extension", "MIT-SHM"});
        ASSERT_TRUE(m_server.Start("Xvfb", args, error)) << error;
        const std::string number = m_server.FirstLine(20000);
        ASSERT_FALSE(number.empty()) << "Xvfb told no display number";
        // For example, a first line of "7" gives the display name ":7".
        m_name = ":" + number;
        m_display = XOpenDisplay(m_name.c_str());
        ASSERT_NE(m_display, nullptr) << "cannot open " << m_name;
        // The handler is process-wide, so the earlier one is kept for TearDown.
        m_previousHandler = XSetErrorHandler(KeepXError);
    }
    void TearDown() override {
        if (m_display) {
            XCloseDisplay(m_display);
            XSetErrorHandler(m_previousHandler);
        }
    }
    Window Root() const { return DefaultRootWindow(m_display); }
    // Reads at most one 32-bit item of the root window's property. It gives None unless the read
    // succeeds and the item is a PIXMAP of format 32. Xlib hands format-32 data back as unsigned
    // longs, which is why the item is read through that type. The returned buffer is freed on
    // every path.
    Pixmap PixmapProperty(const char* name) {
        const Atom atom = XInternAtom(m_display, name, False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Pixmap pixmap = None;
        if (XGetWindowProperty(m_display, Root(), atom, 0, 1, False, AnyPropertyType, &type, &format, &count,
                               &after, &data) == Success &&
            type == XA_PIXMAP && format == 32 && count == 1)
            pixmap = *reinterpret_cast<unsigned long*>(data);
        if (data) XFree(data);
        return pixmap;
    }
    // True when the server still has the drawable.
    bool Exists(Drawable drawable) {
        // X errors arrive asynchronously. The code clears the last error, asks for the geometry,
        // then uses XSync to make the server answer, so KeepXError has run before g_lastXError is
        // read. A vanished drawable shows up as a zero status or a recorded error.
        g_lastXError = 0;
        Window root;
        int x, y;
        unsigned w, h, border, depth;
        const Status status = XGetGeometry(m_display, drawable, &root, &x, &y, &w, &h, &border, &depth);
        XSync(m_display, False);
        return status != 0 && g_lastXError == 0;
    }
    // Every pixel of the drawable against the picture drawn at its top-left corner, black elsewhere.
    void ExpectShows(Drawable drawable, const TXBitmap& picture) {
        // Reads the full root-sized area of the drawable, as packed pixels.
        XImage* image = XGetImage(m_display, drawable, 0, 0, kRootWidth, kRootHeight, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        int wrong = 0;
        for (int y = 0; y < kRootHeight; ++y) {
            for (int x = 0; x < kRootWidth; ++x) {
                const bool inside = x < picture.Width() && y < picture.Height();
                // Both sides are masked to 24 bits, because the fourth byte of the picture's
                // pixels has no counterpart in a depth-24 pixel.
                const uint32_t expected = inside ? picture.Pixel(x, y) & 0xffffff : 0;
                const uint32_t actual = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xffffff;
                // Only the first five mismatches are reported, to keep the log readable, but every
                // one is counted.
                if (actual != expected && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << actual << " instead of "
                                  << expected;
            }
        }
        EXPECT_EQ(wrong, 0);
        XDestroyImage(image);
    }
    // Saves the picture as a BMP in the test's temporary folder and returns its path, for
    // SetWallpaper to read.
    std::string WritePicture(const std::string& name, const TXBitmap& picture) {
        const auto file = m_dir.Path() / name;
        test::WriteBmp(file, picture);
        return file.string();
    }

    test::TXTempDir m_dir;
    test::TXDaemon m_server;
    std::string m_name;
    Display* m_display = nullptr;
    int (*m_previousHandler)(Display*, XErrorEvent*) = nullptr;
};

// Left half red, right half blue, with a few single pixels of their own.
TXBitmap HalvesPicture(int width, int height, int bitsPerPixel, uint32_t left, uint32_t right) {
    // The four marker pixels catch mirrored, flipped or shifted output. They sit at the two
    // opposite corners, at the centre and one pixel in from the bottom-left corner. For 700 × 500
    // the centre marker is at 350, 250, the first column of the right half.
    TXBitmap picture(width, height, bitsPerPixel);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.SetPixel(x, y, x < width / 2 ? left : right);
    picture.SetPixel(0, 0, 0xff00ff00);
    picture.SetPixel(width - 1, height - 1, 0xfffefdfc);
    picture.SetPixel(width / 2, height / 2, 0xff123456);
    picture.SetPixel(1, height - 1, 0xff010203);
    return picture;
}

TEST_F(X11DesktopTest, ShowsThePictureOnTheRootWindowAndReleasesThePreviousOne) {
    StartServer(24);
    auto desktop = CreateX11Desktop(m_name);
    // Smaller than the root window: the rest is black.
    const TXBitmap first = HalvesPicture(700, 500, 24, 0xffff0000, 0xff0000ff);
    std::string error;
    ASSERT_TRUE(desktop->SetWallpaper({WritePicture("first.bmp", first), {}}, error)) << error;

    // The desktop names its pixmap in both root properties, and both must hold the same id.
    const Pixmap firstPixmap = PixmapProperty("_XROOTPMAP_ID");
    ASSERT_NE(firstPixmap, static_cast<Pixmap>(None));
    EXPECT_EQ(PixmapProperty("ESETROOT_PMAP_ID"), firstPixmap);
    // The pixmap holds the whole root area: the 700 × 500 picture at the top left and black to 800
    // × 600.
    ExpectShows(firstPixmap, first);
    ExpectShows(Root(), first);

    // A 32-bit picture as large as the root window.
    const TXBitmap second = HalvesPicture(kRootWidth, kRootHeight, 32, 0xff00ffff, 0xffffff00);
    ASSERT_TRUE(desktop->SetWallpaper({WritePicture("second.bmp", second), {}}, error)) << error;
    const Pixmap secondPixmap = PixmapProperty("_XROOTPMAP_ID");
    ASSERT_NE(secondPixmap, static_cast<Pixmap>(None));
    EXPECT_NE(secondPixmap, firstPixmap);
    EXPECT_EQ(PixmapProperty("ESETROOT_PMAP_ID"), secondPixmap);
    // Setting the second picture must free the first pixmap on the server, and Exists then fails
    // with an X error.
    EXPECT_FALSE(Exists(firstPixmap)) << "the first pixmap was not released";
    EXPECT_TRUE(Exists(secondPixmap));
    ExpectShows(secondPixmap, second);
    ExpectShows(Root(), second);
}

// The pictures in memory, placed as two monitors of different heights (one reaching past the right edge),
// taller than the bands they go in: through shared memory and, on a server without it, the connection.
class X11PlacedPicturesTest : public X11DesktopTest, public ::testing::WithParamInterface<bool> {};

TEST_P(X11PlacedPicturesTest, GoWhereTheyArePlaced) {
    const bool sharedMemory = GetParam();
    StartServer(24, sharedMemory);
    // StartServer's skip or fatal failure only returned from the helper, so this return stops the
    // test itself.
    if (HasFatalFailure() || IsSkipped()) return;
    // The server lists MIT-SHM exactly when it was started with it, so the parameter really
    // chooses the path the pixels take.
    EXPECT_EQ(XShmQueryExtension(m_display) != False, sharedMemory);
    const TXBitmap left = HalvesPicture(500, 600, 32, 0xff204060, 0xff6080a0);
    const TXBitmap right = HalvesPicture(400, 333, 32, 0xffa0c0e0, 0xff102030);
    TXWallpaperPictures pictures;
    // This file is never written. A missing picture file makes SetWallpaper fail (see the error
    // test), so success shows that the pictures in memory were used.
    pictures.Desktop = (m_dir.Path() / "not-written.bmp").string();
    // 900 wide against an 800-wide root: the right picture, at x 500 and 400 wide, ends at 900.
    // Only its first 300 columns land on the root.
    pictures.DesktopSize = {900, 600};
    pictures.Placed = {{&left, {0, 0}}, {&right, {500, 100}}};
    std::string error;
    ASSERT_TRUE(CreateX11Desktop(m_name)->SetWallpaper(pictures, error)) << error;
    TXBitmap expected(kRootWidth, kRootHeight, 32);
    // Expected root: columns 0–499 come from the left picture over the full height. Columns
    // 500–799 show the right picture's columns 0–299 in rows 100–432 (100 + 333 rows) and black
    // elsewhere.
    for (int y = 0; y < kRootHeight; ++y)
        for (int x = 0; x < kRootWidth; ++x)
            expected.SetPixel(x, y,
                              x < 500                     ? left.Pixel(x, y)
                              : y >= 100 && y < 100 + 333 ? right.Pixel(x - 500, y - 100)
                                                          : 0xff000000);
    ExpectShows(Root(), expected);
}

// Runs the placed-pictures test once with shared memory (true) and once over the connection alone
// (false).
INSTANTIATE_TEST_SUITE_P(SharedMemoryOrConnection, X11PlacedPicturesTest, ::testing::Values(true, false));

TEST_F(X11DesktopTest, LeavesARootPixmapOfAnotherProgramAlone) {
    StartServer(24);
    // Another program's background, named in _XROOTPMAP_ID only, on the test's own connection.
    const Pixmap foreign = XCreatePixmap(m_display, Root(), 16, 16, 24);
    const Atom rootAtom = XInternAtom(m_display, "_XROOTPMAP_ID", False);
    XChangeProperty(m_display, Root(), rootAtom, XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&foreign), 1);
    // The sync makes sure that the pixmap and the property are on the server before the desktop's
    // own connection reads them.
    XSync(m_display, False);

    auto desktop = CreateX11Desktop(m_name);
    std::string error;
    const TXBitmap picture = HalvesPicture(kRootWidth, kRootHeight, 24, 0xff808080, 0xff000080);
    ASSERT_TRUE(desktop->SetWallpaper({WritePicture("picture.bmp", picture), {}}, error)) << error;
    EXPECT_TRUE(Exists(foreign)) << "the other program's pixmap (and connection) must live on";
    EXPECT_NE(PixmapProperty("_XROOTPMAP_ID"), foreign);
    ExpectShows(Root(), picture);
}

// A 16-bit root is refused with this exact message, and _XROOTPMAP_ID stays unset.
TEST_F(X11DesktopTest, RefusesDepthsOtherThan24And32) {
    StartServer(16);
    auto desktop = CreateX11Desktop(m_name);
    std::string error;
    const TXBitmap picture = HalvesPicture(64, 64, 24, 0xffff0000, 0xff0000ff);
    EXPECT_FALSE(desktop->SetWallpaper({WritePicture("picture.bmp", picture), {}}, error));
    EXPECT_EQ(error, "the X display's root window has depth 16; only depths 24 and 32 are served");
    EXPECT_EQ(PixmapProperty("_XROOTPMAP_ID"), static_cast<Pixmap>(None));
}

// No server is started here. The two picture cases still expect the picture's own error with ":0",
// so the file must be read before any display is opened. ":9999" is assumed to have no server.
TEST_F(X11DesktopTest, APictureThatIsNoBmpOrNoDisplayIsAnError) {
    test::TXTempDir dir;
    const auto text = dir.Path() / "note.bmp";
    std::ofstream(text) << "not a picture";
    const auto picture = dir.Path() / "picture.bmp";
    test::WriteBmp(picture, HalvesPicture(8, 8, 24, 0xffff0000, 0xff0000ff));
    struct TCase {
        std::string Display, Picture, Error;
    } cases[] = {
        {":0", (dir.Path() / "missing.bmp").string(),
         "the desktop picture \"" + (dir.Path() / "missing.bmp").string() + "\" cannot be read"},
        {":0", text.string(), "the desktop picture \"" + text.string() + "\" is not a readable BMP file"},
        {":9999", picture.string(), "the X display \":9999\" cannot be opened"},
    };
    for (const TCase& c : cases) {
        std::string error;
        // A new desktop for each case, so no case depends on the state a previous one left.
        EXPECT_FALSE(CreateX11Desktop(c.Display)->SetWallpaper({c.Picture, {}}, error));
        EXPECT_EQ(error, c.Error);
    }
}

}  // namespace
}  // namespace vx
