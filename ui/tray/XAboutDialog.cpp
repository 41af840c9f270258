/*
 * Builds the about box, which holds the version, the photo credits of the loaded packs and the
 * library notices, all as HTML in a text browser. PhotoCredits goes through the pack headers,
 * skips any header whose title and publisher have already been credited, and reads each pack file
 * for its photos' names, authors and licences in the headers' language. PhotoCredit does the same
 * for the one pack that holds a given photo, and PhotoCreditText turns such a credit into plain
 * text. AboutHtml escapes every value and joins the lists into one page. ShowAboutDialog keeps at
 * most one box open and raises it when asked again.
 */
#include "vexa/ui/XAboutDialog.h"

#include <png.h>
#include <zlib.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <pugixml.hpp>
#include <set>

#include "vexa/core/XErrors.h"
#include "vexa/lang/XLg.h"
#include "vexa/lang/XTexts.h"
#include "vexa/packs/XFotoPackFiler.h"
#include "vexa/packs/XFotoPackHeaders.h"
#include "vexa/platform/XTrayIcon.h"
#include "vexa/ui/XRichTextWindow.h"

namespace vx {

namespace {

// Escaping comes first so that the "<br>" tags added here are the only markup; for example
// "a<b\nc" becomes "a&lt;b<br>c".
QString Html(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped().replace('\n', "<br>");
}

// The photos of a pack file with their names, authors and licences in a language; none when the file cannot
// be read (it is credited without its photos). Only: the one photo of that name, when given.
std::vector<TXPhotoCreditPhoto> PackPhotos(const std::string& file, uint32_t lgId,
                                           const std::string& only = {}) {
    std::vector<TXPhotoCreditPhoto> photos;
    // An empty file name yields no photos without touching the file system.
    if (file.empty()) return photos;
    TXFotoPack pack;
    if (!LoadObjectFromFile(pack, FilerOf<TXFotoPackFiler>(), kFotoPackInfoKind, file)) {
        // The read error is cleared here and not passed on, so the pack is still credited, only
        // without its photos.
        ClearError();
        return photos;
    }
    for (int k = 0; k < pack.Fotos.Count(); ++k) {
        const TXFotoItem& f = *pack.Fotos.Foto(k);
        // With a name given, every other photo is skipped, but the loop still runs over the whole
        // pack.
        if (!only.empty() && f.GetName() != only) continue;
        // The photo's own name stands as its display name until the info gives a non-empty name in
        // the language.
        TXPhotoCreditPhoto photo{f.GetName(), {}, {}};
        if (const TXFotoInfoObject* info = f.Info()) {
            if (const std::string name = info->ImageName.GetText(lgId, true); !name.empty())
                photo.Name = name;
            photo.Author = info->Author.GetText(lgId, true);
            photo.License = info->License.GetText(lgId, true);
        }
        photos.push_back(std::move(photo));
    }
    return photos;
}

}  // namespace

std::vector<TXPhotoCredit> PhotoCredits(const TXFotoPackHeaders& packs) {
    std::vector<TXPhotoCredit> credits;
    std::set<std::string> seen;
    for (int i = 0; i < packs.Count(); ++i) {
        const TXFotoPackHeader& h = packs.Header(i);
        // A header with no title text is credited under its relative name, and the default
        // publisher is shown as none.
        TXPhotoCredit c{h.TitleText.empty() ? h.RelativeName : h.TitleText,
                        h.Publisher == kDefaultPublisher ? std::string() : h.Publisher, h.DescriptionText};
        // The key joins the title and the raw publisher with a line break, so two headers with the
        // same title and publisher give one credit. Only the first of them has its photos read.
        if (!seen.insert(c.Title + "\n" + h.Publisher).second) continue;
        c.Photos = PackPhotos(h.FileName, packs.LgID);
        credits.push_back(std::move(c));
    }
    return credits;
}

bool PhotoCredit(const TXFotoPackHeaders& packs, const std::string& photo, TXPhotoCredit& out) {
    const TXFotoPackHeader* h = packs.HeaderOfFoto(photo);
    // When no header holds the photo, out is left untouched.
    if (!h) return false;
    out = TXPhotoCredit{h->TitleText.empty() ? h->RelativeName : h->TitleText,
                        h->Publisher == kDefaultPublisher ? std::string() : h->Publisher, h->DescriptionText};
    // The photo is given as PACK!PHOTO, and the text after the first '!' is its name, so
    // "alps!lake" gives "lake". With no '!', npos + 1 wraps to 0 and the whole string is taken as
    // the name.
    const std::string name = photo.substr(photo.find('!') + 1);
    out.Photos = PackPhotos(h->FileName, packs.LgID, name);
    // At most the first photo of that name is kept.
    out.Photos.resize(std::min<size_t>(out.Photos.size(), 1));
    // When the pack cannot be read or has no photo of that name, the bare name stands in, so the
    // credit always names exactly one photo.
    if (out.Photos.empty()) out.Photos.push_back({name, {}, {}});
    return true;
}

std::string PhotoCreditText(const TXPhotoCredit& credit) {
    const TXLg& lg = TXLg::Current();
    auto labelled = [&](uint32_t key, const std::string& value) {
        const std::string text = lg.Text(key, value);
        return text.empty() ? value : text;
    };
    std::string text;
    // Only the first photo is described. The pack's title and publisher follow after a blank line,
    // and they are written even when there is no photo, in which case the text starts with two
    // line breaks.
    if (!credit.Photos.empty()) {
        const TXPhotoCreditPhoto& p = credit.Photos.front();
        text = p.Name;
        if (!p.Author.empty()) text += "\n" + labelled(txt::AboutPhotoAuthor, p.Author);
        if (!p.License.empty()) text += "\n" + labelled(txt::AboutPhotoLicense, p.License);
    }
    text += "\n\n" + credit.Title;
    if (!credit.Publisher.empty()) text += " — " + credit.Publisher;
    return text;
}

std::vector<TXLibraryNotice> LibraryNotices() {
    // The version number is split by arithmetic: a value of 1140 gives 1140 / 1000 = 1 and 140 /
    // 10 = 14, so "1.14".
    const int pugi = PUGIXML_VERSION;
    // The versions of Qt, zlib and libpng are asked from the libraries at run time. An empty
    // version is left out of the page by AboutHtml.
    return {
        {"Qt", qVersion(), "GNU LGPL 3.0"},
        {"zlib", zlibVersion(), "zlib licence"},
        {"libpng", png_get_libpng_ver(nullptr), "libpng licence (PNG Reference Library License 2)"},
        {"libjpeg-turbo", "", "IJG licence and BSD 3-clause licence"},
        {"pugixml", std::to_string(pugi / 1000) + "." + std::to_string(pugi % 1000 / 10), "MIT licence"},
        {"libcurl", "", "curl licence (MIT/X derivative)"},
        {"libical", "", "Mozilla Public License 2.0 or GNU LGPL 2.1"},
        {"DejaVu and Liberation fonts (from the system)", "",
         "Bitstream Vera licence, SIL Open Font License 1.1"},
    };
}

QString AboutHtml(const std::string& version, const std::vector<TXPhotoCredit>& credits,
                  const std::vector<TXLibraryNotice>& libraries) {
    const TXLg& lg = TXLg::Current();
    QString html = "<h2>Vexa</h2><p>" + Html(lg.Text(txt::AboutVersion, version)) + "</p>";
    html += "<h3>" + Html(lg.Text(txt::AboutPhotographs)) + "</h3>";
    // A lone dash stands for an empty credit list, so the heading is never left with nothing under
    // it.
    if (credits.empty()) html += "<p>—</p>";
    // A labelled value, or the value alone while no language is loaded.
    auto labelled = [&](uint32_t key, const std::string& value) {
        const std::string text = lg.Text(key, value);
        return Html(text.empty() ? value : text);
    };
    for (const TXPhotoCredit& c : credits) {
        html += "<p><b>" + Html(c.Title) + "</b>";
        if (!c.Publisher.empty()) html += " — " + Html(c.Publisher);
        if (!c.Description.empty()) html += "<br><small>" + Html(c.Description) + "</small>";
        html += "</p>";
        // A credit without photos gets its paragraph but no list.
        if (c.Photos.empty()) continue;
        html += "<ul>";
        for (const TXPhotoCreditPhoto& photo : c.Photos) {
            html += "<li>" + Html(photo.Name);
            if (!photo.Author.empty()) html += " — " + labelled(txt::AboutPhotoAuthor, photo.Author);
            if (!photo.License.empty()) html += " — " + labelled(txt::AboutPhotoLicense, photo.License);
            html += "</li>";
        }
        html += "</ul>";
    }
    html += "<h3>" + Html(lg.Text(txt::AboutLibraries)) + "</h3><ul>";
    for (const TXLibraryNotice& l : libraries) {
        html += "<li>" + Html(l.Name);
        // A library with an empty version is shown by its name and licence only.
        if (!l.Version.empty()) html += " " + Html(l.Version);
        html += ": " + Html(l.Licence) + "</li>";
    }
    return html + "</ul>";
}

QDialog* ShowAboutDialog(const std::string& version, const TXFotoPackHeaders* packs) {
    // The QPointer clears itself when the dialog is deleted, which WA_DeleteOnClose does on
    // closing. After that, the next call builds a new box; while the box is open, a call only
    // raises it and returns it.
    static QPointer<QDialog> open;
    if (open) {
        open->raise();
        open->activateWindow();
        return open;
    }
    const TXLg& lg = TXLg::Current();
    auto* dialog = new QDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName("About");
    dialog->setWindowTitle(QString::fromStdString(lg.Text(txt::AboutCaption)));
    dialog->setWindowIcon(TrayIconFrame(0));
    auto* layout = new QVBoxLayout(dialog);
    auto* text = new QTextBrowser(dialog);
    text->setObjectName("Text");
    text->setOpenExternalLinks(true);
    text->setHtml(
        AboutHtml(version, packs ? PhotoCredits(*packs) : std::vector<TXPhotoCredit>{}, LibraryNotices()));
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* agreement = buttons->addButton(QString::fromStdString(lg.Text(txt::AgreementCaption)),
                                                QDialogButtonBox::ActionRole);
    agreement->setObjectName("Agreement");
    // The caption is read when the button is clicked, not when the box is built, so it follows the
    // language current at that moment.
    QObject::connect(agreement, &QPushButton::clicked, [] {
        ShowRichTextWindow("license", QString::fromStdString(TXLg::Current().Text(txt::AgreementCaption)));
    });
    QPushButton* close =
        buttons->addButton(QString::fromStdString(lg.Text(txt::Close)), QDialogButtonBox::RejectRole);
    // Closing deletes the dialog because of WA_DeleteOnClose, which also clears the pointer.
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::close);
    layout->addWidget(buttons);
    dialog->resize(480, 520);
    dialog->show();
    open = dialog;
    return dialog;
}

}  // namespace vx
