// Where the proxy user name and password are kept: the platform's secret store when there is one (the
// desktop keyring through libsecret on Linux), else nowhere outside the settings.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace vx {

class IXSecretStore {
public:
    virtual ~IXSecretStore() = default;
    // Keeps the secret under the key, replacing an older one; false when the store refused.
    virtual bool Store(const std::string& key, const std::string& secret) = 0;
    // False when there is no secret under the key or the store cannot be reached.
    virtual bool Lookup(const std::string& key, std::string& secret) = 0;
    virtual void Clear(const std::string& key) = 0;
};

// A store that lives as long as the process (tests, and a session without a keyring).
class TXMemorySecretStore final : public IXSecretStore {
public:
    bool Store(const std::string& key, const std::string& secret) override;
    bool Lookup(const std::string& key, std::string& secret) override;
    void Clear(const std::string& key) override;

private:
    std::mutex m_lock;
    std::map<std::string, std::string> m_secrets;
};

// The system's secret store, or null when this build has none.
std::unique_ptr<IXSecretStore> CreateSystemSecretStore();

// The store the proxy settings use: the one set, else the system's (created on first use), else none.
IXSecretStore* ProxySecretStore();
// Sets the store (the caller keeps it alive); null goes back to the system's store.
void SetProxySecretStore(IXSecretStore* store);
// No store at all: the credentials stay in the scrambled settings field.
void DisableProxySecretStore();

}  // namespace vx
