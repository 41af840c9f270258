/*
 * Opens one dialog per language item, showing its rich text in a browser whose links open outside.
 * The item's bytes come from the current language, must be RTF, and are built into the browser's
 * document with the application font, the palette's link colour and the dialog's vertical DPI.
 */
#include "vexa/ui/XRichTextWindow.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <map>

#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"
#include "vexa/platform/XQtRichText.h"
#include "vexa/platform/XTrayIcon.h"
#include "vexa/rtf/XRichText.h"
#include "vexa/ui/XMessages.h"

namespace vx {

QDialog* ShowRichTextWindow(const std::string& item, const QString& title) {
    // QPointer turns null when a dialog deletes itself on close, so a closed window is built again
    // on the next call.
    static std::map<std::string, QPointer<QDialog>> open;
    QPointer<QDialog>& window = open[item];
    if (window) {
        window->setWindowTitle(title);
        window->raise();
        window->activateWindow();
        return window;
    }
    const std::string& bytes = TXLg::Current().Binary(item);
    // On failure the map keeps a null entry for the item, which the next call treats as closed.
    if (bytes.empty() || !IsRtf(bytes)) {
        Messages().Show(TXMessageKind::Warning, TXLg::Current().Text(txt::FileUnreadable, "\"" + item + "\""),
                        {TXLg::Current().Text(txt::Ok)});
        return nullptr;
    }
    auto* dialog = new QDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QString::fromStdString(item));
    dialog->setWindowTitle(title);
    dialog->setWindowIcon(TrayIconFrame(0));
    auto* layout = new QVBoxLayout(dialog);
    auto* browser = new QTextBrowser(dialog);
    browser->setObjectName("Text");
    browser->setOpenExternalLinks(true);
    BuildTextDocument(ReadRichText(bytes), *browser->document(), QApplication::font(),
                      browser->palette().link().color(), dialog->logicalDpiY());
    layout->addWidget(browser);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* close = buttons->addButton(QString::fromStdString(TXLg::Current().Text(txt::Close)),
                                            QDialogButtonBox::RejectRole);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::close);
    layout->addWidget(buttons);
    const QSize screen = dialog->screen() ? dialog->screen()->availableSize() : QSize(1024, 768);
    // At most 640 by 560, and no more than 90% of the available width and 80% of the height:
    // 1024x768 gives 640x560, while 600x500 gives 540x400.
    dialog->resize(std::min(640, screen.width() * 9 / 10), std::min(560, screen.height() * 8 / 10));
    dialog->show();
    window = dialog;
    return dialog;
}

}  // namespace vx
