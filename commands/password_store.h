#pragma once
// Where the desktop keeps a sync password that the user asked it to remember: the desktop's
// Secret Service in the program, a recording fake in the tests. Plain C++, so that libsecret's
// headers never meet Qt's.

#include <memory>
#include <optional>
#include <string>

namespace tolvane {

// The reason Keep gives when no keyring answers on the desktop's bus.
inline constexpr char kNoKeyring[] = "no keyring is running";

class PasswordStore {
 public:
  virtual ~PasswordStore() = default;
  // The password kept for `user` at the address book `book`, or nothing.
  virtual std::optional<std::string> Find(const std::string& book, const std::string& user) = 0;
  // Keeps it; false, with the reason in words in `why` (kNoKeyring, or what the keyring
  // said no to), when there is nowhere to keep it.
  virtual bool Keep(const std::string& book, const std::string& user, const std::string& password,
                    std::string& why) = 0;
  // Forgets it, once the server has refused it.
  virtual void Forget(const std::string& book, const std::string& user) = 0;
};

// The desktop's Secret Service, through libsecret.
std::unique_ptr<PasswordStore> MakeSecretServiceStore();

}  // namespace tolvane
