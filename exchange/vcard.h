#pragma once
// vCard 2.1, 3.0 and 4.0 (RFC 2425/2426, RFC 6350, and the vCard 2.1 of phones) as a list of
// properties: the syntax only. What the properties mean to our record kinds is
// vcard_mapping.h's.
//
// The reader is tolerant: it unfolds lines (CR LF, LF or CR alone, continued by a space or a
// tab; vCard 2.1 quoted-printable soft line breaks and base64 ended by an empty line), decodes
// QUOTED-PRINTABLE and the CHARSET parameter (UTF-8, ISO-8859-1, Windows-1252, or any other
// that ICU knows; with none, UTF-8, and a value in which no character beyond ASCII is UTF-8 as
// Windows-1252) into UTF-8, takes lower-case names, quoted parameter values, vCard 2.1's bare
// types ("TEL;HOME;FAX"), group prefixes ("item1.EMAIL"), a missing VERSION, byte-order marks
// at the start of lines and several cards in one input. A line without ':' inside a card is
// left out and the card kept; a card without END, or cut by a new BEGIN, is Damaged, and so is
// one with a value that is not text of its character set: bytes that are not UTF-8 in a value
// of CHARSET=UTF-8, of vCard 4.0, of a file known to be Unicode, or mixed with UTF-8. Memory
// stays bounded (input_limits.h): a property over its bound damages its card (a picture that
// large is dropped instead), and so does a card over its own.
// The writer is strict: CR LF, folded at 75 octets without splitting a UTF-8
// character, BEGIN, VERSION, N, FN and END always present.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/byte_source.h"

namespace tolvane {

struct VParam {
  std::string name;   // upper case; "TYPE" for a vCard 2.1 bare type
  std::string value;  // without quotes; a list ("HOME,WORK") kept as written
};

struct VProperty {
  std::string group;  // "item1" of "item1.EMAIL", as written; empty without a group
  std::string name;   // upper case: "EMAIL", "X-ABLABEL"
  std::vector<VParam> params;
  // UTF-8 text, unfolded, with QUOTED-PRINTABLE and the CHARSET decoded, but with the vCard
  // escapes (\n \, \; \\) still in place, since only the property's structure says where a
  // ';' or ',' separates components; SplitValue and UnescapeText take them out. A BASE64 or
  // ENCODING=b value (a picture, a sound, a key) is kept as written, its folding and blanks
  // removed. Once a text is decoded, its CHARSET and QUOTED-PRINTABLE (8BIT, 7BIT) ENCODING
  // parameters are left out of `params`: they told of bytes that are gone.
  std::string value;

  // Whether a TYPE parameter (or a vCard 2.1 bare type) holds `type`, in any case; a TYPE
  // value may be a comma-separated list ("TYPE=HOME,VOICE" or "TYPE=\"home,voice\"").
  bool HasType(std::string_view type) const;
  // The value of the first parameter named `name` (any case), or empty.
  std::string Param(std::string_view name) const;
  // Whether the value is base64 (ENCODING=b, ENCODING=BASE64, or a 4.0 data: URI with
  // ";base64" and no ENCODING parameter in a PHOTO, LOGO, SOUND or KEY).
  bool IsBinary() const;
};

struct VCard {
  std::size_t line = 0;    // the line of its BEGIN:VCARD in the input, from 1
  std::string version;     // "2.1", "3.0", "4.0", or empty when the card has no VERSION
  std::vector<VProperty> properties;  // in input order; BEGIN, END and VERSION left out

  // The first property named `name` (upper case), or nullptr.
  const VProperty* Find(std::string_view name) const;
  // The Apple label of a property of a group, its X-ABLabel ("_$!<Mobile>!$_" is Apple's own
  // "Mobile"), unescaped; empty for none.
  std::string LabelOf(const VProperty& p) const;
};

// Splits a value on every `separator` that is not escaped by a backslash and takes the
// escapes out of each part: "a\;b;c\nd" split on ';' gives "a;b" and "c" LF "d". "\n" and
// "\N" give LF; "\," "\;" "\\" give the character; any other escaped character is kept
// with its backslash dropped.
std::vector<std::string> SplitValue(std::string_view value, char separator);
// The value with its escapes taken out, as one text.
std::string UnescapeText(std::string_view value);
// A text escaped for a value: backslash, ';' and ',' get a backslash, a line break (CR LF,
// CR or LF) becomes "\n".
std::string EscapeText(std::string_view text);
// The same, appended to `out`.
void AppendEscaped(std::string& out, std::string_view text);
// Components escaped one by one and joined by `separator` (';' for N and ADR).
std::string JoinValue(std::span<const std::string> components, char separator = ';');

class VCardReader {
 public:
  // `firstLine` is the number of the input's first line, for an input that is a part of a file;
  // `utf8Only` for a file known to be Unicode (by its byte-order mark), whose every value is
  // UTF-8 or refused.
  explicit VCardReader(ByteSource source, std::size_t firstLine = 1, bool utf8Only = false);

  enum class Result {
    Card,     // `card` holds the next card
    Damaged,  // a card that cannot be read: `card.line` is where it began, `problem` says why;
              // the reader goes on after it
    End,      // nothing more (or reading failed: see error())
  };
  Result Next(VCard& card, std::string& problem);
  // 0, or the -errno of the source's failure that ended the input.
  int error() const { return error_; }

 private:
  struct Line {
    std::string text;  // without its line end
    std::size_t number = 0;
    bool tooLong = false;  // cut at the bound of a property
  };
  void Fill();
  bool ReadLine(Line& line);     // one physical line
  bool TakeLine(Line& line);     // the line read ahead, or the next one
  bool PeekLine();               // reads ahead into pending_
  // One unfolded line. When its head had to be read to know how the line goes on, `prop`
  // holds that head and `valueAt` is where the value begins; otherwise `valueAt` is npos.
  bool NextLogical(Line& line, VProperty& prop, std::size_t& valueAt);
  // The next unfolded line and, `parsed` when it has a ':', its property.
  bool NextProperty(Line& line, VProperty& prop, bool& parsed);
  ByteSource source_;
  bool utf8Only_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool atEnd_ = false;
  int error_ = 0;
  std::size_t lineNumber_ = 0;
  bool pendingValid_ = false;
  Line pending_;
  bool beginPending_ = false;  // a BEGIN:VCARD seen inside the card before
  std::size_t beginLine_ = 0;
  // The line and property being read, kept between calls so that their strings keep their room.
  Line line_;
  VProperty prop_;
  std::vector<VProperty> spare_;  // properties of cards before, whose strings keep their room
};

enum class VCardVersion { V3, V4 };

// One card as text: BEGIN:VCARD, VERSION, the properties in order (values are written as they
// stand, so they must be escaped already: use EscapeText or JoinValue), END:VCARD, every line
// ended by CR LF and folded at 75 octets. N and FN are added, empty, after VERSION when the
// card lacks them; VERSION, BEGIN and END properties in `card` are not written. Parameter
// values holding ':', ';' or ',' are quoted; the double quotes and line breaks a parameter
// value cannot hold are left out, and a line break in a value is written as "\n" (left out
// of a binary one).
std::string WriteCard(const VCard& card, VCardVersion version);
// A content line (of a vCard or an iCalendar file) appended to `out` with its CR LF, folded at
// 75 octets: every continuation starts with a space counted in them, and no fold falls inside
// a UTF-8 character (unless the bytes there are no UTF-8 at all).
void AppendFoldedLine(std::string& out, std::string_view line);

}  // namespace tolvane
