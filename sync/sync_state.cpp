#include "sync/sync_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>

#include "contacts/atomic_replace.h"
#include "contacts/file_error.h"
#include "contacts/file_system.h"
#include "contacts/hash.h"
#include "sync/sync_error.h"

namespace tolvane {
namespace {

constexpr std::string_view kFirstLine = "tolvane sync state 1";
// A line of some 250 bytes a card: room for a book of a quarter of a million cards, and a
// bound on what a file planted in the folder can make a sync read.
constexpr std::int64_t kMaxStateBytes = std::int64_t{64} << 20;

// Values are one field each: a tab, a line break and '%' are written as %XX.
std::string Escape(std::string_view s) {
  std::string out;
  for (const char c : s) {
    if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[static_cast<unsigned char>(c) >> 4];
      out += kHex[c & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string Unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned value = 0;
    if (s[i] == '%' && i + 2 < s.size() &&
        std::from_chars(s.data() + i + 1, s.data() + i + 3, value, 16).ptr == s.data() + i + 3) {
      out += static_cast<char>(value);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::vector<std::string> Split(std::string_view line) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    parts.push_back(Unescape(line.substr(start, tab - start)));
    if (tab == std::string_view::npos) return parts;
    start = tab + 1;
  }
}

template <typename Number>
bool ParseNumber(const std::string& s, Number& n, int base = 10) {
  return !s.empty() && std::from_chars(s.data(), s.data() + s.size(), n, base).ptr == s.data() + s.size();
}

std::string ReadWhole(const std::string& path, int& code, FileInfo& info) {
  std::string data;
  const int fd = OpenPlainFile(path, O_RDONLY, 0);
  if (fd < 0) {
    code = fd;
    return data;
  }
  if (const int r = Fs().Stat(fd, &info)) code = r;
  char buf[65536];
  while (code == 0 && info.size <= kMaxStateBytes && static_cast<std::int64_t>(data.size()) <= kMaxStateBytes) {
    const long n = ReadFully(fd, buf, sizeof buf);
    if (n < 0) code = static_cast<int>(n);
    if (n <= 0) break;
    data.append(buf, static_cast<std::size_t>(n));
    if (static_cast<std::size_t>(n) < sizeof buf) break;
  }
  Fs().Close(fd);
  return data;
}

// Why `info` (of info.syn) and `folder` (of its folder) are not this user's alone, or empty
// when they are: a password command is run only from such a file.
std::string NotOwnBecause(const FileInfo& info, const FileInfo& folder, int folderCode) {
  const unsigned me = geteuid();
  const auto mode = [](unsigned m) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", m & 07777);
    return std::string(text);
  };
  if (info.owner != me) return "it belongs to another user";
  if (info.mode & 022) return "others may write it (mode " + mode(info.mode) + ")";
  if (folderCode != 0) return "its folder cannot be looked at";
  if (folder.owner != me) return "its folder belongs to another user";
  if (folder.mode & 022) return "others may write its folder (mode " + mode(folder.mode) + ")";
  return {};
}

}  // namespace

std::optional<SyncState> ReadSyncState(const ContactFiles& files) {
  int code = 0;
  FileInfo info, folder;
  const std::string data = ReadWhole(files.SyncStatePath(), code, info);
  if (code == -ENOENT) return std::nullopt;
  Check(code, files.SyncStatePath());
  if (info.size > kMaxStateBytes || static_cast<std::int64_t>(data.size()) > kMaxStateBytes)
    throw SyncError("the sync state " + files.SyncStatePath() + " is larger than " +
                    std::to_string(kMaxStateBytes >> 20) + " MB: it is not read");
  SyncState state;
  const int folderCode = Fs().StatPath(files.Directory(), &folder);
  state.notOwn = NotOwnBecause(info, folder, folderCode);
  state.own = state.notOwn.empty();
  const auto damaged = [] { return SyncError("the sync state " + std::string(kSyncStateFileName) + " is damaged"); };
  std::size_t at = 0;
  bool first = true;
  while (at < data.size()) {
    const std::size_t end = data.find('\n', at);
    if (end == std::string::npos) throw damaged();  // written whole, so a cut one is not ours
    const std::string_view line(data.data() + at, end - at);
    at = end + 1;
    if (first) {
      if (line != kFirstLine) throw damaged();
      first = false;
      continue;
    }
    const std::vector<std::string> p = Split(line);
    if (p[0] == "book" && p.size() == 2) state.book = p[1];
    else if (p[0] == "user" && p.size() == 2) state.user = p[1];
    else if (p[0] == "password-command" && p.size() == 2) state.passwordCommand = p[1];
    else if (p[0] == "token" && p.size() == 2) state.syncToken = p[1];
    else if (p[0] == "auto-sync" && p.size() == 2) {
      // A file written before the line was kept has none: the default stands.
      if (p[1] == "off") state.autoSyncMinutes = 0;
      else if (!ParseNumber(p[1], state.autoSyncMinutes) || state.autoSyncMinutes <= 0) throw damaged();
    }
    else if (p[0] == "card" && (p.size() == 7 || p.size() == 8)) {
      CardState c{p[1], p[2], p[3]};
      if (!ParseNumber(p[4], c.hash, 16) || !ParseNumber(p[5], c.ordinal) || p[6].size() > 1)
        throw damaged();
      c.digit = p[6].empty() ? 0 : p[6][0];
      if (p.size() == 8) c.fields = p[7];
      if (c.fields.size() % 4 || c.fields.find_first_not_of("0123456789abcdef") != std::string::npos)
        throw damaged();
      state.cards.push_back(std::move(c));
    } else {
      throw damaged();
    }
  }
  if (first) throw damaged();
  return state;
}

void WriteSyncState(const ContactFiles& files, const SyncState& state) {
  std::string data = std::string(kFirstLine) + "\n";
  const auto line = [&](std::string_view key, std::string_view value) {
    data += std::string(key) + "\t" + Escape(value) + "\n";
  };
  line("book", state.book);
  line("user", state.user);
  line("password-command", state.passwordCommand);
  line("token", state.syncToken);
  line("auto-sync", state.autoSyncMinutes > 0 ? std::to_string(state.autoSyncMinutes) : "off");
  for (const CardState& c : state.cards) {
    char hash[17];
    const auto end = std::to_chars(hash, hash + 16, c.hash, 16).ptr;
    data += "card\t" + Escape(c.href) + "\t" + Escape(c.etag) + "\t" + Escape(c.uid) + "\t" +
            std::string(hash, end) + "\t" + std::to_string(c.ordinal) + "\t" +
            (c.digit ? std::string(1, c.digit) : std::string()) + "\t" + c.fields + "\n";
  }
  const std::string path = files.SyncStatePath();
  AtomicReplace replace;
  Check(replace.Open(path), path);
  // It names a command that a sync runs: readable and writable by its owner alone. A state that
  // was not the user's alone keeps its bits, so that writing it never makes it trusted.
  if (state.own) Check(Fs().Chmod(replace.fd(), 0600), path);
  Check(WriteFully(replace.fd(), data.data(), data.size()), path);
  Check(replace.Commit(), path);
}

std::uint64_t RecordHash(std::string_view bytes) { return Fnv1a64(bytes); }

std::string FieldSignature(const Record& record) {
  std::string s;
  s.reserve((record.fields.size() + 1) * 4);
  const auto add = [&](std::string_view value) {
    unsigned h = static_cast<unsigned>(RecordHash(value) & 0xFFFF);
    if (value.empty()) h = 0;
    else if (h == 0) h = 1;
    static constexpr char kHex[] = "0123456789abcdef";
    for (int shift = 12; shift >= 0; shift -= 4) s += kHex[(h >> shift) & 15];
  };
  for (const std::string& f : record.fields) add(f);
  add(record.notes);
  return s;
}

}  // namespace tolvane
