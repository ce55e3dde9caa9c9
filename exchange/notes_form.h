#pragma once
// The one form in which a record's notes keep what a card says beyond our fields, so that an
// export gives the card back its properties. Import writes these lines, export and the sync
// read them; a notes line not in this form is the user's own text and goes out as NOTE.
//
//   Phone (work, cell): +49 30 1234567     a property: its caption, its kinds, its value
//   X-SKYPE: maren.l                       an X- property goes by its own name
//   Address (work): ; ; Kaj 1; Göteborg; ; 411 04; Sweden
//   Middle name: Quentin                   a part of N, ADR or ORG that no field holds
//   Types: Phone 1 (cell); E-mail (work)   the kinds of the values our fields hold
//   UID: urn:uuid:1b4e28ba-2fa1-11d2-883f-0016d3cca427
//   Address line 2: Building 3             the second line of a field's value
//
// The kinds in brackets are type words in lower case ("home", "work", "cell", "pref": see
// IsTypeWord) and, for any other word, the Apple label of the value ("Phone (Büro): ...").
// A value is the text as it stands, with "\\" for a backslash and "\n" for a line break; the
// parts of a structured value (ADR, N, ORG, GENDER) are joined by "; " and a list (NICKNAME,
// CATEGORIES) by ", ", a ';' or ',' inside a part written "\;" or "\,".

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// What the notes say of a value besides the value itself.
struct ValueKinds {
  std::vector<std::string> types;  // lower case, each a type word
  std::string label;               // an Apple label, or empty
  bool empty() const { return types.empty() && label.empty(); }
  bool operator==(const ValueKinds&) const = default;
};

// Where a caption of the form sends its value.
struct NotesCaption {
  const char* caption;   // "Phone"
  const char* property;  // "TEL"
  // -1: the whole value; otherwise the part of the first such property that the line fills
  // (a middle name is part 2 of N). For a part, `separator` is that property's.
  int component = -1;
};

// The caption of a property's value in the notes ("Phone" for TEL), or nullptr for a property
// that goes by its own name (an X- property) or has no caption.
const char* CaptionOfProperty(std::string_view property);
// The caption of part `component` of a property (N's 2: "Middle name"), or nullptr.
const char* CaptionOfPart(std::string_view property, std::size_t component);
// What a caption of the form stands for; nullptr for a text that is none.
const NotesCaption* FindNotesCaption(std::string_view caption);

// ';' for a structured value, ',' for a list, 0 for one text.
char SeparatorOfProperty(std::string_view property);

// Whether a word in brackets is a type ("cell") rather than a label.
bool IsTypeWord(std::string_view word);

struct NotesProperty {
  std::string property;  // the vCard name: "TEL", "X-SKYPE"
  int component = -1;    // as NotesCaption's
  ValueKinds kinds;
  std::vector<std::string> parts;  // the value's parts, escapes taken out; one for one text
};

// The line as a property, or nothing when it is not in the form.
std::optional<NotesProperty> ReadNotesProperty(std::string_view line);
// The line for a property's value, its parts already without escapes; `caption` as
// CaptionOfProperty or CaptionOfPart say, or the property's own name. Trailing empty parts of
// a structured value are left out.
std::string NotesPropertyLine(std::string_view caption, const ValueKinds& kinds,
                              std::span<const std::string> parts, char separator);

// The kinds of the values that our fields hold, by the field's caption in the Types line.
struct FieldKinds {
  std::string field;  // "Phone 1", "Phone 2", "Fax", "E-mail", "Web site", "Address", "Organization"
  ValueKinds kinds;
};
// The Types line, or empty when no field has kinds.
std::string TypesLine(std::span<const FieldKinds> fields);
// The entries of a Types line, or nothing when the line is not one.
std::optional<std::vector<FieldKinds>> ReadTypesLine(std::string_view line);

// A field's value that held line breaks: the field keeps its first line, and each further
// line is a notes line "Address line 2: Building 3" under the field's notes name.
std::string ContinuationLine(std::string_view fieldName, std::size_t number, std::string_view text);
struct Continuation {
  std::string fieldName;  // "Address"
  std::string text;
};
std::optional<Continuation> ReadContinuationLine(std::string_view line);

inline constexpr char kUidCaption[] = "UID";
// "UID: value", or nothing.
std::optional<std::string> ReadUidLine(std::string_view line);
std::string UidLine(std::string_view uid);

}  // namespace tolvane
