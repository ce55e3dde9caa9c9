#pragma once
// Import: contacts from vCard, CSV and LDIF files appended to info.dat in one append, so that a
// failure or a kill at any instant leaves the file as it was or with every imported record.
//
// Every file is read and mapped before the folder is locked. Each contact's text is turned
// into the contact file's Windows-1252; a contact holding a character that Windows-1252 does
// not have is refused, or, when asked, has that text transliterated to Latin letters. A line
// break in a one-line field keeps the field's first line, and the lines after it go into the
// notes ("Address: the second line"). A contact the file cannot hold otherwise (the byte 0x1A,
// a line beginning with "!" and "ÿ", a control character: storable_text.h) is refused, and so
// is one whose text is not of its character set (vcard.h, csv_contacts.h). Under the exclusive lock, a contact whose
// label and e-mail address or telephone number (a Site: its address) equal those of a stored
// record, or of one imported before it, is skipped unless duplicates are allowed (a record
// with none of those is a duplicate only of an exact copy); the rest is appended.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "contacts/contact_files.h"
#include "contacts/file_error.h"
#include "contacts/rewrite.h"
#include "exchange/foreign_contact.h"
#include "index/contact_index.h"

namespace tolvane {

// A file to import that cannot be read: which one, and why.
class ImportFileError : public FileError {
 public:
  ImportFileError(std::string path, int code) : FileError(code, std::move(path)) {}

 protected:
  ImportFileError(ErrorKind kind, int code, std::string path) : FileError(kind, code, std::move(path)) {}
};

// A file to import in which no contact, readable or not, was found: a program, a text of no
// card, a file in a form not known. Its words name the file as the user gave it.
class NoContactInFile : public ImportFileError {
 public:
  explicit NoContactInFile(std::string path);
};

struct ImportOptions {
  bool dryRun = false;          // read, map and check everything; write nothing
  bool transliterate = false;   // Latin letters for what Windows-1252 cannot hold
  bool allowDuplicates = false;
  // Only the contacts that need Latin letters (with `transliterate`): the second import of the
  // same files, after a report of contacts refused for their letters. The rest, and what cannot
  // be read, is passed over without a word.
  bool onlyInLatin = false;
  // With an index: the records appended go into the report too, for the window's undo.
  bool keepAppended = false;
  // Told the number of contacts read so far, now and then, for a progress display.
  std::function<void(std::size_t read)> progress;
};

// One contact of the report, named by its label (UTF-8), the file and line it came from.
struct ImportItem {
  std::string file;
  std::size_t line = 0;
  std::string name;
  std::string why;  // what was changed, skipped or refused, or left out
  bool inLatin = false;  // refused for a character that Windows-1252 lacks: Latin letters may do
};

struct ImportReport {
  std::size_t imported = 0;           // appended (or, in a dry run, to be appended)
  std::vector<ImportItem> changed;    // imported with transliterated text
  std::vector<ImportItem> skipped;    // duplicates
  std::vector<ImportItem> refused;    // cannot be read or stored
  std::vector<ImportItem> leftOut;    // imported without a part (a picture)
  RecordTexts appended;  // with keepAppended: what was appended, by its ordinals
  // Whether any contact was refused for a character that Windows-1252 lacks.
  bool RefusedForLetters() const;
};

// Imports `paths`, each a vCard, LDIF or CSV file (by its name's ending, .csv, .vcf, .vcard,
// .ldif or .ldi, or else by a first line that begins a card, "dn:" or "version: 1"), in UTF-8 or an older 8-bit character set, or in UTF-16
// or UTF-32 (text_form.h). A file that cannot be read throws ImportFileError before anything
// is written, a file that holds no contact NoContactInFile, and a failure to write info.dat
// FileError, with info.dat then unchanged;
// FolderBusy when another program holds the lock. A missing info.dat is created. With
// `index`, the index is loaded again from the file afterwards.
ImportReport ImportFiles(ContactFiles& files, std::span<const std::string> paths,
                         const ImportOptions& options, ContactIndex* index = nullptr);

// A contact as import stores it (Windows-1252, line breaks of one-line fields moved into the
// notes), or nothing with `why` saying what the file cannot hold. For the sync, which stores
// cards as an import does.
std::optional<Record> StorableContact(const ForeignContact& contact, std::string& why);

}  // namespace tolvane
