// Starting the program at login: one entry of the program's own in the place the desktop reads at login (an
// XDG autostart file on Linux). Only that entry is ever written or removed; other programs' entries, and
// entries of ours that start another copy of the program, are left alone.
#pragma once

#include <memory>
#include <string>

namespace vx {

class IXAutostart {
public:
    virtual ~IXAutostart() = default;
    // True when the entry exists, starts this executable and is not switched off.
    virtual bool Enabled() const = 0;
    // Writes the entry (replacing an entry of ours that is switched off or points elsewhere); false with the
    // reason in words.
    virtual bool Enable(std::string& error) = 0;
    // Removes the entry when it starts this executable; nothing else.
    virtual bool Disable(std::string& error) = 0;
    // Brings the entry in line with the setting: writes it when wanted and missing, removes it when not.
    bool Reconcile(bool wanted, std::string& error) {
        if (wanted == Enabled()) return true;
        return wanted ? Enable(error) : Disable(error);
    }
};

// The XDG autostart entry "<ConfigHome>/autostart/vexa.desktop" for Executable (a full path), started with
// "/a".
std::unique_ptr<IXAutostart> CreateXdgAutostart(const std::string& configHome, const std::string& executable);
// The same in the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config).
std::unique_ptr<IXAutostart> CreateXdgAutostart(const std::string& executable);

// The value ValueName of the current user's key KeyPath (below HKEY_CURRENT_USER) with the data
// "\"Executable\" /a " (Windows).
std::unique_ptr<IXAutostart> CreateRunKeyAutostart(const std::string& keyPath, const std::string& valueName,
                                                   const std::string& executable);

// The entry of this platform: the XDG entry on Linux; on Windows the value "Vexa Wallpaper" of
// "Software\Microsoft\Windows\CurrentVersion\Run".
std::unique_ptr<IXAutostart> CreateAutostart(const std::string& executable);

}  // namespace vx
