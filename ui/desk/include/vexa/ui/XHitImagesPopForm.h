// The pop-up of an area of the wallpaper that holds several pictures (a day with more pictures than its cell
// shows): each picture with its caption, one under the other; choosing one does what a click on it would.
#pragma once

#include <QFrame>
#include <QImage>
#include <QList>
#include <functional>
#include <vector>

class QToolButton;

namespace vx {

class TXImageAreaCollection;

struct TXPopPicture {
    QImage Picture;
    QString Caption;
};

// The pictures of an area as images (a picture that cannot be read stays empty) with their captions.
std::vector<TXPopPicture> PopPictures(const TXImageAreaCollection& areas);

class TXHitImagesPopForm : public QFrame {
public:
    explicit TXHitImagesPopForm(QWidget* parent = nullptr);
    // The pictures, each 24 pixels at 96 dots per inch (stretched smoothly), with its caption beside it.
    void SetPictures(const std::vector<TXPopPicture>& pictures);
    // Shows the pop-up with its top-left corner at At (Qt's global coordinates). Opened by the pointer
    // passing over the area it leaves the focus where it is, like a tooltip; opened by a click it takes the
    // keyboard (a menu's pop-up: Up and Down choose, Enter or Space picks, Escape or a click elsewhere closes
    // it).
    void Popup(const QPoint& at, bool keyboard = false);
    int PictureSize() const { return m_size; }
    QList<QToolButton*> Buttons() const { return m_buttons; }
    // A picture chosen (a click, or Enter on the focused one); the pop-up has closed by then.
    std::function<void(int picture)> OnPick;

protected:
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QList<QToolButton*> m_buttons;
    int m_size = 24;
};

}  // namespace vx
