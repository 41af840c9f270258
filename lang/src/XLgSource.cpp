/*
 * Parses a language source text, one "key=value" entry per line, into a TXLgProject. Keys starting
 * with '@' set header fields or load named items from files under Folder; keys that are positive
 * numbers collect words. The words go to SetWords only after every line has parsed and the header
 * has a name and a nonzero LgID. The first bad line stops parsing and puts a message with its line
 * number in Error.
 */
#include "vexa/lang/XLgSource.h"

#include <algorithm>
#include <cstdlib>

namespace vx {

bool ParseLanguageSource(const std::string& text, TXLgProject& out, std::string& error,
                         const std::string& folder) {
    std::vector<std::pair<uint32_t, std::string>> words;
    std::vector<uint32_t> seen;
    size_t start = 0;
    // lineNo counts every line, blank and '#' ones too, so messages match the text; a final '\n'
    // ends the loop without an extra empty line.
    for (int lineNo = 1; start < text.size(); ++lineNo) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        if (eq == std::string::npos) return fail("no \"=\"");
        // Only the first '=' splits, so "12=a=b" gives key "12" and value "a=b".
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        // An empty key reads the terminating null here and goes on to the number check, which
        // refuses it.
        if (key[0] == '@') {
            const std::string field = key.substr(1);
            if (field == "Name")
                out.LanguageName = value;
            else if (field == "LgID")
                out.SetLgID(static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10)));
            else if (field == "Author")
                out.Author = value;
            else if (field == "Contact")
                out.Contact = value;
            else if (field == "Comments")
                out.Comments = value;
            else if (field == "Revision")
                out.Revision = value;
            else if (field == "Item") {
                // The name ends at the first space; the rest, spaces included, is the file name,
                // appended directly to Folder, so Folder needs its own trailing separator.
                const size_t space = value.find(' ');
                const std::string name = value.substr(0, space);
                const std::string file = space == std::string::npos ? std::string() : value.substr(space + 1);
                if (name.empty() || file.empty()) return fail("@Item needs a name and a file");
                if (out.Items.Find(name)) return fail("item \"" + name + "\" given twice");
                auto* item = static_cast<TXBI*>(out.Items.Add());
                if (!item->Data().LoadFromFile(folder + file)) return fail("cannot read " + folder + file);
                item->SetName(name);
            } else
                return fail("unknown header field \"" + field + "\"");
            continue;
        }
        char* stop = nullptr;
        const unsigned long number = std::strtoul(key.c_str(), &stop, 10);
        // Stop must reach the key's end, so "12a" is refused; the upper bound matters where
        // unsigned long is wider than 32 bits.
        if (key.empty() || *stop || number == 0 || number > 0xFFFFFFFFul)
            return fail("the number must be 1 or more");
        const auto n = static_cast<uint32_t>(number);
        if (std::find(seen.begin(), seen.end(), n) != seen.end())
            return fail("number " + key + " given twice");
        seen.push_back(n);
        words.emplace_back(n, value);
    }
    // Checked after all lines, so header fields may come anywhere in the text.
    if (out.LanguageName.empty() || out.LgID() == 0) {
        error = "the header needs @Name and @LgID";
        return false;
    }
    out.SetWords(words);
    return true;
}

}  // namespace vx
