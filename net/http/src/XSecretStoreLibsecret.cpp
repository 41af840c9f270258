// The desktop keyring through libsecret (the Secret Service of GNOME Keyring, KWallet and others).
#include <libsecret/secret.h>

#include "vexa/net/XSecretStore.h"

namespace vx {

namespace {

// Entries are told apart by one string attribute, "key". The static schema keeps its pointer valid
// for every call.
const SecretSchema* Schema() {
    static const SecretSchema s_schema = {"org.vexa.Proxy",
                                          SECRET_SCHEMA_NONE,
                                          {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
                                          0,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr};
    return &s_schema;
}

class TXLibsecretStore final : public IXSecretStore {
public:
    bool Store(const std::string& key, const std::string& secret) override {
        GError* error = nullptr;
        // Stores into the default collection under a fixed label, with the key as the attribute.
        // The result comes from the returned flag, and the error is only freed.
        const gboolean ok =
            secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, "Vexa proxy", secret.c_str(),
                                       nullptr, &error, "key", key.c_str(), nullptr);
        if (error) g_error_free(error);
        return ok != FALSE;
    }
    bool Lookup(const std::string& key, std::string& secret) override {
        GError* error = nullptr;
        // A missing entry and an error both give false.
        gchar* value = secret_password_lookup_sync(Schema(), nullptr, &error, "key", key.c_str(), nullptr);
        if (error) g_error_free(error);
        if (!value) return false;
        secret = value;
        // The value is freed with secret_password_free after being copied into secret.
        secret_password_free(value);
        return true;
    }
    void Clear(const std::string& key) override {
        GError* error = nullptr;
        // Errors from clearing are freed and otherwise ignored.
        secret_password_clear_sync(Schema(), nullptr, &error, "key", key.c_str(), nullptr);
        if (error) g_error_free(error);
    }
};

}  // namespace

std::unique_ptr<IXSecretStore> CreateSystemSecretStore() {
    // This build's system store is the desktop keyring.
    return std::make_unique<TXLibsecretStore>();
}

}  // namespace vx
