#include "cli/command_table.h"

#include <algorithm>
#include <cstdint>

#include "cli/commands.h"

namespace tolvane {
namespace {

constexpr CommandSpec kCommands[] = {
    {"list", "[--tsv] [TEXT]",
     "The labels of the entries, one a line, sorted as the desktop's list is. With TEXT, only\n"
     "the entries any of whose fields or notes hold TEXT, without regard to case.\n"
     "--tsv: a line of tab-separated columns for each entry: label, kind (Person, Company,\n"
     "Site, or unknown), the record's number in info.dat (from 1), e-mail address, first\n"
     "phone number, web site (a Site's address).",
     "--tsv", 0, 1, RunList},
    {"show", "LABEL",
     "The entries labelled LABEL (exactly, or else without regard to case) as the View window\n"
     "shows them, one \"Caption: text\" line a row and a \"Notes:\" line a notes line; several\n"
     "entries are separated by an empty line. Exit status 1 when there is none.",
     "", 1, 1, RunShow},
    {"query", "TEXT",
     "For mail programs (mutt's query_command): a first line telling how many entries were\n"
     "found, then \"e-mail<TAB>name<TAB>label\" for each e-mail address (the E-mail field's and\n"
     "those of \"E-mail: ...\" and \"E-mail (types): ...\" notes lines) of each entry any of\n"
     "whose fields or notes hold TEXT as the Find window matches it: without regard to case or\n"
     "accents. Exit status 1 when there is none.",
     "", 1, 1, RunQuery},
    {"check", "",
     "A report on info.dat, which it does not change: its records by kind, and what is wrong\n"
     "with it: records cut short, records of unknown kind, text before the first record, bytes\n"
     "after an end-of-file mark (0x1A), NUL bytes, a note of an unfinished Add (info.dat.undo)\n"
     "left behind, a record that a set-aside append may have cut short. Exit status 0 when the\n"
     "file is sound, 1 otherwise.",
     "", 0, 0, RunCheck},
    {"duplicates", "[--tsv]",
     "The groups of entries of one kind that look like the same person or company: the same\n"
     "e-mail address (without regard to case), the same phone number (Phone 1 or 2, by its\n"
     "digits, \"+49 30 1234567\" the same as \"030 1234567\"), or the same name without regard to\n"
     "case, accents, spacing and punctuation. Each group is its entries' labels, one a line,\n"
     "the one that a merge keeps first; groups are separated by an empty line. --tsv: after the\n"
     "label, tab-separated: kind, the record's number in info.dat (from 1), each of the kind's\n"
     "fields in file order, the notes. Exit status 1 when there is no group.",
     "--tsv", 0, 0, RunDuplicates},
    {"export", "[--vcard3|--vcard4|--csv|--csv=outlook|--csv=google|--ldif|--ics] [-o FILE] [TEXT] | export --pdf -o FILE [TEXT]",
     "The entries (with TEXT, those any of whose fields or notes hold it) as vCard 3.0, the\n"
     "default, vCard 4.0, CSV or LDIF (as Thunderbird reads it), in UTF-8, on stdout or into\n"
     "FILE (written whole or not at all). CSV has a header row: Kind, then the field names of\n"
     "the three kinds, then notes1. --csv=outlook and --csv=google write the columns that\n"
     "Outlook and Google Contacts import as they are (Outlook's with a byte-order mark). --ics\n"
     "writes the entries' birthdays (see birthdays) as iCalendar, a yearly event each. FILE is\n"
     "never one of the folder's own files (info.dat, info.bak, info.lck, info.syn, a note).\n"
     "--pdf: the phone and address list that the desktop prints, as a PDF in FILE: a line for\n"
     "each entry, sorted as the list is, with its phone numbers and e-mail address, and its\n"
     "address on a line below; a heading with the folder's name and the date; page numbers.",
     "--vcard3 --vcard4 --csv --csv=outlook --csv=google --ldif --ics --pdf -o=", 0, 1, RunExport},
    {"birthdays", "[--days N]",
     "The birthdays of the next N days (1 to 366, 30 unless given, today the first), in date\n"
     "order, one \"YYYY-MM-DD<TAB>label<TAB>age\" line each; the age they turn is empty when the\n"
     "date of birth has no year. A date of birth is a date when it is YYYY-MM-DD, YYYYMMDD,\n"
     "--MM-DD, --MMDD, or a numeric date with a four-digit year in the order of the locale\n"
     "(LC_ALL, LC_TIME, LANG: 4.7.1990 in de_DE, 7/4/1990 in en_US, 04/07/1990 in en_GB; only\n"
     "the ISO forms in C and POSIX). A birthday on 29 February falls on 28 February in other\n"
     "years. Each other date of birth is told on stderr as \"not understood: LABEL: TEXT\".",
     "--days=", 0, 0, RunBirthdays},
    {"import", "[--dry-run] [--transliterate] [--allow-duplicates] FILE...",
     "Adds the contacts of vCard (2.1, 3.0, 4.0), LDIF (Thunderbird's, Evolution's) and CSV\n"
     "files (ours, Google Contacts', Outlook's, Thunderbird's) in one change: all of them or,\n"
     "after a failure, none. Prints what was refused, skipped or changed, and a summary.\n"
     "--dry-run: writes nothing. A contact with text that the contact file cannot hold is\n"
     "refused; --transliterate writes it in Latin letters. A contact whose label and e-mail\n"
     "address or phone number equal a stored one's is skipped, unless --allow-duplicates. Files\n"
     "may be UTF-8, UTF-16, UTF-32 or Windows-1252; a contact holding a control character, or\n"
     "bytes that are not UTF-8 where UTF-8 is meant, is refused. Exit status 1 when a file holds\n"
     "no contact, or any contact was refused or could not be read (with --dry-run too); the\n"
     "others are imported all the same.",
     "--dry-run --transliterate --allow-duplicates", 1, SIZE_MAX, RunImport},
    {"sync", "[--dry-run] [--force-delete] [--quiet] | sync setup URL [--user NAME] [--book NAME] [--password-command CMD]",
     "Two-way sync with an address book on a CardDAV server. setup: finds the address book at\n"
     "URL (an address book, or a server, found by /.well-known/carddav), remembers it for the\n"
     "folder, and stores no password; with several address books, --book NAME picks one, and\n"
     "without it they are listed. The password is the first line of CMD's output, or\n"
     "TOLVANE_SYNC_PASSWORD, or asked on the terminal. sync: sends and receives the changes of\n"
     "both sides and prints a report. --dry-run: changes nothing on either side. A sync that\n"
     "would delete every contact of the last sync on one side changes nothing and fails;\n"
     "--force-delete carries it out. --quiet, for a timer: prints only what needs the user\n"
     "(conflicts, refusals, failures); the exit status is the same.",
     "--dry-run --force-delete --quiet --user= --book= --password-command=", 0, 2, RunSync},
};

}  // namespace

bool Invocation::Has(std::string_view option) const {
  return std::find(options.begin(), options.end(), option) != options.end();
}

std::string Invocation::Value(std::string_view option) const {
  std::string value;
  for (const auto& [name, given] : values)
    if (name == option) value = given;
  return value;
}

std::span<const CommandSpec> Commands() { return kCommands; }

const CommandSpec* FindCommand(std::string_view name) {
  for (const CommandSpec& spec : kCommands)
    if (name == spec.name) return &spec;
  return nullptr;
}

bool TakesOption(const CommandSpec& spec, std::string_view option) {
  std::string_view rest = spec.options;
  while (!rest.empty()) {
    const std::size_t blank = std::min(rest.find(' '), rest.size());
    if (rest.substr(0, blank) == option) return true;
    rest.remove_prefix(std::min(blank + 1, rest.size()));
  }
  return false;
}

}  // namespace tolvane
