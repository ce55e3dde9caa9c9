// The Secret Service through libsecret. No Qt here: glib's headers and Qt's keywords clash.
#include <libsecret/secret.h>

#include "commands/password_store.h"

namespace tolvane {
namespace {

const SecretSchema* Schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "org.example.Tolvane.Sync";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"book", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"user", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

// Why the keyring did not keep a password, in words, and the error freed. The D-Bus and
// I/O errors (no session bus, no Secret Service on it, no answer) all mean that no keyring
// runs; their own texts name D-Bus internals.
std::string WhyNotKept(GError* error) {
  std::string why = kNoKeyring;
  if (!error || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
    why = "the keyring was not unlocked";
  else if (error->domain == SECRET_ERROR)
    why = error->code == SECRET_ERROR_IS_LOCKED ? "the keyring is locked" : "the keyring did not take it";
  if (error) g_error_free(error);
  return why;
}

class SecretServiceStore : public PasswordStore {
 public:
  std::optional<std::string> Find(const std::string& book, const std::string& user) override {
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(Schema(), nullptr, &error, "book", book.c_str(),
                                               "user", user.c_str(), nullptr);
    if (error) g_error_free(error);  // no Secret Service: nothing kept
    if (!found) return std::nullopt;
    std::string password = found;
    secret_password_free(found);
    return password;
  }

  bool Keep(const std::string& book, const std::string& user, const std::string& password,
            std::string& why) override {
    GError* error = nullptr;
    const std::string label = "Tolvane sync: " + user + " at " + book;
    const gboolean kept = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                     password.c_str(), nullptr, &error, "book",
                                                     book.c_str(), "user", user.c_str(), nullptr);
    if (kept && !error) return true;
    why = WhyNotKept(error);
    return false;
  }

  void Forget(const std::string& book, const std::string& user) override {
    GError* error = nullptr;
    secret_password_clear_sync(Schema(), nullptr, &error, "book", book.c_str(), "user", user.c_str(),
                               nullptr);
    if (error) g_error_free(error);
  }
};

}  // namespace

std::unique_ptr<PasswordStore> MakeSecretServiceStore() { return std::make_unique<SecretServiceStore>(); }

}  // namespace tolvane
