#pragma once
// LDIF (RFC 2849) as the address books of mail programs write it: entries of "attribute:
// value" lines, separated by empty lines, each beginning with its "dn:". The syntax only;
// what the attributes mean to a card is ldif_mapping.h's.
//
// The reader takes LF or CR LF, folded lines (a line beginning with one space goes on the one
// before), comment lines ("#", folded too), a "version:" line, base64 values ("attr:: ...")
// and attribute options ("userCertificate;binary"). A URL reference ("attr:< file:///...") is
// never fetched: the attribute is kept with `url` set and no value. An entry with a
// "changetype" other than add, a line that is no "attribute: value", a base64 value that does
// not decode, or a value or an entry over its bound (input_limits.h) is Damaged, named by the
// line where it begins, and reading goes on after it. Values are bytes as the file holds them.
//
// The writer writes what every reader takes: LF line ends, lines folded at 76 octets, base64
// for every value that is not a SAFE-STRING (anything beyond ASCII, a line break, a leading
// space, ':' or '<', a trailing space), and an empty line after each entry.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/byte_source.h"

namespace tolvane {

struct LdifAttribute {
  std::string name;   // as written, without its options: "mozillaSecondEmail"
  std::string value;  // decoded: the bytes of the value; empty for a URL reference
  std::size_t line = 0;
  bool url = false;   // "attr:< url": a reference left unread
};

struct LdifEntry {
  std::size_t line = 0;  // of its first line, from 1
  std::string dn;
  std::vector<LdifAttribute> attributes;  // in file order; dn, changetype and control left out
};

class LdifReader {
 public:
  // `firstLine` is the number of the input's first line, for an input that is a part of a file.
  explicit LdifReader(ByteSource source, std::size_t firstLine = 1);
  ~LdifReader();

  enum class Result {
    Entry,    // `entry` holds the next entry
    Damaged,  // `entry.line` is where it began, `problem` says why ("line 7: ..."); reading
              // goes on after it
    End,      // nothing more (or reading failed: see error())
  };
  Result Next(LdifEntry& entry, std::string& problem);
  // 0, or the -errno of the source's failure that ended the input.
  int error() const;

 private:
  class Lines;  // the unfolded lines of the input
  std::unique_ptr<Lines> lines_;
};

// The value of `name` in LDIF: "name: value", or "name:: base64" for a value that is not a
// SAFE-STRING; folded at 76 octets, each line ended by LF.
std::string LdifLine(std::string_view name, std::string_view value);

// Base64 of `bytes`, and its decoding (blanks skipped); false for text that is not base64.
std::string EncodeBase64(std::string_view bytes);
bool DecodeBase64(std::string_view text, std::string& out);

}  // namespace tolvane
