// The proxy settings of the network requests. The user name and password are not stored as they are:
// "ProxyData" holds either a reference to the secret store that keeps them, or (without a store) the two
// texts length-prefixed and scrambled, so that a "|" in a user name cannot split them wrongly.
#pragma once

#include <string>

#include "vexa/core/XPersistent.h"

namespace vx {

class TXProxySettings : public TXPersistent {
    VX_CLASS(TXProxySettings, TXPersistent)
public:
    static void DescribeProperties(TXPropertyList& p);

    bool ProxyEnabled = false;
    int32_t ProxyPort = 0;
    std::string ProxyServer;
    std::string ProxyData;

    // Keeps the user name and password (in the secret store when one takes them).
    void SetCredentials(const std::string& user, const std::string& password);
    // False when none are kept or the store that keeps them cannot be reached.
    bool GetCredentials(std::string& user, std::string& password) const;
    // Forgets the credentials (and removes them from the store).
    void ClearCredentials();
    // True when the secret store keeps the credentials.
    bool CredentialsInStore() const;

    // The program-wide settings, created on first use.
    static TXProxySettings& Instance();
};

namespace proxy {
// The reversible scrambling of "ProxyData" (used nowhere else).
std::string Scramble(const std::string& text);
// False when the text is not a scrambled text.
bool Unscramble(const std::string& text, std::string& plain);
// "5:alice" style fields: the length in decimal, ":", the bytes.
std::string PackFields(const std::string& a, const std::string& b);
bool UnpackFields(const std::string& text, std::string& a, std::string& b);
}  // namespace proxy

}  // namespace vx
