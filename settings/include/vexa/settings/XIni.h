// Settings components: a tree of stored properties written as a whole to one file (zlib-compressed XML of
// the component) whenever an update ends, and read back at start-up; older plain forms are still read.
#pragma once

#include "vexa/core/XAppWizard.h"
#include "vexa/core/XObservableComponent.h"
#include "vexa/storage/XStreams.h"

namespace vx {

// A settings file is some kilobytes: anything beyond this is damage, never settings.
inline constexpr int64_t kMaxSettingsSize = int64_t{16} << 20;

class TXCustomIni : public TXObservableComponent, public IXSettingsFile {
    VX_CLASS(TXCustomIni, TXObservableComponent)
public:
    using TXObservableComponent::TXObservableComponent;
    // Validation after reading and before writing; nothing here.
    virtual void AfterLoad() {}
    virtual void BeforeSave() {}
    // zlib XML, plain XML, XML after a byte order mark, or the plain-text object form, of at most
    // kMaxSettingsSize bytes stored or inflated. Properties the text does not hold keep their values; false
    // when reading failed.
    virtual bool LoadFromStream(TXStream& stream);
    // The component as indented XML, zlib-compressed when Mode is 1.
    virtual bool SaveToStream(TXStream& stream, int mode);

    // The EndUpdate that closes the outermost bracket raises TXChangedAspect on the observable.
    void BeginUpdate() { ++m_updates; }
    void EndUpdate();
    int UpdateLevel() const { return m_updates; }
    // A missing file only runs AfterLoad and returns false.
    bool LoadFromFile(const std::string& fileName);
    // Through a free ".tmp" name; the previous file is replaced only by a complete new one.
    bool SaveToFile(const std::string& fileName, int mode);

    // IXSettingsFile
    void ResetSettings() override { Reset(); }
    bool LoadSettingsFile(const std::string& fileName) override { return LoadFromFile(fileName); }
    bool SaveSettingsFile(const std::string& fileName, int mode) override {
        return SaveToFile(fileName, mode);
    }
    uint32_t SettingsLgID() const override { return 0; }
    void SetSettingsLgID(uint32_t) override {}
    IXObservable& SettingsObservable() override { return Observable(); }

private:
    int m_updates = 0;
};

class TXIni : public TXCustomIni {
    VX_CLASS(TXIni, TXCustomIni)
public:
    using TXCustomIni::TXCustomIni;
    static void DescribeProperties(TXPropertyList& p);
    std::string DocType;
    int32_t DocVer = 0;
    uint32_t lgID = 9;
    uint32_t SettingsLgID() const override { return lgID; }
    void SetSettingsLgID(uint32_t id) override { lgID = id; }
};

}  // namespace vx
