// What the calendar windows share: icons of the desktop's theme, dates between the two calendars, a stored
// picture as an image, accessible names, and what they ask the desktop for.
#pragma once

#include <QColor>
#include <QDate>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QUrl>

#include "vexa/core/XTime.h"
#include "vexa/storage/XStreamObjects.h"

class QWidget;

namespace vx::calendar_ui {

QIcon ThemeIcon(const char* name);
QDate ToQDate(TXDateTime dt);
TXDateTime FromQDate(const QDate& d);
TXDateTime Today();
// A stored picture as an image with its alpha; null when it has none.
QImage ImageOf(const TXImageObject& image);
// Sets the widget's accessible name to the caption as a screen reader says it.
void Name(QWidget* widget, const QString& caption);
// Opens a web or mail address through the editor services (the desktop's handler by default).
void OpenLink(const QUrl& url);
// A picture file to insert or attach; empty when the user cancelled.
QString ChoosePictureFile(QWidget* parent);
// A colour, starting from Current; invalid when the user cancelled.
QColor ChooseColor(QWidget* parent, const QColor& current, const QString& title);

}  // namespace vx::calendar_ui
