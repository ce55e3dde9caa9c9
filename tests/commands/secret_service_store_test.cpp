// The desktop's Secret Service store on a desktop without a keyring: the session bus named
// is not there, and the reason is said in words, not in D-Bus's.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <optional>
#include <string>

#include "commands/password_store.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

// The session bus address for the test's span, put back afterwards.
class BusAddress {
 public:
  explicit BusAddress(const std::string& address) {
    if (const char* old = getenv("DBUS_SESSION_BUS_ADDRESS")) old_ = old;
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  }
  ~BusAddress() {
    if (old_) setenv("DBUS_SESSION_BUS_ADDRESS", old_->c_str(), 1);
    else unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

 private:
  std::optional<std::string> old_;
};

TEST(SecretServiceStore, WithoutAKeyringSaysSoInWords) {
  testing::TempDir dir;
  const BusAddress none("unix:path=" + (dir / "no-bus"));
  const auto store = MakeSecretServiceStore();
  std::string why;
  EXPECT_FALSE(store->Keep("https://dav.example.org/book/", "ann", "pw", why));
  EXPECT_EQ(why, kNoKeyring);
  EXPECT_EQ(store->Find("https://dav.example.org/book/", "ann"), std::nullopt);
}

}  // namespace
}  // namespace tolvane
