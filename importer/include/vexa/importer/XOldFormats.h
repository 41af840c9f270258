// The previous generation's three data files ("wdiary.dat", "wholiday.dat", "wnotes.dat"): reader components
// whose stored properties mirror the files, loaded from the textual component form (text starting with "o")
// or from the XML object form. Texts in the files are Windows-1252; the readers hold them as UTF-8.
#pragma once

#include <string>

#include "vexa/core/XCollections.h"
#include "vexa/core/XComponent.h"

namespace vx {

enum TAPXSchType : uint8_t {
    schOnce,
    schHourly,
    schDaily,
    schWeekly,
    schMonthly,
    schYearly,
    schBiWeekly,
    schBiMonthly
};
const TXEnumInfo& SchTypeInfo();

// One dated record: idx "yyyy/mm/dd", the text, the title and the text colour.
class TAPXBItem : public TXPlatformCollectionItem {
    VX_CLASS(TAPXBItem, TXPlatformCollectionItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    std::string idx, Lines, Title;
    TXColor Color = clNone;
};

class TAPXBDiaryItem : public TAPXBItem {
    VX_CLASS(TAPXBDiaryItem, TAPXBItem)
};

class TAPXBHolidayItem : public TAPXBItem {
    VX_CLASS(TAPXBHolidayItem, TAPXBItem)
public:
    static void DescribeProperties(TXPropertyList& p);
    TXColor BgColor = clNone;
    TAPXSchType Schedule = schOnce;
};

// The largest old file the readers take; anything bigger is refused as damaged.
inline constexpr size_t kMaxOldFileSize = size_t{8} << 20;
// The deepest nesting of objects, collections and items the readers take.
inline constexpr int kMaxOldNesting = 16;

// What the three readers share: Name, Tag, DocType, DocVer and lgID, and the loading.
class TAPXSkinBase : public TXComponent {
    VX_CLASS(TAPXSkinBase, TXComponent)
public:
    static void DescribeProperties(TXPropertyList& p);
    int32_t Tag = 0;
    std::string DocType;
    int32_t DocVer = 0;
    int32_t lgID = 0;

    // Clears the reader and loads the file; a missing file, or one of nothing but white space, leaves it
    // empty and succeeds. A file that is too big, has a character code above 255, an unterminated string,
    // too deep a nesting or cannot be read in either form fails with code 44 and Problem says why. Only a
    // plain file (or a link to one) is opened: a folder, a pipe or a device in its place fails with
    // Unreadable set and Problem saying what it is.
    bool Load(const std::string& path);
    // The same for the file's bytes.
    bool LoadBytes(const std::string& bytes);
    const std::string& Problem() const { return m_problem; }
    // Whether the last Load failed because the file could not be read at all (rather than being damaged).
    bool Unreadable() const { return m_unreadable; }
    // Whether the last file or bytes loaded held anything but white space.
    bool HasContent() const { return m_hasContent; }
    virtual void Clear();

private:
    bool Refuse(const std::string& why);
    std::string m_problem;
    bool m_unreadable = false, m_hasContent = false;
};

class TAPXSkinDiaryBase : public TAPXSkinBase {
    VX_CLASS(TAPXSkinDiaryBase, TAPXSkinBase)
public:
    static void DescribeProperties(TXPropertyList& p);
    void Clear() override;
    typed::TXCollection<TAPXBDiaryItem> Data;
};

class TAPXSkinHolidayBase : public TAPXSkinBase {
    VX_CLASS(TAPXSkinHolidayBase, TAPXSkinBase)
public:
    static void DescribeProperties(TXPropertyList& p);
    void Clear() override;
    typed::TXCollection<TAPXBHolidayItem> Data;
};

class TWNotesBase : public TAPXSkinBase {
    VX_CLASS(TWNotesBase, TAPXSkinBase)
public:
    static void DescribeProperties(TXPropertyList& p);
    void Clear() override;
    TXStrings QuickNote;
};

// The textual form made ready for the component reader: the root line replaced by "object " + the class name,
// the text converted from Windows-1252 and "#nn" codes turned into their characters' code points. Empty with
// Problem set when the text is damaged.
std::string PrepareOldText(const std::string& bytes, const std::string& rootLine, std::string& problem);

void RegisterImporterClasses();

}  // namespace vx
