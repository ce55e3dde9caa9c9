#include "contacts/folder.h"

#include <fcntl.h>

#include <cerrno>
#include <random>

#include "contacts/file_system.h"

namespace tolvane {
namespace {

constexpr std::string_view kTempInfix = ".tmp-";
constexpr std::string_view kAsideInfix = ".aside-";
constexpr std::size_t kTempDigits = 16;

std::string RandomDigits() {
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  std::uint64_t bits = engine();
  std::string digits(kTempDigits, '0');
  for (char& d : digits) {
    d = kHex[bits & 15];
    bits >>= 4;
  }
  return digits;
}

// Makes something under a new name `path` + `infix` + random digits, trying other names while
// the one drawn is taken.
template <typename Make>
int UnderNewName(const std::string& path, std::string_view infix, std::string* temp, Make make) {
  for (int attempt = 0;; ++attempt) {
    *temp = path + std::string(infix) + RandomDigits();
    const int r = make(*temp);
    if (r != -EEXIST || attempt == 8) {
      if (r < 0) temp->clear();
      return r;
    }
  }
}

}  // namespace

int CreateTempBeside(const std::string& path, unsigned perm, std::string* temp) {
  return UnderNewName(path, kTempInfix, temp, [&](const std::string& name) {
    return Fs().Open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK, perm);
  });
}

int LinkTempBeside(const std::string& path, const std::string& source, std::string* temp) {
  return UnderNewName(path, kTempInfix, temp,
                      [&](const std::string& name) { return Fs().Link(source, name); });
}

int RenameAside(const std::string& path, std::string* aside) {
  return UnderNewName(path, kAsideInfix, aside, [&](const std::string& name) {
    // A rename replaces an empty directory of the new name: a name that is taken is skipped.
    FileInfo taken;
    const int r = Fs().StatLink(name, &taken);
    if (r != -ENOENT) return r == 0 ? -EEXIST : r;
    return Fs().Rename(path, name);
  });
}

bool IsTempNameFor(std::string_view name, std::string_view base) {
  if (name.size() != base.size() + kTempInfix.size() + kTempDigits) return false;
  if (!name.starts_with(base) || name.substr(base.size(), kTempInfix.size()) != kTempInfix)
    return false;
  for (const char c : name.substr(base.size() + kTempInfix.size()))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

void RemoveLeftoverTemps(const std::string& dir) {
  std::vector<std::string> names;
  if (Fs().ListDirectory(dir, &names) < 0) return;
  bool removed = false;
  for (const std::string& name : names) {
    if (!IsTempNameFor(name, kContactFileName) && !IsTempNameFor(name, kBackupFileName) &&
        !IsTempNameFor(name, JournalPathOf(kContactFileName)) &&
        !IsTempNameFor(name, kSyncStateFileName))
      continue;
    const std::string path = dir == "." ? name : dir + "/" + name;
    FileInfo info;
    if (Fs().StatLink(path, &info) < 0 || !info.regular) continue;
    removed |= Fs().Unlink(path) == 0;
  }
  if (removed) SyncDirectory(dir);
}

std::string OwnFileAt(const std::string& dir, const std::string& path) {
  const std::string folder = dir.empty() ? "." : dir;
  const std::string notes[] = {JournalPathOf(kContactFileName), StaleJournalPathOf(kContactFileName)};
  const std::string_view names[] = {kContactFileName, kBackupFileName, kLockFileName,
                                    kSyncStateFileName, notes[0], notes[1]};
  // By its name in this folder, whether the file exists yet or not.
  const auto slash = path.rfind('/');
  const std::string_view base = slash == std::string::npos ? std::string_view(path)
                                                           : std::string_view(path).substr(slash + 1);
  std::string realFolder, realDir;
  if (Fs().Resolve(folder, &realFolder) == 0 && Fs().Resolve(DirectoryOf(path), &realDir) == 0 &&
      realFolder == realDir) {
    for (const std::string_view name : names)
      if (base == name) return std::string(name);
  }
  // As the very file, reached through links or under a second name.
  FileInfo target;
  if (Fs().StatPath(path, &target) < 0) return {};
  for (const std::string_view name : names) {
    FileInfo own;
    if (Fs().StatPath(folder + "/" + std::string(name), &own) == 0 && own.device == target.device &&
        own.inode == target.inode)
      return std::string(name);
  }
  return {};
}

OwnFileRefused::OwnFileRefused(std::string path, std::string own)
    : FileError(ErrorKind::OwnFile, -EEXIST, std::move(path)), own_(std::move(own)) {}

void RequireNotOwnFile(const std::string& dir, const std::string& path) {
  if (std::string own = OwnFileAt(dir, path); !own.empty()) throw OwnFileRefused(path, std::move(own));
}

}  // namespace tolvane
