// A small writer of the previous generation's files for the tests: the textual component form (quoted
// pieces, "#nn" codes, "+" continuations, ".Strings") and the XML object form, bare or in the wrapper of
// the framework's XML filer, texts in Windows-1252 bytes.
#pragma once

#include <string>
#include <vector>

namespace vx::test {

struct OldItem {
    std::string idx, lines, title;
    int schedule = -1;  // holidays only: 0 … 7
};

inline const char* const kSchedules[] = {"schOnce",    "schHourly", "schDaily",    "schWeekly",
                                         "schMonthly", "schYearly", "schBiWeekly", "schBiMonthly"};

// Printable ASCII in quotes (a quote doubled), every other byte as "#nn"; long texts go on over lines with
// "+".
inline std::string Quote(const std::string& ansi) {
    if (ansi.empty()) return "''";
    std::string out;
    bool open = false;
    size_t piece = 0;
    for (unsigned char c : ansi) {
        if (piece >= 24) {
            if (open) out += '\'';
            open = false;
            out += " +\r\n        ";
            piece = 0;
        }
        if (c >= 32 && c < 127) {
            if (!open) out += '\'';
            open = true;
            out += static_cast<char>(c);
            if (c == '\'') out += '\'';
        } else {
            if (open) out += '\'';
            open = false;
            out += '#' + std::to_string(c);
        }
        ++piece;
    }
    if (open) out += '\'';
    return out;
}

inline std::string ItemsText(const std::vector<OldItem>& items) {
    std::string out = "  Data = <";
    for (const OldItem& i : items) {
        out += "\r\n    item\r\n      idx = " + Quote(i.idx) + "\r\n      Lines = " + Quote(i.lines) +
               "\r\n      Title = " + Quote(i.title) + "\r\n      Color = clBlack\r\n";
        if (i.schedule >= 0)
            out += "      BgColor = 16777215\r\n      Schedule = " + std::string(kSchedules[i.schedule]) +
                   "\r\n";
        out += "    end";
    }
    return out + ">\r\n";
}

// The root names the old program's own classes: the readers take any.
inline std::string DiaryText(const std::vector<OldItem>& items) {
    return "object APXSkinDiary1: TAPXSkinDiary\r\n  DocType = 'APXDiary'\r\n  DocVer = 1\r\n  lgID = 9\r\n" +
           ItemsText(items) + "end\r\n";
}
inline std::string HolidayText(const std::vector<OldItem>& items) {
    return "object TAPXSkinHoliday\r\n  DocType = 'APXHoliday'\r\n  DocVer = 1\r\n" + ItemsText(items) +
           "end\r\n";
}
inline std::string NotesText(const std::vector<std::string>& lines) {
    std::string out = "object WNotes1: TWNotes\r\n  Tag = 7\r\n  QuickNote.Strings = (";
    for (const std::string& l : lines) out += "\r\n    " + Quote(l);
    return out + ")\r\nend\r\n";
}

inline std::string XmlEscape(const std::string& ansi) {
    std::string out;
    for (char c : ansi) {
        if (c == '<')
            out += "&lt;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// The XML object form, without an encoding declaration: the bytes are Windows-1252.
inline std::string ItemsXml(const std::vector<OldItem>& items) {
    std::string out = "<o name=\"Data\">";
    for (const OldItem& i : items) {
        out += "<i name=\"\"><p name=\"idx\">" + XmlEscape(i.idx) + "</p><p name=\"Lines\">" +
               XmlEscape(i.lines) + "</p><p name=\"Title\">" + XmlEscape(i.title) +
               "</p><p name=\"Color\">clBlack</p>";
        if (i.schedule >= 0) out += "<p name=\"Schedule\">" + std::string(kSchedules[i.schedule]) + "</p>";
        out += "</i>";
    }
    return out + "</o>";
}
// The form the framework's XML filer writes: the wrapper's object holds the class name ("ObjClassName",
// here the old program's own class) and the object's properties inside "Obj".
inline std::string Wrapped(const std::string& bareXml, const std::string& className) {
    const std::string open = "<objects><o name=\"";
    const size_t root = bareXml.find(open);
    const size_t body = bareXml.find('>', root + open.size()) + 1;
    const size_t end = bareXml.rfind("</o></objects>");
    return bareXml.substr(0, root) + "<objects><o name=\"\"><p name=\"ObjClassName\">" + className +
           "</p><o name=\"Obj\">" + bareXml.substr(body, end - body) + "</o></o></objects>" +
           bareXml.substr(end + 14);
}

inline std::string DiaryXml(const std::vector<OldItem>& items) {
    return "<?xml version=\"1.0\"?>\r\n<objects><o name=\"APXSkinDiary1\"><p name=\"DocVer\">1</p>" +
           ItemsXml(items) + "</o></objects>\r\n";
}
inline std::string HolidayXml(const std::vector<OldItem>& items) {
    return "<?xml version=\"1.0\"?>\r\n<objects><o name=\"\">" + ItemsXml(items) + "</o></objects>\r\n";
}
inline std::string NotesXml(const std::vector<std::string>& lines) {
    std::string out = "<?xml version=\"1.0\"?>\r\n<objects><o name=\"WNotes1\"><p name=\"QuickNote\">";
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n" : "") + XmlEscape(lines[i]);
    return out + "</p></o></objects>\r\n";
}

}  // namespace vx::test
