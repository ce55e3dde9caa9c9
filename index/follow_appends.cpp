#include "index/follow_appends.h"

#include <fcntl.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "contacts/file_error.h"
#include "contacts/record_format.h"
#include "contacts/record_head.h"
#include "contacts/record_reader.h"
#include "index/make_label.h"

namespace tolvane {
namespace {

// Bytes [from, to) of the open file `fd`.
int ReadRange(int fd, std::int64_t from, std::int64_t to, std::string* bytes) {
  bytes->resize(static_cast<std::size_t>(to - from));
  std::size_t got = 0;
  while (got < bytes->size()) {
    const long r = Fs().ReadAt(fd, bytes->data() + got, bytes->size() - got, from + static_cast<std::int64_t>(got));
    if (r < 0) return static_cast<int>(r);
    if (r == 0) break;  // the file became shorter than it said
    got += static_cast<std::size_t>(r);
  }
  bytes->resize(got);
  return 0;
}

// info.dat from `from` to its end, as `info` gives its length.
std::string ReadFrom(const ContactFiles& files, std::int64_t from, FileInfo* info) {
  const std::string path = files.DataPath();
  const int fd = OpenPlainFile(path, O_RDONLY, 0, info);
  Check(fd < 0 ? fd : 0, path);
  std::string bytes;
  const int read = ReadRange(fd, from, info->size, &bytes);
  const int closed = Fs().Close(fd);
  Check(read, path);
  Check(closed, path);
  return bytes;
}

// The labels of the records that `added` holds, when it is whole records that begin on a line
// of their own right after `kept`; nothing otherwise.
std::optional<std::vector<std::string>> AppendedLabels(std::string_view kept, std::string_view added) {
  // Bytes after an end-of-file mark are not read: a mark in what was read hides the rest.
  if (kept.find(kEndOfFileMark) != std::string_view::npos) return std::nullopt;
  std::string_view records = added;
  if (!LineStartsAt(kept, kept.size())) {  // the last line read was open: a line end closes it
    const std::size_t end = records.starts_with("\r\n") ? 2 : records.starts_with('\r') ? 1 : 0;
    if (end == 0) return std::nullopt;
    records.remove_prefix(end);
  }
  if (!IsMarkerLine(records)) return std::nullopt;
  std::vector<std::string> labels;
  ForEachRecordSpan(records, [&](const RecordSpan& span) {
    std::vector<std::string> fields;
    for (std::size_t i = 0; i < span.fieldCount(); ++i) fields.emplace_back(span.fields[i].In(records));
    labels.push_back(LabelOf(HeadOf(span.digit, fields)));
  });
  return labels;
}

}  // namespace

std::string ReadSeenTail(int fd, std::int64_t size, const std::string& path) {
  std::string tail;
  Check(ReadRange(fd, std::max<std::int64_t>(0, size - static_cast<std::int64_t>(kSeenTailBytes)), size, &tail),
        path);
  return tail;
}

bool FollowAppends(ContactFiles& files, ContactIndex& index) {
  const FileStamp now = CurrentStamp(files);
  if (!now.known()) return true;
  if (now == files.seen) {
    // What this program wrote last is what it read now: its last bytes are kept from here on.
    if (!files.seenTail) {
      FileInfo info;
      const auto from = std::max<std::int64_t>(0, now.size - static_cast<std::int64_t>(kSeenTailBytes));
      std::string tail = ReadFrom(files, from, &info);
      if (FileStamp::Of(info) == now) files.seenTail = std::move(tail);
    }
    return true;
  }
  const FileStamp& seen = files.seen;
  if (!files.seenTail || !seen.known() || now.device != seen.device || now.inode != seen.inode ||
      now.size <= seen.size)
    return false;
  const std::string& kept = *files.seenTail;
  const std::int64_t from = seen.size - static_cast<std::int64_t>(kept.size());
  FileInfo info;
  const std::string bytes = ReadFrom(files, from, &info);
  if (FileStamp::Of(info) != now || !std::string_view(bytes).starts_with(kept)) return false;
  const std::string_view added = std::string_view(bytes).substr(kept.size());
  const auto labels = AppendedLabels(kept, added);
  if (!labels) return false;
  for (const std::string& label : *labels) index.Added(label);
  files.seen = now;
  files.seenTail = bytes.substr(bytes.size() - std::min(bytes.size(), kSeenTailBytes));
  return true;
}

}  // namespace tolvane
