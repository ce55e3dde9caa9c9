// The start-up load against the model and against the record walk: LoadIndex counts as many
// records as LocateRecord reaches (record k is found for every k up to LabelCount, and
// LabelCount + 1 is not there), every label is the model's, the list holds the same labels
// in the list's order (CompareCollated, then exact bytes), FindOrdinal gives each entry its own record (the entries of
// one text in file order), the load leaves the file as it was, and it finds the same labels
// when the file is cut into ranges of a few bytes read by several threads.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/contact_files.h"
#include "contacts/index_mismatch.h"
#include "contacts/read_record.h"
#include "index/collation.h"
#include "index/contact_index.h"
#include "index/load_index.h"
#include "index/sorted_index.h"
#include "fuzz/engine_harness.h"
#include "fuzz/model.h"

namespace tolvane::fuzz {
namespace {

// The walk is quadratic in the records; past this many only the last one is walked to.
constexpr std::size_t kWalked = 300;

void CheckList(const ContactIndex& index, const std::vector<std::string>& labels) {
  const SortedIndex& list = index.list();
  if (list.Count() != labels.size()) Fail("the list does not hold one entry per record");
  std::vector<std::string> shown;
  for (std::size_t pos = 0; pos < list.Count(); ++pos) shown.emplace_back(list.Text(pos));
  for (std::size_t pos = 1; pos < shown.size(); ++pos)
    if (const int c = CompareCollated(shown[pos - 1], shown[pos]); c > 0 || (c == 0 && shown[pos - 1] > shown[pos]))
      Fail("the list is out of order at " + std::to_string(pos));
  std::vector<std::string> sortedShown = shown, sortedLabels = labels;
  std::sort(sortedShown.begin(), sortedShown.end());
  std::sort(sortedLabels.begin(), sortedLabels.end());
  if (sortedShown != sortedLabels) Fail("the list does not hold exactly the records' labels");

  // The nth entry of a text stands for the nth record, in file order, with that label.
  std::map<std::string, std::vector<std::size_t>> ordinals;  // label -> its records
  for (std::size_t k = 1; k <= labels.size(); ++k) ordinals[labels[k - 1]].push_back(k);
  std::map<std::string, std::size_t> met;  // label -> its entries met so far
  for (std::size_t pos = 0; pos < shown.size() && pos < kWalked; ++pos) {
    const std::size_t nth = met[shown[pos]]++;
    const std::vector<std::size_t>& of = ordinals[shown[pos]];
    if (nth >= of.size() || index.FindOrdinal(static_cast<int>(pos)) != of[nth])
      Fail("FindOrdinal of entry " + std::to_string(pos) + " is not the record of its place");
  }
  if (index.FindOrdinal(-1) != 0) Fail("FindOrdinal with no selection is not 0");
}

void Exercise(std::string_view data) {
  const std::string dat = ScratchPath("info.dat");
  PutFile(dat, data);
  const Lines lines = ModelLines(data);
  const std::vector<ModelRecord> records = ModelRecords(lines);

  ContactFiles& files = ScratchFiles();
  ContactIndex index;
  LoadIndex(files, index);
  Require(!files.dat.IsOpen(), "LoadIndex left info.dat open");
  Require(GetFile(dat) == data, "LoadIndex changed info.dat");

  const std::size_t n = index.LabelCount();
  if (n != records.size())
    Fail("LabelCount is " + std::to_string(n) + ", the model counts " + std::to_string(records.size()) +
         " records in " + Show(lines));
  std::vector<std::string> labels;
  for (std::size_t k = 1; k <= n; ++k) {
    labels.push_back(ModelLabel(lines, records[k - 1]));
    if (index.table().Label(k) != labels.back())
      Fail("label " + std::to_string(k) + " is [" + Hex(index.table().Label(k)) + "], the model's [" +
           Hex(labels.back()) + "]");
  }
  if (!index.table().Label(n + 1).empty()) Fail("the entry after LabelCount is not empty");
  // The same labels however the file is cut into ranges and reads, on one thread or several.
  const std::size_t seed = data.size() + (data.empty() ? 0 : static_cast<unsigned char>(data[0]));
  const LoadOptions cut{.threads = 1 + static_cast<unsigned>(seed % 4), .rangeBytes = 1 + seed % 7,
                        .readBytes = 1 + seed % 5};
  ContactIndex again;
  LoadIndex(files, again, cut);
  if (again.LabelCount() != n)
    Fail("in ranges of " + std::to_string(cut.rangeBytes) + " bytes LabelCount is " +
         std::to_string(again.LabelCount()) + ", not " + std::to_string(n));
  for (std::size_t k = 1; k <= n; ++k)
    if (again.table().Label(k) != labels[k - 1])
      Fail("in ranges of " + std::to_string(cut.rangeBytes) + " bytes label " + std::to_string(k) + " is [" +
           Hex(again.table().Label(k)) + "]");
  CheckList(index, labels);

  // The walk reaches every record the load counted, and no further.
  for (std::size_t k = 1; k <= n; ++k) {
    if (k > kWalked && k != n) continue;
    const std::string digit = LocateRecord(files, k);
    if (digit != ModelDigit(lines, records[k - 1]))
      Fail("LocateRecord(" + std::to_string(k) + ") gave the kind digit [" + Hex(digit) + "]");
    Require(files.dat.IsOpen(), "LocateRecord did not leave info.dat open");
    Require(files.dat.Close() == 0, "closing info.dat after LocateRecord failed");
  }
  bool beyond = false;
  try {
    LocateRecord(files, n + 1);
  } catch (const IndexMismatch&) {
    beyond = true;
  }
  if (!beyond) Fail("LocateRecord(LabelCount + 1) found a record the load did not count");
  Require(!files.dat.IsOpen(), "a LocateRecord that found no record left info.dat open");
}

}  // namespace
}  // namespace tolvane::fuzz

TOLVANE_FUZZ_TARGET(tolvane::fuzz::Exercise)
