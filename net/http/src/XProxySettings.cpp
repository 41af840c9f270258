/*
 * Keeps the proxy settings and scrambles the credentials into ProxyData. SetCredentials packs user
 * and password as fields with a length in front. With a working secret store, they go into the
 * store, and ProxyData holds only "S" plus the store key; otherwise ProxyData holds "P" plus the
 * fields. GetCredentials, CredentialsInStore and ClearCredentials unscramble the text and branch
 * on that first letter. ProxySecretStore picks the store under a lock: the one set by
 * SetProxySecretStore, none after DisableProxySecretStore, or else the system store.
 */
#include "vexa/net/XProxySettings.h"

#include <algorithm>

#include "vexa/net/XSecretStore.h"

namespace vx {

namespace {

// Seven digits, three per byte (7^3 = 343 values cover a byte).
constexpr char kDigits[] = "QK7mTzR";
constexpr int kBase = 7;
constexpr int kWidth = 3;
// The one key the settings use in the secret store.
constexpr char kStoreKey[] = "Vexa proxy";

// Gives -1 for a character outside the digit table.
int DigitValue(char c) {
    for (int i = 0; i < kBase; ++i)
        if (kDigits[i] == c) return i;
    return -1;
}

// The fixed permutation: the text reversed, then neighbours swapped (its own inverse).
std::string Permute(std::string s) {
    std::reverse(s.begin(), s.end());
    for (size_t i = 0; i + 1 < s.size(); i += 2) std::swap(s[i], s[i + 1]);
    return s;
}
std::string Unpermute(std::string s) {
    for (size_t i = 0; i + 1 < s.size(); i += 2) std::swap(s[i], s[i + 1]);
    std::reverse(s.begin(), s.end());
    return s;
}

// Reads one "length:text" field at pos and moves pos past it. It fails when there is no colon, the
// count is empty, longer than nine digits or not all digits, or the length runs past the text. For
// "3:ann4:abcd" at pos 0, it gives "ann" and sets pos to 5.
bool ReadField(const std::string& text, size_t& pos, std::string& out) {
    const size_t colon = text.find(':', pos);
    if (colon == std::string::npos || colon == pos || colon - pos > 9) return false;
    size_t length = 0;
    for (size_t i = pos; i < colon; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        length = length * 10 + static_cast<size_t>(text[i] - '0');
    }
    // Written as a subtraction so that a very large length cannot overflow; colon is always inside
    // the text.
    if (length > text.size() - colon - 1) return false;
    out = text.substr(colon + 1, length);
    pos = colon + 1 + length;
    return true;
}

}  // namespace

namespace proxy {

// Turns each byte into three base-7 digits, most significant first, and then permutes the whole
// text, so the output is three times as long. Byte 65 = 1·49 + 2·7 + 2 uses the digits at table
// indices 1, 2 and 2.
std::string Scramble(const std::string& text) {
    std::string digits;
    digits.reserve(text.size() * kWidth);
    for (unsigned char c : text) {
        int v = c;
        char group[kWidth];
        for (int i = kWidth - 1; i >= 0; --i) {
            group[i] = kDigits[v % kBase];
            v /= kBase;
        }
        digits.append(group, kWidth);
    }
    return Permute(digits);
}

bool Unscramble(const std::string& text, std::string& plain) {
    plain.clear();
    // Fails on a length that is not a multiple of three, on a character outside the table, or on a
    // group above 255 (three digits reach up to 342).
    if (text.size() % kWidth != 0) return false;
    const std::string digits = Unpermute(text);
    for (size_t i = 0; i < digits.size(); i += kWidth) {
        int v = 0;
        for (int k = 0; k < kWidth; ++k) {
            const int d = DigitValue(digits[i + static_cast<size_t>(k)]);
            if (d < 0) return false;
            v = v * kBase + d;
        }
        if (v > 255) return false;
        plain.push_back(static_cast<char>(v));
    }
    return true;
}

std::string PackFields(const std::string& a, const std::string& b) {
    // "ann" and "x" give "3:ann1:x"; the length in front keeps colons inside the values harmless.
    return std::to_string(a.size()) + ":" + a + std::to_string(b.size()) + ":" + b;
}

bool UnpackFields(const std::string& text, std::string& a, std::string& b) {
    size_t pos = 0;
    // Needs exactly two fields and nothing after them.
    return ReadField(text, pos, a) && ReadField(text, pos, b) && pos == text.size();
}

}  // namespace proxy

void TXProxySettings::DescribeProperties(TXPropertyList& p) {
    TXPropertyBuilder<TXProxySettings> b(p);
    b.Boolean("ProxyEnabled", &TXProxySettings::ProxyEnabled);
    b.Integer("ProxyPort", &TXProxySettings::ProxyPort);
    b.String("ProxyServer", &TXProxySettings::ProxyServer);
    b.String("ProxyData", &TXProxySettings::ProxyData);
}

void TXProxySettings::SetCredentials(const std::string& user, const std::string& password) {
    const std::string fields = proxy::PackFields(user, password);
    IXSecretStore* store = ProxySecretStore();
    // Falls back to keeping the fields in ProxyData when there is no store or Store fails.
    if (store && store->Store(kStoreKey, fields)) {
        ProxyData = proxy::Scramble(std::string("S") + kStoreKey);
        return;
    }
    ProxyData = proxy::Scramble("P" + fields);
}

bool TXProxySettings::GetCredentials(std::string& user, std::string& password) const {
    // The outputs are cleared first, so every false result leaves them empty.
    user.clear();
    password.clear();
    std::string plain;
    if (ProxyData.empty() || !proxy::Unscramble(ProxyData, plain) || plain.empty()) return false;
    if (plain[0] == 'P') return proxy::UnpackFields(plain.substr(1), user, password);
    if (plain[0] != 'S') return false;
    IXSecretStore* store = ProxySecretStore();
    std::string fields;
    // Fails when the store is missing or the key is not found.
    if (!store || !store->Lookup(plain.substr(1), fields)) return false;
    return proxy::UnpackFields(fields, user, password);
}

bool TXProxySettings::CredentialsInStore() const {
    std::string plain;
    return proxy::Unscramble(ProxyData, plain) && !plain.empty() && plain[0] == 'S';
}

void TXProxySettings::ClearCredentials() {
    std::string plain;
    // The store entry is removed only for the "S" form; ProxyData is emptied in every case.
    if (proxy::Unscramble(ProxyData, plain) && !plain.empty() && plain[0] == 'S')
        if (IXSecretStore* store = ProxySecretStore()) store->Clear(plain.substr(1));
    ProxyData.clear();
}

TXProxySettings& TXProxySettings::Instance() {
    // Created on first use and shared by every caller.
    static const std::unique_ptr<TXProxySettings> s_settings = MakeOwned<TXProxySettings>();
    return *s_settings;
}

// The memory store and the choice of the store.

bool TXMemorySecretStore::Store(const std::string& key, const std::string& secret) {
    std::lock_guard lock(m_lock);
    // Storing a key again replaces its earlier secret.
    m_secrets[key] = secret;
    return true;
}

bool TXMemorySecretStore::Lookup(const std::string& key, std::string& secret) {
    std::lock_guard lock(m_lock);
    const auto it = m_secrets.find(key);
    if (it == m_secrets.end()) return false;
    secret = it->second;
    return true;
}

void TXMemorySecretStore::Clear(const std::string& key) {
    std::lock_guard lock(m_lock);
    m_secrets.erase(key);
}

namespace {
std::mutex g_storeLock;
IXSecretStore* g_store = nullptr;
bool g_disabled = false;
}  // namespace

IXSecretStore* ProxySecretStore() {
    std::lock_guard lock(g_storeLock);
    // The store that was set takes precedence over the disable flag and the system store.
    if (g_store) return g_store;
    if (g_disabled) return nullptr;
    // Created once, on the first call that gets this far; a build without a system store gives
    // nullptr here.
    static const std::unique_ptr<IXSecretStore> s_system = CreateSystemSecretStore();
    return s_system.get();
}

void SetProxySecretStore(IXSecretStore* store) {
    std::lock_guard lock(g_storeLock);
    g_store = store;
    // Setting a store also ends an earlier DisableProxySecretStore.
    g_disabled = false;
}

void DisableProxySecretStore() {
    std::lock_guard lock(g_storeLock);
    g_store = nullptr;
    g_disabled = true;
}

}  // namespace vx
