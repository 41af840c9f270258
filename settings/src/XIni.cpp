/*
 * Loads and saves the settings component. Loading accepts component text starting with "object"
 * (an optional UTF-8 byte-order mark is dropped first) or otherwise XML, and always runs
 * AfterLoad, even on failure. Saving runs BeforeSave, writes XML (compressed in mode 1) to memory,
 * and replaces the file only when its bytes differ.
 */
#include "vexa/settings/XIni.h"

#include "vexa/core/XErrors.h"
#include "vexa/storage/XFiler.h"
#include "vexa/storage/XObjectForm.h"

namespace vx {

void TXCustomIni::EndUpdate() {
    // Only the call that brings the count from 1 to 0 notifies; a call while the count is already
    // 0 does nothing.
    if (m_updates > 0 && --m_updates == 0) Observable().NotifyAspect<TXChangedAspect>(this);
}

bool TXCustomIni::LoadFromStream(TXStream& stream) {
    bool ok = false;
    try {
        std::string bytes;
        // Refuses, unread, a stream with more than kMaxSettingsSize bytes left after the current
        // position.
        if (stream.GetSize() - stream.Position() <= kMaxSettingsSize && stream.ReadAll(bytes)) {
            std::string text = PlainSerialisedText(bytes, kMaxSettingsSize);
            if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
            if (text.compare(0, 6, "object") == 0) {
                // The stored name and class always fit the component that reads them.
                size_t eol = text.find_first_of("\r\n");
                // Rewrites the first line. A component named "Opts" of class TXIni gets "object
                // Opts: TXIni", and an unnamed one gets "object TXIni".
                std::string head = "object " + (Name().empty() ? ClassName() : Name() + ": " + ClassName());
                text = head + (eol == std::string::npos ? std::string() : text.substr(eol));
                ok = ReadComponentText(text, *this);
            } else {
                ok = !text.empty() && ReadComponentXml(text, *this);
            }
        }
    } catch (...) {
        ok = false;
    }
    // AfterLoad also runs after a failed or thrown load. Its own exceptions are swallowed, so the
    // load result stands.
    try {
        AfterLoad();
    } catch (...) {
    }
    return ok;
}

bool TXCustomIni::SaveToStream(TXStream& stream, int mode) {
    try {
        BeforeSave();
        std::string xml = WriteComponentXml(*this, Name(), true);
        return stream.WriteString(mode == 1 ? ZCompress(xml, clDefaultLevel) : xml);
    } catch (...) {
        return false;
    }
}

bool TXCustomIni::LoadFromFile(const std::string& fileName) {
    std::string bytes;
    TXFileStream f;
    // A file that cannot be opened still runs AfterLoad, as a failed parse would.
    if (!f.Open(fileName, fmOpenRead)) {
        AfterLoad();
        return false;
    }
    return LoadFromStream(f);
}

bool TXCustomIni::SaveToFile(const std::string& fileName, int mode) {
    TXMemoryStream m;
    if (!SaveToStream(m, mode)) return false;
    // A file that already holds these settings is left alone: another program watching it (a second session
    // of the same user) is not told of a change that is none.
    std::string old;
    TXFileStream f;
    if (f.Open(fileName, fmOpenRead) && f.GetSize() == static_cast<int64_t>(m.Bytes().size())) {
        old.resize(m.Bytes().size());
        if (f.Read(old.data(), static_cast<int64_t>(old.size())) == static_cast<int64_t>(old.size()) &&
            old == m.Bytes())
            return true;
    }
    // Releases the read handle before the file is replaced.
    f.Close();
    return SafeWriteFile(fileName, m.Bytes());
}

void TXIni::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXIni> b(p);
    b.String("DocType", &TXIni::DocType);
    b.Integer("DocVer", &TXIni::DocVer);
    b.Integer("lgID", &TXIni::lgID, 9);
}

}  // namespace vx
