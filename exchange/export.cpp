#include "exchange/export.h"

#include <cerrno>
#include <ctime>
#include <utility>

#include "contacts/atomic_replace.h"
#include "contacts/file_error.h"
#include "contacts/file_system.h"
#include "contacts/folder.h"
#include "contacts/record_blocks.h"
#include "exchange/cp1252.h"
#include "exchange/csv_contacts.h"
#include "exchange/csv_layouts.h"
#include "exchange/date_order.h"
#include "exchange/ics.h"
#include "exchange/ldif_mapping.h"
#include "exchange/ordered_pipeline.h"
#include "exchange/vcard.h"
#include "exchange/vcard_mapping.h"

namespace tolvane {
namespace {

// The DTSTAMP of every event of this process's exports: the time of the first.
const std::string& ExportStamp() {
  static const std::string stamp = IcsStamp(std::time(nullptr));
  return stamp;
}

}  // namespace

std::string ExportRecord(const Record& record, ExportFormat format) {
  Record text{record.kind, {}, Cp1252ToUtf8(record.notes)};
  text.fields.reserve(record.fields.size());
  for (const std::string& value : record.fields) text.fields.push_back(Cp1252ToUtf8(value));
  switch (format) {
    case ExportFormat::VCard3: return WriteCard(CardOfRecord(text, VCardVersion::V3), VCardVersion::V3);
    case ExportFormat::VCard4: return WriteCard(CardOfRecord(text, VCardVersion::V4), VCardVersion::V4);
    case ExportFormat::Ldif: return EntryOfCard(CardOfRecord(text, VCardVersion::V3, MadeUid::Leave));
    case ExportFormat::Ics: return IcsBirthdayEvent(text, UserDateOrder(), ExportStamp());
    case ExportFormat::Csv: break;
    case ExportFormat::CsvOutlook: return CsvLayoutRow(OutlookLayout(), text);
    case ExportFormat::CsvGoogle: return CsvLayoutRow(GoogleLayout(), text);
  }
  return CsvContactRow(text);
}

std::string ExportHeader(ExportFormat format) {
  switch (format) {
    case ExportFormat::Csv: return CsvHeader();
    case ExportFormat::CsvOutlook: return CsvLayoutHeader(OutlookLayout());
    case ExportFormat::CsvGoogle: return CsvLayoutHeader(GoogleLayout());
    case ExportFormat::Ics: return IcsHead();
    case ExportFormat::VCard3:
    case ExportFormat::VCard4:
    case ExportFormat::Ldif: break;
  }
  return {};
}

std::string ExportTail(ExportFormat format) { return format == ExportFormat::Ics ? IcsTail() : std::string(); }

std::size_t ExportContacts(ContactFiles& files, const ExportOptions& options,
                           const std::function<void(std::string_view)>& sink) {
  if (const std::string header = ExportHeader(options.format); !header.empty()) sink(header);
  std::size_t written = 0;
  // No info.dat is an empty address book; nothing is made for it, not even the lock file.
  FileInfo info;
  const std::string tail = ExportTail(options.format);
  if (Fs().StatPath(files.DataPath(), &info) == -ENOENT) {
    if (!tail.empty()) sink(tail);
    return written;
  }
  LockScope lock(files, LockKind::Shared);
  // The file is read here in blocks of whole records, which the other cores write out.
  struct Text {
    std::string text;
    std::size_t records = 0;
  };
  OrderedPipeline<std::string, Text> pipeline(
      [&](std::string& block) {
        Text out;
        out.text.reserve(block.size() * 2);  // a card takes about 1.8 times its record's bytes
        ForEachRecord(block, [&](char, const Record* record) {
          if (!record || (options.select && !options.select(*record))) return;
          const std::size_t before = out.text.size();
          out.text += ExportRecord(*record, options.format);
          out.records += out.text.size() != before;  // a record without a birthday has no event
        });
        return out;
      },
      [&](Text& out) {
        sink(out.text);
        const std::size_t before = written;
        written += out.records;
        if (options.progress && written / 1000 != before / 1000) options.progress(written);
      });
  RecordBlocks blocks(files.DataPath(), std::size_t{256} << 10);
  pipeline.Run([&] {
    for (std::string block; blocks.Next(block);) pipeline.Push(std::move(block));
  });
  if (!tail.empty()) sink(tail);
  return written;
}

void WriteExportFile(ContactFiles& files, const std::string& path,
                     const std::function<void(const std::function<void(std::string_view)>&)>& write) {
  RequireNotOwnFile(files.Directory(), path);
  AtomicReplace out;
  // A file that cannot be made because its folder is missing names the folder.
  const int opened = out.Open(path);
  Check(opened, opened == -ENOENT ? DirectoryOf(path) : path);
  // The pieces are whole blocks of records already: each is written as it comes, and sent to
  // disk while the rest is written (a hint, whose failure changes nothing).
  std::int64_t bytes = 0, sent = 0;
  write([&](std::string_view piece) {
    Check(WriteFully(out.fd(), piece.data(), piece.size()), path);
    bytes += static_cast<std::int64_t>(piece.size());
    if (bytes - sent < FileSystem::kWriteBehind) return;
    Fs().StartWriteback(out.fd(), sent, bytes - sent);
    sent = bytes;
  });
  Check(out.Commit(), path);
}

std::size_t ExportToFile(ContactFiles& files, const ExportOptions& options, const std::string& path) {
  std::size_t written = 0;
  WriteExportFile(files, path, [&](const std::function<void(std::string_view)>& sink) {
    written = ExportContacts(files, options, sink);
  });
  return written;
}

std::size_t ExportChosenToFile(ContactFiles& files, ExportFormat format, std::string_view records,
                               const std::function<bool(std::size_t k)>& chosen, const std::string& path) {
  std::size_t written = 0;
  WriteExportFile(files, path, [&](const std::function<void(std::string_view)>& sink) {
    std::string text = ExportHeader(format);
    std::size_t k = 0;  // counted as the label table counts, records of no known kind too
    ForEachRecord(records, [&](char, const Record* record) {
      if (!chosen(++k) || !record) return;
      const std::size_t before = text.size();
      text += ExportRecord(*record, format);
      written += text.size() != before;  // a record without a birthday has no event
    });
    sink(text + ExportTail(format));
  });
  return written;
}

}  // namespace tolvane
