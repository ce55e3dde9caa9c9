#include "fuzz/model.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tolvane::fuzz {

Lines ModelLines(std::string_view bytes) {
  const std::string_view text = bytes.substr(0, ModelEnd(bytes));
  Lines lines;
  std::string line;
  bool open = false;  // bytes of a line without its line end have been taken
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      lines.push_back(line);
      line.clear();
      open = false;
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
      open = true;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

std::size_t ModelEnd(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\x1A') return i;
  return bytes.size();
}

std::string ModelBytes(const Lines& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

bool ModelMarker(std::string_view line) {
  return line.size() >= 2 && line[0] == '!' && static_cast<unsigned char>(line[1]) == 0xFF;
}

std::vector<ModelRecord> ModelRecords(const Lines& lines) {
  std::vector<ModelRecord> records;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!ModelMarker(lines[i])) continue;
    if (!records.empty()) records.back().end = i;
    records.push_back({i, lines.size()});
  }
  return records;
}

std::string ModelDigit(const Lines& lines, const ModelRecord& record) {
  const std::string& marker = lines[record.marker];
  return marker.size() >= 3 ? marker.substr(2, 1) : std::string();
}

std::size_t ModelFieldCount(std::string_view digit) {
  if (digit == "1") return 19;  // Person
  if (digit == "2") return 12;  // Company
  if (digit == "3") return 2;   // Site
  return 0;
}

std::string ModelLabel(const Lines& lines, const ModelRecord& record) {
  // Body line i of the record, or empty when the record has no such line.
  auto body = [&](std::size_t i) {
    const std::size_t at = record.marker + 1 + i;
    return at < record.end ? lines[at] : std::string();
  };
  const std::string digit = ModelDigit(lines, record);
  if (digit == "2" || digit == "3") return body(0);
  if (digit != "1") return "";
  const std::string last = body(0), first = body(1), nick = body(2);
  const bool l = !last.empty(), f = !first.empty(), n = !nick.empty();
  if (l && f && n) return last + ", " + first + "  (" + nick + ")";
  if (l && f) return last + ", " + first;
  if (l && n) return last + "  (" + nick + ")";
  if (l) return last;
  if (f && n) return first + "  (" + nick + ")";
  if (f) return first;
  return nick;  // possibly empty
}

ModelFetch ModelRead(const Lines& lines, const ModelRecord& record) {
  ModelFetch got;
  std::size_t at = record.marker + 1;
  for (std::size_t i = 0; i < ModelFieldCount(ModelDigit(lines, record)); ++i, ++at)
    got.fields.push_back(at < record.end ? lines[at] : std::string());
  for (const std::size_t first = at; at < record.end; ++at) got.notes += (at == first ? "" : "\r\n") + lines[at];
  return got;
}

// The lines before the first marker line.
std::size_t ModelLinesBefore(const Lines& lines, const std::vector<ModelRecord>& records) {
  return records.empty() ? lines.size() : records[0].marker;
}

Lines Slice(const Lines& lines, std::size_t from, std::size_t to) {
  return Lines(lines.begin() + static_cast<std::ptrdiff_t>(from),
               lines.begin() + static_cast<std::ptrdiff_t>(to));
}

namespace {

std::string MakeScratch() {
  std::string base;
  if (const char* chosen = std::getenv("TOLVANE_FUZZ_TMP"); chosen && *chosen) {
    base = chosen;
  } else if (std::filesystem::is_directory("/dev/shm") && access("/dev/shm", W_OK) == 0) {
    base = "/dev/shm";
  } else {
    base = std::filesystem::temp_directory_path().string();
  }
  std::string pattern = base + "/tolvane-fuzz-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::perror("tolvane fuzz: cannot make a scratch directory");
    std::abort();
  }
  return pattern;
}

const std::string* scratch = nullptr;

void RemoveScratch() {
  std::error_code ec;
  if (scratch) std::filesystem::remove_all(*scratch, ec);
}

std::string_view input;

}  // namespace

const std::string& Scratch() {
  if (!scratch) {
    scratch = new std::string(MakeScratch());
    std::atexit(RemoveScratch);
  }
  return *scratch;
}

std::string ScratchPath(const char* name) { return Scratch() + "/" + name; }

void PutFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) Fail("the target cannot write " + path);
}

std::string GetFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("the target cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

void RemoveFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

// The folder's lock file info.lck, made by the first load and kept for good, is left out.
std::vector<std::string> ScratchEntries() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Scratch()))
    if (entry.path().filename() != "info.lck") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Hex(std::string_view bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (!out.empty()) out += ' ';
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::string Show(const Lines& lines) {
  std::string out = std::to_string(lines.size()) + " lines:";
  for (const std::string& line : lines) out += "\n    [" + Hex(line) + "]";
  return out;
}

void SetInput(const std::uint8_t* data, std::size_t size) {
  input = std::string_view(reinterpret_cast<const char*>(data), size);
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "\nINVARIANT BROKEN: %s\n  input (%zu bytes): %s\n", what.c_str(),
               input.size(), Hex(input).c_str());
  std::fflush(stderr);
  std::abort();
}

int RunTarget(const std::uint8_t* data, std::size_t size, void (*body)(std::string_view)) {
  SetInput(data, size);
  try {
    body(input);
  } catch (const std::exception& e) {
    Fail(std::string("an exception escaped: ") + e.what());
  } catch (...) {
    Fail("an exception of unknown type escaped");
  }
  return 0;
}

}  // namespace tolvane::fuzz
