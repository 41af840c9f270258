// The about box: the program's version, the credits of the installed photo packs and the libraries the
// program is built with, each with its licence.
#pragma once

#include <QString>
#include <string>
#include <vector>

class QDialog;

namespace vx {

class TXFotoPackHeaders;

// One photo of a pack: its name, its authors and its licence (each empty when the pack names none).
struct TXPhotoCreditPhoto {
    std::string Name, Author, License;
};

// A pack: its title, its publisher (empty for the default one), its description and its photos.
struct TXPhotoCredit {
    std::string Title, Publisher, Description;
    std::vector<TXPhotoCreditPhoto> Photos;
};

struct TXLibraryNotice {
    std::string Name, Version, Licence;
};

// The credits of every installed pack, in list order (a pack listed twice counts once), with every photo of
// its file read in the headers' language (the photos' info objects only, no pictures).
std::vector<TXPhotoCredit> PhotoCredits(const TXFotoPackHeaders& packs);
// The credit of one photo ("pack!photo"): its pack's title and publisher with the photo alone; false when
// no listed pack holds the photo.
bool PhotoCredit(const TXFotoPackHeaders& packs, const std::string& photo, TXPhotoCredit& out);
// The photo information as plain text: the photo's name, its author and licence, its pack and publisher.
std::string PhotoCreditText(const TXPhotoCredit& credit);
// The libraries of the program; versions where the library tells them at run time.
std::vector<TXLibraryNotice> LibraryNotices();
// The box's text (HTML), headed by the current language's captions.
QString AboutHtml(const std::string& version, const std::vector<TXPhotoCredit>& credits,
                  const std::vector<TXLibraryNotice>& libraries);
// Opens the box without blocking, or raises the open one; it goes when closed. Packs may be null.
QDialog* ShowAboutDialog(const std::string& version, const TXFotoPackHeaders* packs);

}  // namespace vx
