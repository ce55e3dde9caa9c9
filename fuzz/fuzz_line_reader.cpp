// The line reader against the model of the line conventions: TextFile gives exactly the
// model's lines, however the reads are cut and whichever way the caller interleaves end tests
// and reads; the end test turns true exactly after the last line; reading at the end gives
// empty lines without failure; nothing at or after the first 0x1A is ever returned. The walks
// by marker lines stop where the model's marker lines are. The lines written back give the
// model's bytes, and an append goes where the model says.

#include <cstdint>
#include <string>
#include <string_view>

#include "contacts/file_error.h"
#include "contacts/text_file.h"
#include "fuzz/engine_harness.h"
#include "fuzz/model.h"

namespace tolvane::fuzz {
namespace {

// How the reader is driven: the end test before every read, before none, or before every
// other one.
enum class Style { TestFirst, CountOnly, Alternate };

// One handle serves every pass, as the program's info.dat handle serves every command.
void ReadAll(TextFile& file, const std::string& path, const Lines& want, std::size_t visible,
             Style style) {
  file.Bind(path);
  Require(file.OpenRead() == 0, "OpenRead failed on a plain file");
  Lines got;
  std::size_t taken = 0;  // bytes of lines returned, line ends left out
  bool end = false;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (style == Style::TestFirst || (style == Style::Alternate && i % 2 == 0)) {
      Require(file.AtEnd(end) == 0, "AtEnd failed before the last line");
      if (end) Fail("AtEnd is true after " + std::to_string(i) + " lines; want " + Show(want));
    }
    std::string_view line;
    if (i % 3 == 1) {  // both ways of reading give the same lines
      std::string copy;
      Require(file.ReadLine(copy) == 0, "ReadLine failed");
      got.push_back(copy);
    } else {
      Require(file.NextLine(line) == 0, "NextLine failed");
      got.emplace_back(line);
    }
    if (got.back().find('\x1A') != std::string::npos) Fail("a line holds the end-of-file mark");
    taken += got.back().size();
  }
  if (got != want) Fail("the lines read differ from the model\n  read " + Show(got) + "\n  model " + Show(want));
  if (taken > visible) Fail("more bytes returned than stand before the first end-of-file mark");
  // At the end: the end test holds, and reading gives the empty line, again and again.
  for (int again = 0; again < 2; ++again) {
    Require(file.AtEnd(end) == 0 && end, "AtEnd is not true after the last line");
    std::string line = "x";
    Require(file.ReadLine(line) == 0, "ReadLine at the end failed");
    Require(line.empty(), "ReadLine at the end gave a non-empty line");
    std::string_view view = "x";
    Require(file.NextLine(view) == 0 && view.empty(), "NextLine at the end gave a line");
  }
  Require(file.Close() == 0, "Close after reading failed");
  Require(!file.IsOpen(), "the handle is still open after Close");
  std::string line;
  Require(file.ReadLine(line) == kNotOpenForInput, "ReadLine on a closed handle did not give 104");
}

// The walks by marker lines: SkipToMarkerLine and CopyToMarkerLine stop at the next line
// that passes the marker-line test, which NextLine then gives; AtMarkerLine tells whether the
// next line is one; CopyToMarkerLine writes the lines it passes as WriteLine would. Ordinary
// reads in between keep the walk where the model says.
void WalkMarkers(TextFile& file, const std::string& path, const Lines& want) {
  const std::string copyPath = ScratchPath("copied.dat");
  TextFile copy;
  copy.Bind(copyPath);
  Require(copy.OpenWrite() == 0, "OpenWrite of the copy failed");
  file.Bind(path);
  Require(file.OpenRead() == 0, "OpenRead failed on a plain file");
  Lines copied;
  std::size_t pos = 0;  // the model's next line
  for (std::size_t round = 0;; ++round) {
    bool marker = false;
    Require(file.AtMarkerLine(marker) == 0, "AtMarkerLine failed");
    if (marker != (pos < want.size() && ModelMarker(want[pos])))
      Fail("AtMarkerLine is wrong before line " + std::to_string(pos));
    std::size_t next = pos;
    while (next < want.size() && !ModelMarker(want[next])) ++next;
    bool found = false;
    if (round % 2 == 0) {
      Require(file.SkipToMarkerLine(found) == 0, "SkipToMarkerLine failed");
    } else {
      Require(file.CopyToMarkerLine(copy, found) == 0, "CopyToMarkerLine failed");
      copied.insert(copied.end(), want.begin() + static_cast<std::ptrdiff_t>(pos),
                    want.begin() + static_cast<std::ptrdiff_t>(next));
    }
    if (found != (next < want.size()))
      Fail("the walk from line " + std::to_string(pos) + (found ? " found a marker line the model has not"
                                                              : " missed the marker line " + std::to_string(next)));
    if (!found) break;
    std::string_view line;
    Require(file.NextLine(line) == 0, "NextLine after a walk failed");
    if (line != want[next]) Fail("the walk stopped before another line than marker line " + std::to_string(next));
    pos = next + 1;
    if (round % 3 == 2 && pos < want.size()) {  // an ordinary read between walks
      Require(file.NextLine(line) == 0 && line == want[pos], "a read between walks gave another line");
      ++pos;
    }
  }
  bool end = false;
  Require(file.AtEnd(end) == 0 && end, "AtEnd is not true after a walk found no marker line");
  Require(file.Close() == 0, "Close after the walk failed");
  Require(copy.Close() == 0, "Close of the copy failed");
  if (GetFile(copyPath) != ModelBytes(copied))
    Fail("CopyToMarkerLine wrote other bytes than the lines it passed: " + Show(copied));
}

// The model's lines written with WriteLine come out as the model's bytes and read back the same.
void WriteBack(TextFile& reader, const Lines& want) {
  const std::string path = ScratchPath("written.dat");
  TextFile out;
  out.Bind(path);
  Require(out.OpenWrite() == 0, "OpenWrite failed");
  for (const std::string& line : want) Require(out.WriteLine(line) == 0, "WriteLine failed");
  Require(out.Close() == 0, "Close after writing failed");
  const std::string bytes = GetFile(path);
  if (bytes != ModelBytes(want)) Fail("the written bytes differ from the lines with CR LF: " + Hex(bytes));
  if (ModelLines(bytes) != want) Fail("the written lines do not read back as written");
  ReadAll(reader, path, want, bytes.size(), Style::TestFirst);
}

// An append cuts the file at the first end-of-file mark among its last 128 bytes, writes a
// line end first when the last line has none, and then the new line.
void Append(std::string_view data, const Lines& before) {
  const std::string path = ScratchPath("appended.dat");
  PutFile(path, data);
  TextFile file;
  file.Bind(path);
  Require(file.OpenAppend() == 0, "OpenAppend failed on a plain file");
  Require(file.WriteLine("tail") == 0, "WriteLine after OpenAppend failed");
  Require(file.Close() == 0, "Close after appending failed");

  const std::size_t searchFrom = data.size() > 128 ? data.size() - 128 : 0;
  std::size_t cut = data.size();
  for (std::size_t i = searchFrom; i < data.size(); ++i) {
    if (data[i] == '\x1A') {
      cut = i;
      break;
    }
  }
  const std::string_view kept = data.substr(0, cut);
  const bool openLine = !kept.empty() && kept.back() != '\r' &&
                        !(kept.size() >= 2 && kept.substr(kept.size() - 2) == "\r\n");
  const std::string want = std::string(kept) + (openLine ? "\r\n" : "") + "tail\r\n";
  const std::string got = GetFile(path);
  if (got != want) Fail("the appended file differs from the model: " + Hex(got));
  if (ModelEnd(kept) == kept.size()) {
    Lines after = before;
    after.push_back("tail");
    if (ModelLines(got) != after) Fail("after the append the old lines and the new one do not read back");
  } else if (ModelLines(got) != before) {
    Fail("an append behind an earlier end-of-file mark changed what is read");
  }
}

void Exercise(std::string_view data) {
  const std::string path = ScratchPath("info.dat");
  PutFile(path, data);
  const Lines want = ModelLines(data);
  const std::size_t visible = ModelEnd(data);

  static TextFile file;
  ReadAll(file, path, want, visible, Style::TestFirst);
  ReadAll(file, path, want, visible, Style::CountOnly);
  ReadAll(file, path, want, visible, Style::Alternate);
  WalkMarkers(file, path, want);
  for (const std::size_t most : {1, 2, 3, 7}) {
    ShortReads shortReads(most);
    ScopedFileSystem inPlace(&shortReads);
    ReadAll(file, path, want, visible, most == 2 ? Style::Alternate : Style::TestFirst);
    if (most == 2) ReadAll(file, path, want, visible, Style::CountOnly);
    WalkMarkers(file, path, want);
  }
  WriteBack(file, want);
  Append(data, want);
}

}  // namespace
}  // namespace tolvane::fuzz

TOLVANE_FUZZ_TARGET(tolvane::fuzz::Exercise)
