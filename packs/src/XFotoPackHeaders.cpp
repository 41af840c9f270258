/*
 * Keeps the headers of the installed packs, gathered by scanning the search folders for .wfp and
 * .wfl files, reading each file's header with kind 1, and keeping those whose type is in Types.
 * The list stays sorted, newest PackDate first and then by title. The engine and TXFotoPosition
 * use indexes into it, so a re-sort moves them. Photo names of the form "pack!photo" resolve to
 * pack and photo positions for prior, next and random navigation, which wraps around the list and
 * skips packs with no photos. Other queries report installed IDs, publisher clients and
 * thumbnails, and find pack files that lie directly in given folders so they can be deleted.
 */
#include "vexa/packs/XFotoPackHeaders.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "vexa/core/XProgress.h"
#include "vexa/core/XStrings.h"
#include "vexa/core/XSystem.h"
#include "vexa/packs/XFotoPackFiler.h"

namespace fs = std::filesystem;

namespace vx {

std::vector<std::string> TXFotoPackHeaders::DefaultSearchFolders() {
    const std::string sep(1, PathDelimiter());
    // The <exe> and <data> macros stay unexpanded until Refresh expands them.
    return {"<exe>Pictures" + sep, "<data>Pictures" + sep, "<data>MyPictures" + sep};
}

void TXFotoPackHeaders::Refresh(TXProgress* progress) {
    // One progress step per folder. A folder whose expansion matches an earlier one, ignoring
    // ASCII case, or expands to nothing, is skipped. The written form is passed on so relative
    // names keep their macros.
    m_headers.clear();
    if (progress) progress->SetMax(static_cast<uint32_t>(SearchFolders.size()));
    std::vector<std::string> scanned;
    for (const std::string& written : SearchFolders) {
        TXProgress* step = progress ? progress->BeginNextStep() : nullptr;
        const std::string expanded = ExpandMacros(written);
        const bool seen = std::any_of(scanned.begin(), scanned.end(),
                                      [&](const std::string& s) { return SameTextAscii(s, expanded); });
        if (!seen && !expanded.empty()) {
            scanned.push_back(expanded);
            ScanFolder(expanded, written, step);
        }
        if (step) step->Finish();
    }
}

void TXFotoPackHeaders::ScanFolder(const std::string& folder, const std::string& written,
                                   TXProgress* progress) {
    std::set<std::string> files;  // sorted, duplicates ignored
    // One walk per extension, with extensions matched ignoring ASCII case; an iterator error
    // quietly ends that walk. The set removes duplicates and sorts by full path.
    for (const char* ext : {".wfp", ".wfl"}) {
        std::error_code ec;
        fs::recursive_directory_iterator it(PathFromUtf8(folder),
                                            fs::directory_options::skip_permission_denied, ec);
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            std::error_code fec;
            if (it->is_regular_file(fec) && SameTextAscii(Utf8FromPath(it->path().extension()), ext))
                files.insert(Utf8FromPath(it->path()));
        }
    }
    if (progress) progress->SetMax(static_cast<uint32_t>(files.size()));
    // The relative name is the written folder plus the file path minus as many leading characters
    // as root has. With root "/home/u/Pictures/" and written "<data>Pictures/",
    // "/home/u/Pictures/sub/a.wfp" becomes "<data>Pictures/sub/a.wfp".
    const std::string root = Utf8FromPath(PathFromUtf8(folder));
    TXFotoPack scratch;
    for (const std::string& file : files) {
        scratch.Header.Reset();
        // A fresh error state per file, so a failure from an earlier file cannot reject this one.
        ClearError();
        if (LoadObjectFromFile(scratch, FilerOf<TXFotoPackFiler>(), 1, file) && GetErrorCode() == 0 &&
            (Types & FotoPackTypeBit(scratch.Header.FotoPackType))) {
            auto h = MakeOwned<TXFotoPackHeader>();
            h->Assign(&scratch.Header);
            // Assign copies only properties, so the path fields are set by hand.
            h->FileName = file;
            h->RelativeName = written + file.substr(std::min(root.size(), file.size()));
            h->ResolveTexts(LgID);
            m_headers.push_back(std::move(h));
        }
        if (progress) progress->StepIt();
    }
    // No error from the last file is left behind, and the new list is sorted.
    ClearError();
    Sort();
}

void TXFotoPackHeaders::AddHeader(const TXFotoPackHeader& header) {
    auto h = MakeOwned<TXFotoPackHeader>();
    h->Assign(&header);
    h->FileName = header.FileName;
    h->RelativeName = header.RelativeName;
    h->ResolveTexts(LgID);
    m_headers.push_back(std::move(h));
    Sort();
}

void TXFotoPackHeaders::Sort() {
    // A stable sort, so headers with equal date and title keep their insertion order. It relies on
    // ResolveTexts having filled TitleText.
    std::stable_sort(m_headers.begin(), m_headers.end(), [](const auto& a, const auto& b) {
        if (a->PackDate != b->PackDate) return a->PackDate > b->PackDate;
        return CompareTextAscii(a->TitleText, b->TitleText) < 0;
    });
}

int TXFotoPackHeaders::IndexOfFile(const std::string& fileName) const {
    for (int i = 0; i < Count(); ++i)
        if (SameTextAscii(Header(i).FileName, fileName)) return i;
    return -1;
}

int TXFotoPackHeaders::IndexOfName(const std::string& relativeName) const {
    for (int i = 0; i < Count(); ++i)
        if (SameTextAscii(Header(i).RelativeName, relativeName)) return i;
    return -1;
}

// Compares only the file name part of each path, ignoring ASCII case.
bool TXFotoPackHeaders::HasFileNamed(const std::string& name) const {
    if (name.empty()) return false;
    for (int i = 0; i < Count(); ++i)
        if (SameTextAscii(Utf8FromPath(PathFromUtf8(Header(i).FileName).filename()), name)) return true;
    return false;
}

const TXFotoPackHeader* TXFotoPackHeaders::HeaderOfFoto(const std::string& fotoName) const {
    // The text before the first '!', or the whole name when it has no '!'.
    const int i = IndexOfName(fotoName.substr(0, fotoName.find('!')));
    return i < 0 ? nullptr : &Header(i);
}

TXFotoPosition TXFotoPackHeaders::PositionOf(const std::string& fotoName) const {
    TXFotoName n;
    // A name without '!' is taken as a pack name; the empty photo name then matches nothing, so
    // pos.Foto keeps its default.
    if (!TXFotoName::Parse(fotoName, n)) n.Pack = fotoName;
    TXFotoPosition pos;
    const int p = IndexOfName(n.Pack);
    if (p < 0) return pos;
    pos.Pack = p;
    const TXStrings& names = Header(p).FotoNames;
    const auto it = std::find(names.begin(), names.end(), n.Foto);
    if (it != names.end()) pos.Foto = static_cast<int>(it - names.begin());
    return pos;
}

std::string TXFotoPackHeaders::NameOf(const TXFotoPosition& pos) const {
    if (pos.Pack < 0 || pos.Pack >= Count()) return {};
    return Header(pos.Pack).FullFotoName(pos.Foto);
}

// below(n) is expected to return a value from 0 to n-1; a pack with no photos gives photo 0.
TXFotoPosition TXFotoPackHeaders::RandomPosition(const std::function<int(int)>& below) const {
    TXFotoPosition pos;
    if (Count() == 0) return pos;
    pos.Pack = below(Count());
    const int n = Header(pos.Pack).FotoCount;
    pos.Foto = n > 0 ? below(n) : 0;
    return pos;
}

// Steps back within the pack when possible. Otherwise it takes the last photo of the nearest
// earlier non-empty pack, and failing that wraps from the last pack down to pos.Pack. For one pack
// of 3 photos, {0,0} gives {0,2}. Counts come from FotoCount, not FotoNames.
bool TXFotoPackHeaders::PriorPosition(const TXFotoPosition& pos, TXFotoPosition& out) const {
    auto count = [&](int p) { return Header(p).FotoCount; };
    if (pos.Pack >= 0 && pos.Pack < Count() && pos.Foto > 0 && pos.Foto < count(pos.Pack)) {
        out = {pos.Pack, pos.Foto - 1};
        return true;
    }
    for (int p = std::min(pos.Pack, Count()) - 1; p >= 0; --p)
        if (count(p) > 0) {
            out = {p, count(p) - 1};
            return true;
        }
    for (int p = Count() - 1; p >= std::max(pos.Pack, 0); --p)
        if (count(p) > 0) {
            out = {p, count(p) - 1};
            return true;
        }
    return false;
}

// Steps forward within the pack when possible. Otherwise it takes photo 0 of the next non-empty
// pack, and failing that wraps from pack 0 up to pos.Pack. From {2,4} in a 5-photo pack with no
// later packs, it gives {0,0} when pack 0 has photos; pack -1 starts at the first non-empty pack.
bool TXFotoPackHeaders::NextPosition(const TXFotoPosition& pos, TXFotoPosition& out) const {
    auto count = [&](int p) { return Header(p).FotoCount; };
    if (pos.Pack >= 0 && pos.Pack < Count() && pos.Foto + 1 < count(pos.Pack)) {
        out = {pos.Pack, pos.Foto + 1};
        return true;
    }
    for (int p = std::max(pos.Pack + 1, 0); p < Count(); ++p)
        if (count(p) > 0) {
            out = {p, 0};
            return true;
        }
    for (int p = 0; p <= std::min(pos.Pack, Count() - 1); ++p)
        if (count(p) > 0) {
            out = {p, 0};
            return true;
        }
    return false;
}

std::string TXFotoPackHeaders::PriorFotoName(const std::string& fotoName) const {
    TXFotoPosition out;
    // An empty string when no position can be reached.
    return PriorPosition(PositionOf(fotoName), out) ? NameOf(out) : std::string();
}

std::string TXFotoPackHeaders::NextFotoName(const std::string& fotoName) const {
    TXFotoPosition out;
    return NextPosition(PositionOf(fotoName), out) ? NameOf(out) : std::string();
}

bool TXFotoPackHeaders::ForceCopyright(const std::string& fotoName) const {
    const TXFotoPackHeader* h = HeaderOfFoto(fotoName);
    return h && h->ForceCopyright;
}

// Each non-empty PublisherID of a pack with any client UseAdv value, listed once, in list order.
std::vector<std::string> TXFotoPackHeaders::PublisherClients() const {
    std::vector<std::string> clients;
    for (const auto& h : m_headers) {
        const bool client = h->UseAdv == fpaClient || h->UseAdv == fpaForceClient ||
                            h->UseAdv == fpaClientXX || h->UseAdv == fpaForceClientXX;
        if (client && !h->PublisherID.empty() &&
            std::find(clients.begin(), clients.end(), h->PublisherID) == clients.end())
            clients.push_back(h->PublisherID);
    }
    return clients;
}

bool TXFotoPackHeaders::IsInstalledID(const std::string& id) const {
    if (id.empty()) return false;
    // IDs compare exactly, case included.
    for (const auto& h : m_headers)
        if (h->ID == id) return true;
    return false;
}

std::string TXFotoPackHeaders::InstalledIDs() const {
    constexpr size_t kLimit = 16384;
    std::string text;
    // The limit is checked before each header, so the text can pass 16384 by its last entry.
    for (int i = 0; i < Count() && text.size() <= kLimit; ++i) {
        const TXFotoPackHeader& h = Header(i);
        // Only types from fpFoto onward in enum order are listed; folders, lists and the DFoto
        // types are skipped here.
        if (h.FotoPackType < fpFoto) continue;
        std::string id = h.ID;
        if (id.empty()) {
            // The relative name without its macros ("<…>") and extension.
            std::string plain;
            for (size_t k = 0; k < h.RelativeName.size(); ++k) {
                if (h.RelativeName[k] == '<') {
                    const size_t close = h.RelativeName.find('>', k);
                    if (close != std::string::npos) {
                        k = close;
                        continue;
                    }
                }
                plain += h.RelativeName[k];
            }
            id = Utf8FromPath(PathFromUtf8(plain).replace_extension());
        }
        text += id + ";";
    }
    // A second pass appends the DFoto and DFotoP IDs, and an empty ID still adds a lone ';'.
    for (int i = 0; i < Count() && text.size() <= kLimit; ++i) {
        const TXFotoPackHeader& h = Header(i);
        if (h.FotoPackType == fpDFoto || h.FotoPackType == fpDFotoP) text += h.ID + ";";
    }
    return text;
}

// Only files already in the list are read. Thumbnails are appended to out without clearing it, and
// each is named with the header's relative name.
bool TXFotoPackHeaders::Thumbnails(const std::string& fileName, TXThnImageCollection& out) const {
    const int i = IndexOfFile(fileName);
    if (i < 0) return false;
    TXFotoPack pack;
    if (!LoadObjectFromFile(pack, FilerOf<TXFotoPackFiler>(), 2, fileName)) return false;
    for (int k = 0; k < pack.Fotos.Count(); ++k) {
        auto* item = static_cast<TXThnImageItem*>(out.Add());
        item->Assign(pack.Fotos.Foto(k));
        item->SetName(TXFotoName{Header(i).RelativeName, pack.Fotos.Foto(k)->GetName()}.Text());
    }
    return true;
}

const TXFotoPackHeader* TXFotoPackHeaders::DeletablePackOf(const std::string& fotoName,
                                                           const std::vector<std::string>& folders,
                                                           std::string& title) const {
    namespace fs = std::filesystem;
    // title is always set, even when no header is found: then it is the pack part of the name.
    const TXFotoPackHeader* h = fotoName.empty() ? nullptr : HeaderOfFoto(fotoName);
    if (!h) {
        title = fotoName.substr(0, fotoName.find('!'));
        return nullptr;
    }
    title = !h->TitleText.empty() ? h->TitleText : h->RelativeName;
    // A folder or list of the user's own pictures is no file of ours to delete.
    if (h->FotoPackType == fpFolder || h->FotoPackType == fpList || h->FileName.empty()) return nullptr;
    std::error_code ec;
    const fs::path file = PathFromUtf8(h->FileName);
    // Deletable only when the file exists and its canonical parent folder equals one of the given
    // folders exactly; files in subfolders do not qualify.
    if (!fs::is_regular_file(file, ec)) return nullptr;
    const fs::path dir = fs::canonical(file, ec).parent_path();
    if (ec) return nullptr;
    for (const std::string& f : folders) {
        std::error_code fec;
        const fs::path folder = fs::canonical(PathFromUtf8(f), fec);
        if (!fec && folder == dir) return h;
    }
    return nullptr;
}

bool TXFotoPackHeaders::DeletePackFile(const std::string& fotoName,
                                       const std::vector<std::string>& folders) const {
    std::string title;
    const TXFotoPackHeader* h = DeletablePackOf(fotoName, folders, title);
    std::error_code ec;
    // Only the file is removed, so its header stays in the list until the next Refresh.
    return h && std::filesystem::remove(PathFromUtf8(h->FileName), ec) && !ec;
}

}  // namespace vx
