// The text form of a registry as Wine keeps it for each user ("user.reg" of a Wine installation): key lines
// "[Software\\Vendor\\Product] 1700000000" (backslashes doubled, relative to the user's root), then value
// lines
// "\"Name\"=\"text\"", "\"Name\"=str(2):\"text\"", "@=\"text\"" (the key's default value), dword: and hex:
// values, comment lines starting with ';' or '#'. Strings escape '\\' and '"' with a backslash, control
// characters as \n, \r, \t and the like, other characters as \x followed by up to four hexadecimal digits
// of their UTF-16 code unit. Only text is parsed here: the file is read by the caller.
#pragma once

#include <string>

namespace vx {

// The string value Name (empty for the default value) of Key (single backslashes, "Software\Vendor\Product";
// compared without regard to ASCII case, as are the names) in the text, decoded to UTF-8. False when the
// key or the value is missing or the value is not a string (REG_SZ or REG_EXPAND_SZ, the latter
// unexpanded). The first such value in the text counts.
bool FindRegistryString(const std::string& text, const std::string& key, const std::string& name,
                        std::string& value);

}  // namespace vx
