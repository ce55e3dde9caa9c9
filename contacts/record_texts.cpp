#include "contacts/record_texts.h"

#include <cerrno>

#include "contacts/hash.h"
#include "contacts/record_blocks.h"
#include "contacts/record_reader.h"
#include "contacts/rewrite.h"

namespace tolvane {

AllRecordTexts ReadAllRecordTexts(ContactFiles& files) {
  AllRecordTexts texts;
  FileInfo info;
  if (Fs().StatPath(files.DataPath(), &info) == -ENOENT) return texts;
  LockScope lock(files, LockKind::Shared);
  WithFiles(files, [&] {
    RecordBlocks blocks(files.DataPath());
    std::string block;
    while (blocks.Next(block)) {
      ForEachRecordSpan(block, [&](const RecordSpan& span) {
        std::string text = RecordText(block, span);
        if (text.size() > kLargestTaken)
          texts.emplace_back(Fnv1a64(text), text.size());
        else
          texts.emplace_back(std::move(text));
      });
    }
  });
  return texts;
}

}  // namespace tolvane
