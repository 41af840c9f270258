/*
 * Maps locale names such as "de_DE.UTF-8" or "pt-BR" to the platform's primary language ids. The
 * leading language code is lowercased and looked up in a fixed table, and an unknown code gives 0.
 * PrimaryLanguageIdsOf does the same for a list, dropping unknown names and repeated ids while
 * keeping the first-seen order.
 */
#include "vexa/core/XLanguageChoice.h"

#include <algorithm>
#include <cctype>

namespace vx {

namespace {
// Several codes share one id (no, nb and nn all give 0x14; hr, sr and bs give 0x1A), so an id does
// not lead back to a single code.
struct TXLanguageCode {
    const char* code;  // ISO 639-1, or 639-2 where a language has no two-letter code
    uint32_t id;
};
// The primary language ids of the platform's language-id scheme.
constexpr TXLanguageCode kLanguageCodes[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04},  {"cs", 0x05}, {"da", 0x06}, {"de", 0x07},
    {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B},  {"fr", 0x0C}, {"he", 0x0D}, {"hu", 0x0E},
    {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12},  {"nl", 0x13}, {"no", 0x14}, {"nb", 0x14},
    {"nn", 0x14}, {"pl", 0x15}, {"pt", 0x16}, {"rm", 0x17},  {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1A},
    {"sr", 0x1A}, {"bs", 0x1A}, {"sk", 0x1B}, {"sq", 0x1C},  {"sv", 0x1D}, {"th", 0x1E}, {"tr", 0x1F},
    {"ur", 0x20}, {"id", 0x21}, {"uk", 0x22}, {"be", 0x23},  {"sl", 0x24}, {"et", 0x25}, {"lv", 0x26},
    {"lt", 0x27}, {"tg", 0x28}, {"fa", 0x29}, {"vi", 0x2A},  {"hy", 0x2B}, {"az", 0x2C}, {"eu", 0x2D},
    {"mk", 0x2F}, {"tn", 0x32}, {"xh", 0x34}, {"zu", 0x35},  {"af", 0x36}, {"ka", 0x37}, {"fo", 0x38},
    {"hi", 0x39}, {"mt", 0x3A}, {"ga", 0x3C}, {"ms", 0x3E},  {"kk", 0x3F}, {"ky", 0x40}, {"sw", 0x41},
    {"tk", 0x42}, {"uz", 0x43}, {"tt", 0x44}, {"bn", 0x45},  {"pa", 0x46}, {"gu", 0x47}, {"or", 0x48},
    {"ta", 0x49}, {"te", 0x4A}, {"kn", 0x4B}, {"ml", 0x4C},  {"as", 0x4D}, {"mr", 0x4E}, {"mn", 0x50},
    {"bo", 0x51}, {"cy", 0x52}, {"km", 0x53}, {"lo", 0x54},  {"gl", 0x56}, {"si", 0x5B}, {"am", 0x5E},
    {"ne", 0x61}, {"fy", 0x62}, {"ps", 0x63}, {"fil", 0x64}, {"ha", 0x68}, {"yo", 0x6A}, {"lb", 0x6E},
    {"kl", 0x6F}, {"ig", 0x70}, {"ii", 0x78}, {"br", 0x7E},  {"ug", 0x80}, {"mi", 0x81}, {"oc", 0x82},
    {"co", 0x83}, {"rw", 0x87}, {"wo", 0x88}, {"gd", 0x91},
};
}  // namespace

uint32_t PrimaryLanguageIdOf(const std::string& localeName) {
    std::string code;
    for (char c : localeName) {
        // The code ends at the first separator, so "sr@latin" gives "sr", then 0x1A. An empty name
        // gives an empty code, no match and 0.
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Linear scan; the first match wins.
    for (const TXLanguageCode& l : kLanguageCodes)
        if (code == l.code) return l.id;
    return 0;
}

std::vector<uint32_t> PrimaryLanguageIdsOf(const std::vector<std::string>& localeNames) {
    std::vector<uint32_t> ids;
    for (const std::string& name : localeNames) {
        const uint32_t id = PrimaryLanguageIdOf(name);
        // For example, {"en_US", "en_GB", "xx", "fr"} gives {0x09, 0x0C}.
        if (id != 0 && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
}

}  // namespace vx
