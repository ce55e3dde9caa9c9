// The rewrites against the model, for every ordinal k, each on a fresh copy of the input:
// CopyToBackup then DeleteRecord(k) leaves exactly the model's lines without record k, one
// record fewer; CopyToBackup then ReplaceRecord(k) with a new body of the record's kind keeps
// the count and changes record k's body alone. Either way info.bak holds the input byte for
// byte, both handles are closed and no temporary file is left. A check that does not match
// the file, or a body of another kind, writes nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/contact_files.h"
#include "contacts/index_mismatch.h"
#include "contacts/record_kind.h"
#include "contacts/rewrite.h"
#include "contacts/storable.h"
#include "index/contact_index.h"
#include "index/load_index.h"
#include "index/make_label.h"
#include "fuzz/engine_harness.h"
#include "fuzz/model.h"

namespace tolvane::fuzz {
namespace {

// Each ordinal costs two whole rewrites: past this many only the last one is rewritten.
constexpr std::size_t kRewritten = 64;

struct Input {
  std::string_view data;
  Lines lines;
  std::vector<ModelRecord> records;
  std::string backup;  // what info.bak must hold after a rewrite: the input
};

std::string Dat() { return ScratchPath("info.dat"); }
std::string Bak() { return ScratchPath("info.bak"); }

// info.dat as the input, and no info.bak.
void Fresh(const Input& in) {
  PutFile(Dat(), in.data);
  RemoveFile(Bak());
}

// The kind of a digit the model knows.
RecordKind KindOf(std::string_view digit) {
  return digit == "1" ? RecordKind::Person : digit == "2" ? RecordKind::Company : RecordKind::Site;
}

// A new body for record k: some fields empty, some with blanks, and notes of none, one or
// several lines, the last possibly empty.
Record NewBody(RecordKind kind, std::size_t k) {
  Record body{kind, {}, {}};
  for (std::size_t i = 0; i < Kind(kind).fields.size(); ++i)
    body.fields.push_back(i % 4 == 3 ? std::string() : "r" + std::to_string(k) + " f" + std::to_string(i) + (i % 5 == 1 ? " " : ""));
  const char* notes[] = {"", "one line", "first\r\nsecond", "ends in a line end\r\n"};
  body.notes = notes[k % 4];
  if (CheckStorable(body)) Fail("the target made a body that cannot be stored");
  return body;
}

void RequireClosed(const ContactFiles& files, const std::string& where) {
  if (files.dat.IsOpen() || files.old.IsOpen()) Fail(where + ": a handle was left open");
}

void RequireEntries(const std::vector<std::string>& want, const std::string& where) {
  const std::vector<std::string> got = ScratchEntries();
  if (got != want) Fail(where + ": the directory holds " + Show(got));
}

// After a rewrite: info.dat holds exactly `want`, info.bak the input, nothing else is there,
// and the start-up load counts `count` records in the new file.
void RequireRewritten(const Input& in, const ContactFiles& files, const Lines& want,
                      std::size_t count, const std::string& where) {
  RequireClosed(files, where);
  RequireEntries({"info.bak", "info.dat"}, where);
  const std::string dat = GetFile(Dat());
  if (dat != ModelBytes(want))
    Fail(where + ": info.dat holds " + Show(ModelLines(dat)) + "\n  the model " + Show(want));
  if (GetFile(Bak()) != in.backup) Fail(where + ": info.bak is not the input");
  if (ModelRecords(want).size() != count) Fail(where + ": the model's own count is off");
  ContactFiles& again = ScratchFiles();
  ContactIndex index;
  LoadIndex(again, index);
  if (index.LabelCount() != count)
    Fail(where + ": the rewritten file loads " + std::to_string(index.LabelCount()) + " records");
}

Lines Joined(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void Delete(const Input& in, const ContactIndex& index, std::size_t k) {
  const std::string where = "delete of record " + std::to_string(k);
  const ModelRecord& r = in.records[k - 1];
  Fresh(in);
  ContactFiles& files = ScratchFiles();
  CopyToBackup(files, index.CheckFor(k)).DeleteRecord(k);
  const Lines want = Joined(Slice(in.lines, 0, r.marker), Slice(in.lines, r.end, in.lines.size()));
  RequireRewritten(in, files, want, in.records.size() - 1, where);
}

void Replace(const Input& in, const ContactIndex& index, std::size_t k) {
  const std::string where = "replace of record " + std::to_string(k);
  const ModelRecord& r = in.records[k - 1];
  const Record body = NewBody(KindOf(ModelDigit(in.lines, r)), k);
  Fresh(in);
  ContactFiles& files = ScratchFiles();
  CopyToBackup(files, index.CheckFor(k)).ReplaceRecord(k, body);
  Lines want = Slice(in.lines, 0, r.marker + 1);  // the marker line stays as it was
  want = Joined(Joined(want, body.fields), ModelLines(body.notes + "\r\n"));
  want = Joined(want, Slice(in.lines, r.end, in.lines.size()));
  RequireRewritten(in, files, want, in.records.size(), where);
}

// What a refused rewrite must leave: info.dat as it was, and no info.bak.
void RequireUntouched(const Input& in, const ContactFiles& files, const std::string& where) {
  RequireClosed(files, where);
  if (GetFile(Dat()) != in.data) Fail(where + ": info.dat was changed");
  RequireEntries({"info.dat"}, where);
}

// CopyToBackup with a check that does not fit the file writes nothing.
void StaleCheck(const Input& in, const IndexCheck& check, const std::string& where) {
  Fresh(in);
  ContactFiles& files = ScratchFiles();
  bool refused = false;
  try {
    CopyToBackup(files, check).DeleteRecord(check.ordinal());
  } catch (const IndexMismatch&) {
    refused = true;
  }
  if (!refused) Fail(where + ": CopyToBackup did not notice");
  RequireUntouched(in, files, where);
}

// ReplaceRecord with a body of another kind than record k's writes nothing.
void WrongKind(const Input& in, const ContactIndex& index, std::size_t k) {
  const std::string where = "replace of record " + std::to_string(k) + " with another kind";
  const std::string digit = ModelDigit(in.lines, in.records[k - 1]);
  const Record body = NewBody(KindOf(digit == "1" ? "2" : digit == "2" ? "3" : "1"), k);
  Fresh(in);
  ContactFiles& files = ScratchFiles();
  Rewrite rewrite = CopyToBackup(files, index.CheckFor(k));
  bool refused = false;
  try {
    rewrite.ReplaceRecord(k, body);
  } catch (const IndexMismatch&) {
    refused = true;
  }
  if (!refused) Fail(where + ": ReplaceRecord took it");
  RequireUntouched(in, files, where);
}

void Exercise(std::string_view data) {
  Input in{data, ModelLines(data), {}, {}};
  in.records = ModelRecords(in.lines);
  in.backup = std::string(data);
  const std::size_t n = in.records.size();

  Fresh(in);
  ContactFiles& files = ScratchFiles();
  ContactIndex index;
  LoadIndex(files, index);
  if (index.LabelCount() != n) Fail("the load does not count the model's records");

  const IndexCheck last = index.CheckFor(n == 0 ? 1 : n);
  const IndexCheck more(last.count() + 1, last.ordinal(), last.label(), LabelOf);
  StaleCheck(in, more, "a check for one record more than the file holds");
  if (n == 0) return;
  const IndexCheck first = index.CheckFor(1);
  const IndexCheck relabelled(first.count(), 1, first.label() + "?", LabelOf);
  StaleCheck(in, relabelled, "a check with another label for record 1");

  bool wrongKindTried = false;
  for (std::size_t k = 1; k <= n; ++k) {
    if (k > kRewritten && k != n) continue;
    Delete(in, index, k);
    if (ModelFieldCount(ModelDigit(in.lines, in.records[k - 1])) == 0) continue;  // no body to give
    Replace(in, index, k);
    if (!wrongKindTried) WrongKind(in, index, k);
    wrongKindTried = true;
  }
}

}  // namespace
}  // namespace tolvane::fuzz

TOLVANE_FUZZ_TARGET(tolvane::fuzz::Exercise)
