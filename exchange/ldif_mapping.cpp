#include "exchange/ldif_mapping.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "exchange/ascii_case.h"
#include "exchange/cp1252.h"

namespace tolvane {
namespace {

enum class Form {
  Text,    // the value is the property's whole text
  Part,    // one component of a structured value (N, ADR, ORG)
  Postal,  // an RFC 4517 postal address ("line $ line"): the street component, in lines
  Labeled, // an RFC 2079 labeled URI ("uri label"): the URI, and the label beside it
  Binary,  // a picture, a sound, a certificate: left out, as the vCard mapping leaves it
};

struct Place {
  const char* attribute;
  const char* property;
  const char* type = nullptr;  // the TEL, ADR or URL type that the attribute says
  Form form = Form::Text;
  int component = 0;  // of a Part
  int nth = -1;       // which occurrence export writes here, -1 for any
};

// Export writes a property to the first row that fits it; the rows after it with the same
// property, type and component are other programs' names for the same thing, read on import.
constexpr Place kPlaces[] = {
    {"cn", "FN"},
    {"commonName", "FN"},
    {"displayName", "FN"},
    {"sn", "N", nullptr, Form::Part, 0},
    {"surname", "N", nullptr, Form::Part, 0},
    {"givenName", "N", nullptr, Form::Part, 1},
    {"mozillaNickName", "NICKNAME"},
    {"xmozillanickname", "NICKNAME"},
    {"mail", "EMAIL", nullptr, Form::Text, 0, 0},
    {"mozillaSecondEmail", "EMAIL", nullptr, Form::Text, 0, 1},
    {"xmozillasecondemail", "EMAIL", nullptr, Form::Text, 0, 1},
    {"telephoneNumber", "TEL", "WORK"},
    {"homePhone", "TEL", "HOME"},
    {"mobile", "TEL", "CELL"},
    {"cellphone", "TEL", "CELL"},
    {"carphone", "TEL", "CELL"},
    {"pager", "TEL", "PAGER"},
    {"pagerphone", "TEL", "PAGER"},
    {"facsimiletelephonenumber", "TEL", "FAX"},
    {"fax", "TEL", "FAX"},
    {"homeFacsimileTelephoneNumber", "TEL", "FAX"},
    {"otherPhone", "TEL"},
    {"mozillaHomeStreet", "ADR", "HOME", Form::Part, 2},
    {"mozillaHomeStreet2", "ADR", "HOME", Form::Part, 1},
    {"mozillaHomeLocalityName", "ADR", "HOME", Form::Part, 3},
    {"mozillaHomeState", "ADR", "HOME", Form::Part, 4},
    {"mozillaHomePostalCode", "ADR", "HOME", Form::Part, 5},
    {"mozillaHomeCountryName", "ADR", "HOME", Form::Part, 6},
    {"homePostalAddress", "ADR", "HOME", Form::Postal, 2},
    {"postOfficeBox", "ADR", "WORK", Form::Part, 0},
    {"street", "ADR", "WORK", Form::Part, 2},
    {"streetaddress", "ADR", "WORK", Form::Part, 2},
    {"mozillaWorkStreet2", "ADR", "WORK", Form::Part, 1},
    {"l", "ADR", "WORK", Form::Part, 3},
    {"locality", "ADR", "WORK", Form::Part, 3},
    {"st", "ADR", "WORK", Form::Part, 4},
    {"region", "ADR", "WORK", Form::Part, 4},
    {"postalCode", "ADR", "WORK", Form::Part, 5},
    {"zip", "ADR", "WORK", Form::Part, 5},
    {"c", "ADR", "WORK", Form::Part, 6},
    {"countryname", "ADR", "WORK", Form::Part, 6},
    {"postalAddress", "ADR", "WORK", Form::Postal, 2},
    {"title", "TITLE"},
    {"businessRole", "ROLE"},
    {"o", "ORG", nullptr, Form::Part, 0},
    {"company", "ORG", nullptr, Form::Part, 0},
    {"ou", "ORG", nullptr, Form::Part, 1},
    {"department", "ORG", nullptr, Form::Part, 1},
    {"orgunit", "ORG", nullptr, Form::Part, 1},
    // Thunderbird's first web page is the one a card's web address without a type goes to.
    {"mozillaHomeUrl", "URL", "HOME"},
    {"homeurl", "URL", "HOME"},
    {"mozillaWorkUrl", "URL"},
    {"workurl", "URL"},
    {"labeledURI", "URL", nullptr, Form::Labeled},
    {"birthDate", "BDAY"},
    {"anniversary", "ANNIVERSARY"},
    {"description", "NOTE"},
    {"note", "NOTE"},
    {"nsAIMid", "X-AIM"},
    {"nscpaimscreenname", "X-AIM"},
    {"modifytimestamp", "REV"},
    {"jpegPhoto", "PHOTO", nullptr, Form::Binary},
    {"photo", "PHOTO", nullptr, Form::Binary},
    {"audio", "SOUND", nullptr, Form::Binary},
    {"userCertificate", "KEY", nullptr, Form::Binary},
    {"userSMIMECertificate", "KEY", nullptr, Form::Binary},
};

// Thunderbird's date of birth, in three attributes.
constexpr const char* kBirthParts[] = {"birthyear", "birthmonth", "birthday"};
constexpr std::string_view kNote = "description";
constexpr std::string_view kProducer = "PRODID";
// The label of a labeled URI, which the URL cannot hold.
constexpr char kUriLabel[] = "X-URI-LABEL";
constexpr const char* kObjectClasses[] = {"top", "person", "organizationalPerson", "inetOrgPerson",
                                          "mozillaAbPersonAlpha"};

const Place* PlaceOf(std::string_view attribute) {
  for (const Place& p : kPlaces)
    if (SameNoCase(attribute, p.attribute)) return &p;
  return nullptr;
}

// Ours, which no other program reads: the producer and the X- properties keep their names.
bool KeepsItsName(std::string_view name) { return StartsNoCase(name, "x-") || SameNoCase(name, kProducer); }

// An attribute no row knows, as a property name: X- and its name in upper case, with what a
// vCard name cannot hold as '-'.
std::string PropertyOfUnknown(std::string_view attribute) {
  std::string name = KeepsItsName(attribute) ? Upper(attribute) : "X-" + Upper(attribute);
  std::replace_if(name.begin(), name.end(), [](char c) { return c == '.' || c == '_'; }, '-');
  return name;
}

// "a $ b" of a postal address as lines; "\24" is a '$' and "\5C" a backslash.
std::string PostalLines(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '$') {
      while (!out.empty() && out.back() == ' ') out.pop_back();
      out += '\n';
      while (i + 1 < value.size() && value[i + 1] == ' ') ++i;
    } else if (value[i] == '\\' && i + 2 < value.size() && (value.substr(i + 1, 2) == "24")) {
      out += '$';
      i += 2;
    } else if (value[i] == '\\' && i + 2 < value.size() && SameNoCase(value.substr(i + 1, 2), "5C")) {
      out += '\\';
      i += 2;
    } else {
      out += value[i];
    }
  }
  return out;
}

std::string TwoDigits(std::string_view s) { return s.size() == 1 ? "0" + std::string(s) : std::string(s); }

// A structured property being put together from its attributes.
struct Building {
  std::size_t at;  // its place in the card
  std::string property, type;
  std::vector<std::string> parts;
  std::vector<bool> filled;
};

}  // namespace

std::optional<VCard> CardOfEntry(const LdifEntry& entry, bool utf8Only,
                                 std::vector<std::string>& leftOut, std::string& problem) {
  VCard card;
  card.line = entry.line;
  card.version = "3.0";
  std::vector<Building> building;
  std::string birth[3];
  std::size_t birthAt = std::string::npos, nicknameAt = std::string::npos;
  const auto add = [&](std::string name, std::string value, const char* type = nullptr) {
    VProperty p{"", std::move(name), {}, std::move(value)};
    if (type) p.params.push_back({"TYPE", type});
    card.properties.push_back(std::move(p));
  };
  for (const LdifAttribute& a : entry.attributes) {
    if (SameNoCase(a.name, "objectclass")) continue;
    if (a.url) {
      leftOut.push_back(a.name + ": a URL reference, not fetched");
      continue;
    }
    const Place* place = PlaceOf(a.name);
    if (place && place->form == Form::Binary) {
      card.properties.push_back({"", place->property, {{"ENCODING", "b"}}, {}});
      continue;
    }
    std::string value = a.value;
    if (!UndeclaredToUtf8(value, utf8Only)) {
      problem = "line " + std::to_string(a.line) + ": the value of " + a.name + " is not UTF-8 text";
      return std::nullopt;
    }
    const auto birthPart = std::find_if(std::begin(kBirthParts), std::end(kBirthParts),
                                        [&](const char* b) { return SameNoCase(a.name, b); });
    if (birthPart != std::end(kBirthParts)) {
      if (birthAt == std::string::npos) {
        birthAt = card.properties.size();
        add("BDAY", {});
      }
      birth[birthPart - std::begin(kBirthParts)] = value;
      continue;
    }
    if (!place) {
      add(PropertyOfUnknown(a.name), EscapeText(value));
      continue;
    }
    if (place->form == Form::Labeled) {
      const std::size_t space = std::min(value.find(' '), value.size());
      add(place->property, EscapeText(value.substr(0, space)), place->type);
      if (space < value.size()) add(kUriLabel, EscapeText(value.substr(space + 1)));
      continue;
    }
    if (place->form == Form::Text) {
      if (std::string_view(place->property) == "NICKNAME" && nicknameAt != std::string::npos) {
        card.properties[nicknameAt].value += ',' + EscapeText(value);
        continue;
      }
      if (std::string_view(place->property) == "NICKNAME") nicknameAt = card.properties.size();
      add(place->property, EscapeText(value), place->type);
      continue;
    }
    // A part goes into the property of its type being built, or a new one when it holds
    // that part already.
    const std::string type = place->type ? place->type : "";
    const auto c = static_cast<std::size_t>(place->component);
    auto it = std::find_if(building.begin(), building.end(), [&](const Building& b) {
      return b.property == place->property && b.type == type && !b.filled[c];
    });
    if (it == building.end()) {
      const std::size_t n = std::string_view(place->property) == "ADR" ? 7 : std::string_view(place->property) == "N" ? 5 : 2;
      building.push_back({card.properties.size(), place->property, type, std::vector<std::string>(n),
                          std::vector<bool>(n)});
      add(place->property, {}, place->type);
      it = building.end() - 1;
    }
    it->parts[c] = place->form == Form::Postal ? PostalLines(value) : value;
    it->filled[c] = true;
  }
  for (const Building& b : building) card.properties[b.at].value = JoinValue(b.parts);
  if (birthAt != std::string::npos) {
    std::string& bday = card.properties[birthAt].value;
    bday = birth[0].empty() ? "--" : birth[0] + "-";
    bday += TwoDigits(birth[1]) + "-" + TwoDigits(birth[2]);
    if (birth[1].empty() && birth[2].empty()) bday = birth[0];
    bday = EscapeText(bday);  // parts that are no numbers are text, with its line breaks
  }
  return card;
}

namespace {

bool IsDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "YYYY-MM-DD" or "--MM-DD": what the three birth attributes say back exactly. The year, if
// any, and the "MM-DD" that follows it.
bool SplitsIntoBirthParts(std::string_view date, std::string_view& year, std::string_view& monthDay) {
  if (date.starts_with("--")) year = {};
  else if (date.size() == 10 && IsDigits(date.substr(0, 4)) && date[4] == '-') year = date.substr(0, 4);
  else return false;
  monthDay = date.substr(date.size() - 5);
  return date.size() == year.size() + (year.empty() ? 7 : 6) && monthDay[2] == '-' &&
         IsDigits(monthDay.substr(0, 2)) && IsDigits(monthDay.substr(3, 2));
}

// A value of a dn (RFC 4514): ',', '+', '"', '\', '<', '>', ';' and '=' take a backslash, and
// so do a leading '#' or space and a trailing space.
std::string DnValue(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    const bool edge = (i == 0 && (c == '#' || c == ' ')) || (i + 1 == value.size() && c == ' ');
    if (edge || std::string_view(",+\"\\<>;=").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// The row export writes a property to: the first of its property, type and component (for a
// TEL, a CELL before a HOME or WORK), and for an e-mail address its occurrence.
const Place* PlaceFor(std::string_view property, const VProperty& p, int component, int nth) {
  for (const Place& place : kPlaces) {
    if (property != place.property || place.form == Form::Postal || place.form == Form::Binary ||
        place.form == Form::Labeled)
      continue;
    if (place.form == Form::Part && place.component != component) continue;
    if (place.nth >= 0 && place.nth != nth) continue;
    if (place.type && !p.HasType(place.type)) continue;
    return &place;
  }
  return nullptr;
}

// The types by which a TEL is written, most telling first; a telephone of none of them (a
// voice one) goes to the work number, then the home one, then the work one again.
constexpr const char* kTelTypes[] = {"FAX", "PAGER", "CELL", "HOME", "WORK"};

}  // namespace

std::string EntryOfCard(const VCard& card) {
  std::string body, notes;
  std::string fn, mail;
  int emails = 0, voices = 0;
  std::vector<std::string> structured;  // "ADR HOME": at most one of each goes to attributes
  const auto extra = [&](const VProperty& p, std::string_view text) {
    if (!text.empty()) notes += LdifLine(kNote, p.name + ": " + std::string(text));
  };
  for (const VProperty& p : card.properties) {
    if (p.IsBinary()) continue;
    const std::string text = UnescapeText(p.value);
    if (p.name == "FN" && fn.empty()) fn = text;
    if (p.name == "EMAIL" && mail.empty()) mail = text;
    if (KeepsItsName(p.name) && !PlaceFor(p.name, p, 0, -1)) {
      body += LdifLine(p.name, text);
      continue;
    }
    std::string_view year, monthDay;
    if (p.name == "BDAY" && SplitsIntoBirthParts(text, year, monthDay)) {
      if (!year.empty()) body += LdifLine(kBirthParts[0], year);
      body += LdifLine(kBirthParts[1], monthDay.substr(0, 2));
      body += LdifLine(kBirthParts[2], monthDay.substr(3, 2));
      continue;
    }
    if (p.name == "NICKNAME") {
      const char* attribute = PlaceFor("NICKNAME", p, 0, -1)->attribute;
      for (const std::string& nick : SplitValue(p.value, ',')) body += LdifLine(attribute, nick);
      continue;
    }
    if (p.name == "N" || p.name == "ADR" || p.name == "ORG") {
      std::string type;
      if (p.name == "ADR") type = p.HasType("WORK") ? "WORK" : p.HasType("HOME") ? "HOME" : "";
      if (p.name == "ADR" && type.empty())
        type = std::find(structured.begin(), structured.end(), "ADR HOME") == structured.end() ? "HOME" : "WORK";
      const std::string key = p.name + " " + type;
      const bool taken = std::find(structured.begin(), structured.end(), key) != structured.end();
      structured.push_back(key);
      const std::vector<std::string> parts = SplitValue(p.value, ';');
      VProperty typed{"", p.name, {{"TYPE", type}}, {}};
      for (std::size_t c = 0; c < parts.size(); ++c) {
        const Place* place = taken ? nullptr : PlaceFor(p.name, typed, static_cast<int>(c), -1);
        if (place) {
          if (!parts[c].empty()) body += LdifLine(place->attribute, parts[c]);
        } else {
          extra(p, parts[c]);
        }
      }
      continue;
    }
    if (p.name == "TEL") {
      const auto typed = std::find_if(std::begin(kTelTypes), std::end(kTelTypes),
                                      [&](const char* t) { return p.HasType(t); });
      VProperty as{"", "TEL", {}, {}};
      if (typed != std::end(kTelTypes)) as.params.push_back({"TYPE", *typed});
      else as.params.push_back({"TYPE", voices++ == 1 ? "HOME" : "WORK"});
      body += LdifLine(PlaceFor("TEL", as, 0, -1)->attribute, text);
      continue;
    }
    // The second e-mail address has an attribute of its own; the others share the first's.
    const int nth = p.name != "EMAIL" ? -1 : emails++ == 1 ? 1 : 0;
    // A web address that is not a home one is the work one, which Thunderbird reads first.
    const Place* place = p.name == "URL" && !p.HasType("HOME")
                             ? PlaceFor("URL", {"", "URL", {{"TYPE", "WORK"}}, {}}, 0, -1)
                             : PlaceFor(p.name, p, 0, nth);
    if (place) body += LdifLine(place->attribute, text);
    else extra(p, text);
  }
  std::string dn = "cn=" + DnValue(fn);
  if (!mail.empty()) dn += ",mail=" + DnValue(mail);
  std::string out = LdifLine("dn", dn);
  for (const char* objectClass : kObjectClasses) out += LdifLine("objectclass", objectClass);
  out += body;
  out += notes;
  out += '\n';
  return out;
}

}  // namespace tolvane
