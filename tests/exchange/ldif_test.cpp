// LDIF: the syntax as tables (base64, folding, comments, line ends, a value with a leading
// space, an entry cut short, an unknown attribute), a Thunderbird and an Evolution address
// book read field by field, records that come back as themselves, and import of LDIF files.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "contacts/record_kind.h"
#include "exchange/cp1252.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "exchange/ldif.h"
#include "exchange/ldif_mapping.h"
#include "exchange/vcard_mapping.h"
#include "support/temp_dir.h"

namespace tolvane {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// "name=value" of each attribute, with "<url>" for a URL reference; "damaged at N: problem"
// for an entry that cannot be read.
std::vector<std::string> Read(std::string_view text, std::size_t piece = 1 << 16) {
  LdifReader reader(MemorySource(text, piece));
  LdifEntry entry;
  std::string problem;
  std::vector<std::string> out;
  for (;;) {
    const auto result = reader.Next(entry, problem);
    if (result == LdifReader::Result::End) break;
    if (result == LdifReader::Result::Damaged) {
      out.push_back("damaged at " + std::to_string(entry.line) + ": " + problem);
      continue;
    }
    out.push_back("entry at " + std::to_string(entry.line) + ": dn=" + entry.dn);
    for (const LdifAttribute& a : entry.attributes)
      out.push_back(a.name + "=" + (a.url ? "<url>" : a.value));
  }
  return out;
}

struct SyntaxCase {
  const char* what;
  std::string text;
  std::vector<std::string> read;
};

TEST(LdifReader, ReadsTheSyntaxOfRfc2849) {
  const SyntaxCase cases[] = {
      {"LF", "dn: cn=A\nmail: a@example.org\n",
       {"entry at 1: dn=cn=A", "mail=a@example.org"}},
      {"CR LF, two entries", "dn: cn=A\r\ncn: A\r\n\r\ndn: cn=B\r\ncn: B\r\n",
       {"entry at 1: dn=cn=A", "cn=A", "entry at 4: dn=cn=B", "cn=B"}},
      {"folded lines", "dn: cn=Lo\n ng\ndescription: one\n  two\n",
       {"entry at 1: dn=cn=Long", "description=one two"}},
      {"comments, also folded, and a version", "version: 1\n# a comment\n  folded on\ndn: cn=A\n#x\ncn: A\n",
       {"entry at 4: dn=cn=A", "cn=A"}},
      {"base64, a non-ASCII value", "dn:: Y249w4lsaXNl\ncn:: w4lsaXNl\n",
       {"entry at 1: dn=cn=\xC3\x89lise", "cn=\xC3\x89lise"}},
      {"base64 keeps a leading space and a line break", "dn: cn=A\ndescription:: IGEKYg==\n",
       {"entry at 1: dn=cn=A", "description= a\nb"}},
      {"an empty value and blanks after the colon", "dn: cn=A\ntelephoneNumber:\nmail:    x@y\n",
       {"entry at 1: dn=cn=A", "telephoneNumber=", "mail=x@y"}},
      {"attribute options", "dn: cn=A\ncn;lang-de: Anna\n", {"entry at 1: dn=cn=A", "cn=Anna"}},
      {"a URL reference is not fetched", "dn: cn=A\njpegPhoto:< file:///etc/passwd\n",
       {"entry at 1: dn=cn=A", "jpegPhoto=<url>"}},
      {"changetype add is an entry, modify a damaged one",
       "dn: cn=A\nchangetype: add\ncn: A\n\ndn: cn=B\nchangetype: modify\nreplace: cn\ncn: B\n-\n\ndn: cn=C\ncn: C\n",
       {"entry at 1: dn=cn=A", "cn=A",
        "damaged at 5: line 6: a change (changetype: modify) to an entry that the file does not hold",
        "entry at 11: dn=cn=C", "cn=C"}},
      {"a line that is no attribute", "dn: cn=A\nnot an attribute\ncn: A\n\ndn: cn=B\ncn: B\n",
       {"damaged at 1: line 2: \"not an attribute\" is not \"attribute: value\"", "entry at 5: dn=cn=B", "cn=B"}},
      {"base64 cut short", "dn: cn=A\ncn:: w4lsaX\n\ndn: cn=B\ncn: B\n",
       {"damaged at 1: line 2: the base64 value of cn is cut short or not base64", "entry at 4: dn=cn=B", "cn=B"}},
      {"an entry cut short after its dn", "dn: cn=A\ncn: A\n\ndn: cn=B",
       {"entry at 1: dn=cn=A", "cn=A", "damaged at 4: line 4: the entry ends before its first attribute"}},
      {"a byte-order mark and empty lines before the first entry", "\xEF\xBB\xBF\n\n\ndn: cn=A\ncn: A\n\n\n",
       {"entry at 4: dn=cn=A", "cn=A"}},
      {"an unknown attribute is kept", "dn: cn=A\nmozillaUseHtmlMail: false\n",
       {"entry at 1: dn=cn=A", "mozillaUseHtmlMail=false"}},
      // An empty dn is a dn read: what follows it is the entry's, a version line or a dn too.
      {"a version attribute after an empty dn", "dn:\nversion: 2\ncn: A\n",
       {"entry at 1: dn=", "version=2", "cn=A"}},
      {"a dn attribute after an empty dn", "dn:\ndn:: AA==\n", {"entry at 1: dn=", std::string("dn=\0", 4)}},
  };
  for (const SyntaxCase& c : cases) {
    EXPECT_EQ(Read(c.text), c.read) << c.what;
    EXPECT_EQ(Read(c.text, 1), c.read) << c.what << ", read a byte at a time";
  }
}

TEST(LdifWriter, WritesBase64ForWhatIsNoSafeString) {
  const struct {
    std::string value, line;
  } cases[] = {
      {"plain text, with: colons", "cn: plain text, with: colons\n"},
      {"", "cn:\n"},
      {" leading space", "cn:: IGxlYWRpbmcgc3BhY2U=\n"},
      {":colon", "cn:: OmNvbG9u\n"},
      {"<less", "cn:: PGxlc3M=\n"},
      {"trailing ", "cn:: dHJhaWxpbmcg\n"},
      {"\xC3\x89lise", "cn:: w4lsaXNl\n"},
      {"two\r\nlines", "cn:: dHdvDQpsaW5lcw==\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(LdifLine("cn", c.value), c.line) << c.value;
}

TEST(LdifWriter, FoldsAt76OctetsAndReadsBackEveryValue) {
  const std::string values[] = {std::string(200, 'x'), std::string(75, 'y'), "\xC3\xA9" + std::string(150, 'z'),
                                " a\r\nb ", std::string(1, '\x7F'), "#not a comment", "a\tb"};
  for (const std::string& value : values) {
    const std::string line = LdifLine("description", value);
    for (std::size_t at = 0, end; at < line.size(); at = end + 1) {
      end = line.find('\n', at);
      EXPECT_LE(end - at, 76u) << line;
    }
    EXPECT_EQ(Read("dn: cn=A\n" + line), (std::vector<std::string>{"entry at 1: dn=cn=A", "description=" + value}));
  }
}

// The contact that the one entry of `ldif` becomes; `leftOut` gets what was not read.
ForeignContact ContactOf(std::string_view ldif, bool utf8Only, std::vector<std::string>* leftOut = nullptr) {
  LdifReader reader(MemorySource(ldif));
  LdifEntry entry;
  std::string problem;
  EXPECT_EQ(reader.Next(entry, problem), LdifReader::Result::Entry) << problem << ldif;
  std::vector<std::string> left;
  const auto card = CardOfEntry(entry, utf8Only, left, problem);
  EXPECT_TRUE(card) << problem;
  EXPECT_EQ(reader.Next(entry, problem), LdifReader::Result::End);
  if (leftOut) *leftOut = left;
  return ContactOfCard(card.value_or(VCard{}));
}

// The same, stored as import stores it (Windows-1252, line breaks of one-line fields in the
// notes).
Record Imported(std::string_view ldif, std::vector<std::string>* leftOut = nullptr) {
  const ForeignContact contact = ContactOf(ldif, false, leftOut);
  std::string why;
  const auto record = StorableContact(contact, why);
  EXPECT_TRUE(record) << why;
  return record.value_or(Record{});
}

std::string Field(const Record& r, const char* name) { return Cp1252ToUtf8(r.fields[FieldIndex(r.kind, name)]); }

// A Thunderbird address book entry as its LDIF export lays one out: the names, two e-mail
// addresses, five telephones, a home and a work address, the job, two web pages, a date of
// birth in three attributes, custom fields and the notes, with the non-ASCII ones in base64.
constexpr char kThunderbird[] =
    "dn: cn=J\xC3\xB6rg Meyer,mail=joerg@example.de\n"
    "objectclass: top\n"
    "objectclass: person\n"
    "objectclass: organizationalPerson\n"
    "objectclass: inetOrgPerson\n"
    "objectclass: mozillaAbPersonAlpha\n"
    "givenName:: SsO2cmc=\n"
    "sn: Meyer\n"
    "cn:: SsO2cmcgTWV5ZXI=\n"
    "mozillaNickName: Jo\n"
    "mail: joerg@example.de\n"
    "mozillaSecondEmail: jm@example.net\n"
    "nsAIMid: joergm\n"
    "mozillaUseHtmlMail: false\n"
    "modifytimestamp: 1700000000\n"
    "telephoneNumber: +49 30 1234567\n"
    "homePhone: +49 30 7654321\n"
    "facsimiletelephonenumber: +49 30 1234568\n"
    "pager: 0190 55555\n"
    "mobile: +49 170 1234567\n"
    "mozillaHomeStreet:: S8O2cGVuaWNrZXIgU3RyLiA1\n"
    "mozillaHomeStreet2: Hinterhaus\n"
    "mozillaHomeLocalityName: Berlin\n"
    "mozillaHomeState: Berlin\n"
    "mozillaHomePostalCode: 10117\n"
    "mozillaHomeCountryName: Germany\n"
    "street: Friedrichstr. 100\n"
    "mozillaWorkStreet2: 3. OG\n"
    "l: Berlin\n"
    "st: BE\n"
    "postalCode: 10115\n"
    "c: DE\n"
    "title: Projektleiter\n"
    "ou: Entwicklung\n"
    "o: Beispiel GmbH\n"
    "mozillaWorkUrl: https://example.de/\n"
    "mozillaHomeUrl: https://joerg.example.net/\n"
    "birthyear: 1975\n"
    "birthmonth: 4\n"
    "birthday: 23\n"
    "mozillaCustom1: Tennis\n"
    "description:: TWFnIGtlaW5lbiBLYWZmZWUuCkxpZWJlciBUZWUu\n"
    "\n";

TEST(LdifImport, AThunderbirdEntryFillsItsFields) {
  const Record r = Imported(kThunderbird);
  ASSERT_EQ(r.kind, RecordKind::Person);
  const std::pair<const char*, const char*> fields[] = {
      {"firstname1", "J\xC3\xB6rg"}, {"lastname1", "Meyer"}, {"nick1", "Jo"},
      {"email1", "joerg@example.de"}, {"phone1", "+49 30 1234567"}, {"phone2", "+49 30 7654321"},
      {"fax1", "+49 30 1234568"}, {"address1", "K\xC3\xB6penicker Str. 5"}, {"apt1", "Hinterhaus"},
      {"city1", "Berlin"}, {"state1", "Berlin"}, {"zip1", "10117"}, {"country1", "Germany"},
      {"title1", "Projektleiter"}, {"company1", "Beispiel GmbH"}, {"ws1", "https://example.de/"},
      {"dob1", "1975-04-23"},
  };
  for (const auto& [field, value] : fields) EXPECT_EQ(Field(r, field), value) << field;
  // What has no field is in the notes, each value once; the entry's own notes come first.
  const std::string notes = Cp1252ToUtf8(r.notes);
  EXPECT_TRUE(notes.starts_with("Mag keinen Kaffee.\r\nLieber Tee.")) << notes;
  for (const char* value : {"jm@example.net", "joergm", "0190 55555", "+49 170 1234567", "Friedrichstr. 100",
                            "3. OG", "10115", "Entwicklung", "https://joerg.example.net/", "Tennis", "false"})
    EXPECT_THAT(notes, HasSubstr(value));
  for (const char* value : {"1700000000", "mozillaAbPersonAlpha", "joerg@example.de", "+49 30 1234567"})
    EXPECT_THAT(notes, Not(HasSubstr(value)));
}

// An Evolution entry: its own object class and attributes, a postal address of "$" lines, the
// date of birth in one attribute, the web address as a labeled URI, a picture and a URL
// reference that is not fetched.
constexpr char kEvolution[] =
    "version: 1\n"
    "\n"
    "dn: uid=pas-id-5F1A,ou=contacts\n"
    "objectClass: top\n"
    "objectClass: person\n"
    "objectClass: organizationalPerson\n"
    "objectClass: inetOrgPerson\n"
    "objectClass: evolutionPerson\n"
    "cn: Ana Souza\n"
    "givenName: Ana\n"
    "sn: Souza\n"
    "fileAs: Souza, Ana\n"
    "mail: ana@example.com.br\n"
    "telephoneNumber: +55 11 3333 4444\n"
    "mobile: +55 11 99999 8888\n"
    "homePostalAddress: Rua das Flores 12 $ S\xC3\xA3o Paulo - SP $ 01000-000\n"
    "o: Exemplo Ltda\n"
    "title: Arquiteta\n"
    "labeledURI: https://ana.example.com.br/ Ana's page\n"
    "birthDate: 1981-11-30\n"
    "anniversary: 2008-06-14\n"
    "note:: Q29uaGVjaWRhIG5vIGNvbmdyZXNzbw==\n"
    "jpegPhoto:: /9j/4AAQSkZJRgABAQ==\n"
    "userCertificate;binary:< file:///tmp/ana.der\n"
    "\n";

// Thunderbird's three birth attributes are one BDAY; parts that are no numbers stay the text
// they are, backslashes and line breaks too, rather than being read as a vCard's escapes.
TEST(LdifImport, BirthPartsThatAreNoNumbersAreKeptAsText) {
  struct Case {
    const char* year;  // base64 of each, so that any byte can be in them
    const char* month;
    const char* day;
    std::string dob;
  };
  const Case cases[] = {
      {"MTk4MA==", "Nw==", "NA==", "1980-07-04"},                    // 1980 7 4
      {"MTlcbjgw", "Nw==", "NA==", "19\\n80-07-04"},                // 19\n80
      {"MTksODA7", "Nw==", "NA==", "19,80;-07-04"},                   // 19,80;
      {"MTk4MA0=", "Nw==", "NA==", "1980\n-07-04"},                  // 1980 and a CR
  };
  for (const Case& c : cases) {
    const std::string ldif = std::string("dn: cn=A\ncn: A\nbirthyear:: ") + c.year + "\nbirthmonth:: " + c.month +
                             "\nbirthday:: " + c.day + "\n\n";
    const ForeignContact contact = ContactOf(ldif, false, nullptr);
    const std::string dob = contact.record.fields[FieldIndex(contact.record.kind, "dob1")];
    EXPECT_EQ(dob, c.dob) << c.year;
  }
}

TEST(LdifImport, AnEvolutionEntryFillsItsFields) {
  std::vector<std::string> leftOut;
  const Record r = Imported(kEvolution, &leftOut);
  ASSERT_EQ(r.kind, RecordKind::Person);
  const std::pair<const char*, const char*> fields[] = {
      {"firstname1", "Ana"}, {"lastname1", "Souza"}, {"email1", "ana@example.com.br"},
      {"phone1", "+55 11 3333 4444"}, {"phone2", "+55 11 99999 8888"}, {"address1", "Rua das Flores 12"},
      {"company1", "Exemplo Ltda"}, {"title1", "Arquiteta"}, {"ws1", "https://ana.example.com.br/"},
      {"dob1", "1981-11-30"},
  };
  for (const auto& [field, value] : fields) EXPECT_EQ(Field(r, field), value) << field;
  const std::string notes = Cp1252ToUtf8(r.notes);
  EXPECT_TRUE(notes.starts_with("Conhecida no congresso")) << notes;
  for (const char* value : {"S\xC3\xA3o Paulo - SP", "01000-000", "2008-06-14", "Souza, Ana", "Ana's page"})
    EXPECT_THAT(notes, HasSubstr(value));
  EXPECT_THAT(notes, Not(HasSubstr("evolutionPerson")));
  EXPECT_THAT(leftOut, ::testing::ElementsAre("userCertificate: a URL reference, not fetched"));
}

TEST(LdifImport, AValueThatIsNoTextOfAUnicodeFileIsRefusedWithItsLine) {
  LdifReader reader(MemorySource("dn: cn=A\ncn: A\ndescription:: /w==\n"));
  LdifEntry entry;
  std::string problem;
  ASSERT_EQ(reader.Next(entry, problem), LdifReader::Result::Entry);
  std::vector<std::string> leftOut;
  EXPECT_FALSE(CardOfEntry(entry, true, leftOut, problem));
  EXPECT_EQ(problem, "line 3: the value of description is not UTF-8 text");
  // In a file of no known character set the byte is Windows-1252: "ÿ".
  const auto card = CardOfEntry(entry, false, leftOut, problem);
  ASSERT_TRUE(card);
  EXPECT_EQ(card->Find("NOTE")->value, "\xC3\xBF");
}

// Records of every kind with values that LDIF must write in base64 or fold, drawn from a fixed
// seed: each comes back through LDIF as itself.
TEST(LdifRoundTrip, GeneratedRecordsComeBackAsThemselves) {
  std::mt19937 random(2849);
  const std::string pieces[] = {"a", "Z", " ", ":", "<", ",", ";", "\\", "=", "#", "+", "\xE9", "\x80",
                                "\xFC", "-", "1", "@", "/", "x y", std::string(90, 'w')};
  const auto text = [&](int most) {
    std::string out;
    for (int n = std::uniform_int_distribution<int>(0, most)(random); n > 0; --n)
      out += pieces[random() % std::size(pieces)];
    return out;
  };
  for (int i = 0; i < 600; ++i) {
    const RecordKind kind = static_cast<RecordKind>(1 + i % 3);
    Record r{kind, std::vector<std::string>(Kind(kind).fields.size()), {}};
    for (std::string& value : r.fields) value = random() % 3 ? text(6) : "";
    // Some dates of birth are dates, which go out in Thunderbird's three attributes when that
    // says them back exactly.
    const char* dates[] = {"1970-01-15", "--03-09", "19700102", "1970", "1970-13-99"};
    if (kind == RecordKind::Person && i % 4 == 0) r.fields[FieldIndex(kind, "dob1")] = dates[i / 4 % 5];
    if (i % 2) r.notes = text(4) + "\r\n" + text(4);
    const std::string ldif = ExportRecord(r, ExportFormat::Ldif);
    std::vector<std::string> leftOut;
    Record back = ContactOf(ldif, true, &leftOut).record;
    EXPECT_THAT(leftOut, ::testing::IsEmpty());
    for (std::string& v : back.fields) v = *Utf8ToCp1252(v);
    back.notes = *Utf8ToCp1252(back.notes);
    EXPECT_EQ(back.kind, r.kind) << ldif;
    EXPECT_EQ(back.fields, r.fields) << ldif;
    EXPECT_EQ(back.notes, r.notes) << ldif;
  }
}

TEST(LdifExport, WritesThunderbirdsDnAndObjectClasses) {
  Record r{RecordKind::Person, std::vector<std::string>(Kind(RecordKind::Person).fields.size()), {}};
  r.fields[FieldIndex(RecordKind::Person, "firstname1")] = "Ann, Jr.";
  r.fields[FieldIndex(RecordKind::Person, "lastname1")] = "Lee";
  r.fields[FieldIndex(RecordKind::Person, "email1")] = "ann@example.org";
  r.fields[FieldIndex(RecordKind::Person, "dob1")] = "1990-07-04";
  const std::string ldif = ExportRecord(r, ExportFormat::Ldif);
  EXPECT_TRUE(ldif.starts_with("dn: cn=Ann\\, Jr. Lee,mail=ann@example.org\nobjectclass: top\n")) << ldif;
  for (const char* line : {"\nobjectclass: mozillaAbPersonAlpha\n", "\ngivenName: Ann, Jr.\n", "\nsn: Lee\n",
                           "\nmail: ann@example.org\n", "\nbirthyear: 1990\nbirthmonth: 07\nbirthday: 04\n"})
    EXPECT_THAT(ldif, HasSubstr(line));
  EXPECT_TRUE(ldif.ends_with("\n\n"));
}

TEST(LdifImportFiles, TellsLdifByItsEndingOrFirstLineAndNamesADamagedEntryByItsLine) {
  testing::TempDir dir;
  const std::string ldif = "dn: cn=Ann Lee,mail=ann@example.org\ncn: Ann Lee\ngivenName: Ann\nsn: Lee\n"
                           "mail: ann@example.org\n\n"
                           "dn: cn=Broken\ncn:: nobase64!\n\n"
                           "dn: cn=Bo Ek\ngivenName: Bo\nsn: Ek\nphotoURL:< http://example.org/bo.jpg\n";
  for (const char* name : {"book.ldif", "book.LDI", "book.txt"}) {
    dir.Write(name, ldif);
    ContactFiles files(dir.path() + "/" + name + ".d");
    std::filesystem::create_directory(files.Directory());
    const std::vector<std::string> paths = {dir / name};
    const ImportReport report = ImportFiles(files, paths, {});
    EXPECT_EQ(report.imported, 2u) << name;
    ASSERT_EQ(report.refused.size(), 1u) << name;
    EXPECT_EQ(report.refused[0].line, 8u);
    EXPECT_EQ(report.refused[0].why, "the base64 value of cn is cut short or not base64");
    ASSERT_EQ(report.leftOut.size(), 1u);
    EXPECT_EQ(report.leftOut[0].line, 10u);
    EXPECT_EQ(report.leftOut[0].why, "photoURL: a URL reference, not fetched");
  }
  dir.Write("versioned.txt", "version: 1\n\n" + ldif);
  ContactFiles files(dir.path());
  const std::vector<std::string> paths = {dir / "versioned.txt"};
  EXPECT_EQ(ImportFiles(files, paths, {}).imported, 2u);
}

// A file of many parts (the importer reads it a megabyte at a time on several cores) keeps its
// line numbers: a damaged entry far into it is named by its own line.
TEST(LdifImportFiles, ALargeFileIsReadInPartsWithItsLineNumbers) {
  testing::TempDir dir;
  std::string ldif;
  std::size_t line = 1, damagedLine = 0;
  for (int i = 0; i < 40000; ++i) {
    if (i == 31234) {
      damagedLine = line;
      ldif += "dn: cn=bad\nnot an attribute\n\n";
      line += 3;
      continue;
    }
    ldif += "dn: cn=P" + std::to_string(i) + "\r\ncn: P" + std::to_string(i) + "\r\nmail: p" +
            std::to_string(i) + "@example.org\r\n\r\n";
    line += 4;
  }
  ASSERT_GT(ldif.size(), std::size_t{2} << 20);
  dir.Write("big.ldif", ldif);
  ContactFiles files(dir.path());
  const std::vector<std::string> paths = {dir / "big.ldif"};
  ImportOptions options;
  options.dryRun = true;
  const ImportReport report = ImportFiles(files, paths, options);
  EXPECT_EQ(report.imported, 39999u);
  ASSERT_EQ(report.refused.size(), 1u);
  EXPECT_EQ(report.refused[0].line, damagedLine + 1);
  EXPECT_EQ(report.refused[0].why, "\"not an attribute\" is not \"attribute: value\"");
}

}  // namespace
}  // namespace tolvane
