/*
 * Small helpers shared by the calendar windows: theme icons with a fallback theme, conversion
 * between the program's date values and QDate, stored pictures as images, accessible names, and
 * link, picture and colour requests that go through the editor services hooks when set, or else to
 * Qt's own dialogs and the desktop.
 */
#include "XCalendarUi.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QImageReader>
#include <QWidget>
#include <cmath>

#include "vexa/core/XClock.h"
#include "vexa/lang/XTexts.h"
#include "vexa/media/XBitmap.h"
#include "vexa/ui/XQtImages.h"
#include "vexa/ui/XRichEditorFrame.h"
#include "vexa/ui/XUiText.h"

namespace vx::calendar_ui {

QIcon ThemeIcon(const char* name) {
    // Desktops without an icon theme of their own get one that is commonly installed.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        for (const char* theme : {"breeze", "Adwaita"}) {
            QIcon::setThemeName(QString::fromLatin1(theme));
            if (QIcon::hasThemeIcon(QStringLiteral("edit-cut"))) break;
        }
    }
    return QIcon::fromTheme(QString::fromLatin1(name));
}

QDate ToQDate(TXDateTime dt) {
    const TXDateParts p = DecodeDateTime(dt);
    // Any time of day in dt is dropped.
    return QDate(p.year, p.month, p.day);
}

TXDateTime FromQDate(const QDate& d) {
    return EncodeDate(d.year(), d.month(), d.day());
}

TXDateTime Today() {
    // floor gives the start of today.
    return std::floor(TXSystemTimeSource::Instance().LocalNow());
}

QImage ImageOf(const TXImageObject& image) {
    // An empty image, a failed conversion or an empty bitmap gives a null image.
    if (image.IsEmpty()) return {};
    TXBitmap bitmap;
    if (!TXImageObjectToPictureConverter::Convert(image, bitmap) || bitmap.Empty()) return {};
    // copy() gives an image that shares no data with the view of the local bitmap.
    return ImageView(bitmap, true).copy();
}

void Name(QWidget* widget, const QString& caption) {
    widget->setAccessibleName(Spoken(caption));
}

void OpenLink(const QUrl& url) {
    // Only http, https and mailto links are opened.
    if (!IsOpenableLink(url)) return;
    // A hook set in the editor services takes precedence over the desktop handler.
    if (TXEditorServices::Instance().OpenLink)
        TXEditorServices::Instance().OpenLink(url);
    else
        QDesktopServices::openUrl(url);
}

QString ChoosePictureFile(QWidget* parent) {
    if (TXEditorServices::Instance().ChoosePicture) return TXEditorServices::Instance().ChoosePicture(parent);
    QStringList patterns;
    // The filter lists each format QImageReader supports, giving "Pictures (*.png *.jpg …)" style
    // patterns.
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QFileDialog::getOpenFileName(parent, UiText(txt::ChoosePicture, "Choose a picture"), QString(),
                                        UiText(txt::PictureFiles, "Pictures") + QStringLiteral(" (") +
                                            patterns.join(QLatin1Char(' ')) + QStringLiteral(")"));
}

QColor ChooseColor(QWidget* parent, const QColor& current, const QString& title) {
    if (TXEditorServices::Instance().ChooseColor)
        return TXEditorServices::Instance().ChooseColor(parent, current, title);
    // QColorDialog returns an invalid colour when cancelled.
    return QColorDialog::getColor(current, parent, title);
}

}  // namespace vx::calendar_ui
