#include "commands/field_captions.h"

#include <QPlainTextEdit>
#include <array>

#include "commands/entry_dialogs.h"

namespace tolvane {

const QStringList& FieldCaptions(RecordKind kind) {
  static std::array<QStringList, 3> captions;
  QStringList& list = captions[static_cast<int>(kind) - 1];
  if (list.isEmpty()) {
    const auto dialog = MakeEntryDialog(kind, nullptr);
    for (const char* field : Kind(kind).fields)
      list << Control<QWidget>(dialog.get(), field)->accessibleName();
    list << dialog->findChild<QPlainTextEdit*>()->accessibleName();
    for (QString& caption : list)
      if (caption.endsWith(u':')) caption.chop(1);
  }
  return list;
}

}  // namespace tolvane
