/*
 * Keeps the languages the program can offer from language files held in memory, and switches the
 * current language. AddLanguageStream reads only the header of each file, then records the header
 * together with the caller's data pointer and size in m_known. The bytes are read again later
 * through that stored pointer, so they must outlive the list. RebuildOffered derives m_offered,
 * which holds pointers to headers in m_known, from m_preferred. MakeCurrent reads the full file of
 * an offered entry into the global TXLg::Current(), and m_current is an index into m_offered that
 * is carried across rebuilds.
 */
#include "vexa/lang/XLanguageList.h"

#include <algorithm>

#include "vexa/core/XErrors.h"
#include "vexa/core/XStrings.h"

namespace vx {

// ---- offered languages ----

bool TXLanguageList::AddLanguageStream(const unsigned char* data, size_t size) {
    // Null or empty data is refused before any parsing.
    if (!data || size == 0) return false;
    auto header = MakeOwned<TXLgHeader>();
    // TXLgFiler::Prepare builds its Identity from these two fields, so they must be set before the
    // load.
    header->AppID = AppID;
    header->AppVer = AppVer;
    TXMemoryStream s(std::string(reinterpret_cast<const char*>(data), size));
    ClearError();
    // Kind 1 makes TXLgFiler read the header only. The load fails if it returns false or leaves a
    // nonzero error code. The error is cleared before the load, so an earlier error cannot fail
    // it, and cleared after a failure, so the failure does not leak out.
    if (!LoadObjectFromStream(*header, FilerOf<TXLgFiler>(), 1, s) || GetErrorCode() != 0) {
        ClearError();
        return false;
    }
    // A second file with an LgID already known is refused, so the first file added for a language
    // wins.
    for (const Known& k : m_known)
        if (k.header->LgID() == header->LgID()) return false;
    m_known.push_back({std::move(header), data, size});
    RebuildOffered();
    return true;
}

// The current selection survives the rebuild if its language is still offered.
void TXLanguageList::SetPreferred(const std::vector<uint32_t>& lgIds) {
    m_preferred = lgIds;
    RebuildOffered();
}

void TXLanguageList::RebuildOffered() {
    // The current header is kept as a pointer, because the index in m_current becomes meaningless
    // once m_offered is cleared.
    const TXLgHeader* current = m_current >= 0 ? m_offered[static_cast<size_t>(m_current)] : nullptr;
    m_offered.clear();
    // Preferred IDs pick the known languages. The find keeps a repeated ID from adding a header
    // twice, so {9, 7, 9} offers 9 once. The sort below replaces this order, so m_preferred acts
    // only as a filter.
    for (uint32_t id : m_preferred)
        for (const Known& k : m_known)
            if (k.header->LgID() == id &&
                std::find(m_offered.begin(), m_offered.end(), k.header.get()) == m_offered.end())
                m_offered.push_back(k.header.get());
    // If no preferred ID matches a known language, or none is set, every known language is
    // offered.
    if (m_offered.empty())
        for (const Known& k : m_known) m_offered.push_back(k.header.get());
    std::stable_sort(m_offered.begin(), m_offered.end(), [](const TXLgHeader* a, const TXLgHeader* b) {
        // LgID 9 always sorts first and the rest sort by ASCII name comparison. For example, 7
        // "Deutsch", 12 "Francais" and 9 "English" become English, Deutsch, Francais. The sort is
        // stable, so equal names keep their earlier order.
        if ((a->LgID() == 9) != (b->LgID() == 9)) return a->LgID() == 9;
        return CompareTextAscii(a->LanguageName, b->LanguageName) < 0;
    });
    auto it = std::find(m_offered.begin(), m_offered.end(), current);
    // If the previous current language is no longer offered, m_current becomes -1.
    m_current = current && it != m_offered.end() ? static_cast<int>(it - m_offered.begin()) : -1;
}

// The search runs in offered order and returns -1 when the language is not offered.
int TXLanguageList::IndexOf(uint32_t lgId) const {
    for (int i = 0; i < LanguageCount(); ++i)
        if (Offered(i).LgID() == lgId) return i;
    return -1;
}

// Maps an offered header back to its Known entry by pointer identity, giving null if no entry
// holds it.
const TXLanguageList::Known* TXLanguageList::KnownOf(const TXLgHeader* h) const {
    for (const Known& k : m_known)
        if (k.header.get() == h) return &k;
    return nullptr;
}

bool TXLanguageList::Read(const Known& k, TXLgProject& project) const {
    project.AppID = AppID;
    project.AppVer = AppVer;
    TXMemoryStream s(std::string(reinterpret_cast<const char*>(k.data), k.size));
    ClearError();
    // Kind 0 reads the whole file, words and items, into the project, with the same error handling
    // as the header read.
    const bool ok = LoadObjectFromStream(project, FilerOf<TXLgFiler>(), 0, s) && GetErrorCode() == 0;
    ClearError();
    return ok;
}

int TXLanguageList::MakeCurrent(int index) {
    // An index out of range returns -1 and leaves the current language unchanged.
    if (index < 0 || index >= LanguageCount()) return -1;
    auto project = MakeOwned<TXLgProject>();
    int chosen = index;
    const Known* k = KnownOf(m_offered[static_cast<size_t>(index)]);
    bool ok = k && Read(*k, *project);
    // The fallback: the first offered language that has its file built in and reads.
    for (chosen = ok ? index : 0; !ok && chosen < LanguageCount(); ++chosen) {
        // A fresh project is made for each try, so data from a partly read file is not kept.
        project = MakeOwned<TXLgProject>();
        const Known* fallback = KnownOf(m_offered[static_cast<size_t>(chosen)]);
        ok = fallback && fallback->data && Read(*fallback, *project);
        if (ok) break;
    }
    // When no offered file reads, the global language and m_current stay as they were.
    if (!ok) return -1;
    // Fill replaces the global language's words and items and, through LoadWords, notifies
    // listeners. m_current is set only after that succeeds.
    TXLg::Current().Fill(*project);
    m_current = chosen;
    return chosen;
}

}  // namespace vx
