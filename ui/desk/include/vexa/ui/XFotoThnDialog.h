// The photo thumbnail window of a monitor ("photo" on the wallpaper): the photos the monitor may show as
// thumbnails of 92 × 62 pixels, five to a row; a click (or Enter on the focused one) makes that photo the
// monitor's photo.
#pragma once

#include <QDialog>
#include <QImage>
#include <functional>
#include <string>
#include <vector>

class QScrollArea;

namespace vx {

struct TXThumbnail {
    std::string Photo;  // "pack!photo"
    QImage Picture;
};

// The panel of thumbnails: each at (6 + 98 × column, 6 + 68 × row).
class TXFotoThnFre : public QWidget {
public:
    TXFotoThnFre(const std::vector<TXThumbnail>& thumbnails, QWidget* parent = nullptr);
    // The window's content for Count thumbnails: 300 wide for up to two, 98 × count + 6 for three to five,
    // 496 for more; 74 high for up to five, 68 × rows + 6 for up to 25, and 346 (scrolled) beyond.
    static QSize ContentSize(int count);
    static bool Scrolled(int count) { return count > 25; }
    std::function<void(const std::string& photo)> OnClick;
};

class TXFotoThnDialog : public QDialog {
public:
    TXFotoThnDialog(int monitor, const std::vector<TXThumbnail>& thumbnails, const QString& title,
                    QWidget* parent = nullptr);
    int Monitor() const { return m_monitor; }
    TXFotoThnFre* Frame() const { return m_frame; }
    QScrollArea* Scroller() const { return m_scroll; }
    // A thumbnail chosen ("image" with the photo), and the window closed.
    std::function<void(int monitor, const std::string& photo)> OnImage;
    std::function<void(int monitor)> OnClosed;

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    int m_monitor;
    TXFotoThnFre* m_frame;
    QScrollArea* m_scroll;
    bool m_closed = false;
};

}  // namespace vx
