#pragma once
// What the folder remembers of its address book on the server: where it is, who logs in, and
// for each card as it was at the end of the last sync its href, ETag, UID and hashes of the
// record it is paired with: of the whole record, and of each field. Kept in info.syn beside info.dat, written whole by an atomic
// replace after the contact file. Losing it loses nothing: the next sync pairs records and
// cards that hold the same values.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/contact_files.h"
#include "contacts/record_kind.h"

namespace tolvane {


struct CardState {
  std::string href, etag, uid;
  std::uint64_t hash = 0;    // of the record's bytes in info.dat (RecordHash)
  std::size_t ordinal = 0;   // the record's place in info.dat then, from 1
  char digit = 0;            // its kind digit; 0 for a card that could not be stored
  // Four hex digits for each field and then the notes (FieldSignature): a record changed
  // since is told from the records around it by the fields it still shares with what it was.
  // Empty in a state written before it was kept.
  std::string fields{};
};

// How often a desktop window syncs by itself, in minutes, when the file does not say.
constexpr int kDefaultAutoSyncMinutes = 15;

struct SyncState {
  std::string book;  // the address book's URL
  std::string user, passwordCommand;
  std::string syncToken;
  std::vector<CardState> cards;
  // Whether the file is this user's alone: theirs, in a folder of theirs, and writable by nobody
  // else. A password command is run only from such a file, so that a state file planted in
  // the folder cannot make a sync run a command of its own.
  bool own = true;
  std::string notOwn{};  // why it is not, in words: "others may write its folder (mode 0775)"
  // How often a desktop window syncs by itself; 0: never. Kept in the folder, so that every
  // window on it, and a new setup of another book, starts from it.
  int autoSyncMinutes = kDefaultAutoSyncMinutes;
};

// The folder's state, or nothing when sync was never set up. Throws SyncError for a file
// that is not one or is larger than a state can be (64 MB), FileError when it cannot be
// read.
std::optional<SyncState> ReadSyncState(const ContactFiles& files);
// Throws FileError; the old state stays whole after a failure.
void WriteSyncState(const ContactFiles& files, const SyncState& state);

// The hash of a record's bytes (Fnv1a64): equal records have equal hashes.
std::uint64_t RecordHash(std::string_view bytes);
// A 16-bit hash of each field and then of the notes, in four hex digits each; "0000" stands
// for an empty value only.
std::string FieldSignature(const Record& record);

}  // namespace tolvane
