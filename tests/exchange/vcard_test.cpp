// The vCard syntax layer: the reader's tolerance rule by rule, its damaged cards, its bounds,
// the writer's strict form, the escapes, real files from other programs, and an independent
// reader (vobject) judging what we write.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/vobject_runner.h"
#include "exchange/byte_source.h"
#include "exchange/cp1252.h"
#include "exchange/vcard.h"

namespace tolvane {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// A property as one line: item1.EMAIL{TYPE=WORK}:value.
std::string Show(const VProperty& p) {
  std::string s = p.group.empty() ? p.name : p.group + "." + p.name;
  for (const VParam& param : p.params) s += "{" + param.name + "=" + param.value + "}";
  return s + ":" + p.value;
}

std::vector<std::string> Show(const VCard& card) {
  std::vector<std::string> lines;
  for (const VProperty& p : card.properties) lines.push_back(Show(p));
  return lines;
}

struct Outcome {
  VCardReader::Result result;
  std::size_t line;
  std::string version;
  std::vector<std::string> properties;
  std::string problem;
  bool operator==(const Outcome&) const = default;
};

std::vector<Outcome> ReadAll(std::string_view text, std::size_t piece = 1 << 16) {
  VCardReader reader(MemorySource(text, piece));
  std::vector<Outcome> all;
  VCard card;
  std::string problem;
  for (VCardReader::Result r; (r = reader.Next(card, problem)) != VCardReader::Result::End;)
    all.push_back({r, card.line, card.version, Show(card), problem});
  EXPECT_EQ(reader.Next(card, problem), VCardReader::Result::End) << "End is not lasting";
  return all;
}

// The one card of `text`, read whole and read one byte at a time.
Outcome ReadOne(std::string_view text) {
  const std::vector<Outcome> all = ReadAll(text);
  EXPECT_EQ(ReadAll(text, 1), all) << "cut into 1-byte pieces, the input reads otherwise";
  EXPECT_EQ(all.size(), 1u);
  if (all.size() != 1) return {};
  EXPECT_EQ(all[0].result, VCardReader::Result::Card) << all[0].problem;
  return all[0];
}

std::string Card(std::string_view body) { return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + std::string(body) + "END:VCARD\r\n"; }

struct ReadCase {
  const char* what;
  std::string input;  // the lines between VERSION and END
  std::vector<std::string> want;
};

TEST(VCardReader, ReadsEachRule) {
  const std::vector<ReadCase> cases = {
      {"unfolds CR LF and a space", "NOTE:ab\r\n cd\r\n", {"NOTE:abcd"}},
      {"unfolds LF and a tab", "NOTE:ab\n\tcd\n", {"NOTE:abcd"}},
      {"a fold takes one blank only", "NOTE:ab\r\n  cd\r\n", {"NOTE:ab cd"}},
      {"several folds", "NOTE:a\r\n b\r\n c\r\n d\r\n", {"NOTE:abcd"}},
      {"CR alone ends a line", "FN:x\rN:y\r", {"FN:x", "N:y"}},
      {"quoted-printable soft break without indent",
       "NOTE;ENCODING=QUOTED-PRINTABLE:caf=C3=\r\n=A9 au lait\r\n", {"NOTE:caf\xC3\xA9 au lait"}},
      {"quoted-printable line breaks become \\n, bare 2.1 encoding",
       "LABEL;QUOTED-PRINTABLE;WORK:a=0Ab=0D=0Ac\r\n", {"LABEL{TYPE=WORK}:a\\nb\\nc"}},
      {"lower-case hex and a stray '='", "NOTE;ENCODING=quoted-printable:=c3=a9 =G1 x=\r\n\r\n", {"NOTE:\xC3\xA9 =G1 x"}},
      {"a soft break never swallows END", "NOTE;ENCODING=QUOTED-PRINTABLE:abc=\r\n", {"NOTE:abc="}},
      {"CHARSET=UTF-8 with quoted-printable",
       "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=B6rg\r\n", {"N:M\xC3\xBCller;J\xC3\xB6rg"}},
      {"CHARSET=ISO-8859-1", "FN;CHARSET=ISO-8859-1:Jos\xE9 \x80\r\n", {"FN:Jos\xC3\xA9 \xC2\x80"}},
      {"CHARSET=LATIN1", "FN;CHARSET=latin1:\xFC\r\n", {"FN:\xC3\xBC"}},
      {"CHARSET=WINDOWS-1252", "FN;CHARSET=WINDOWS-1252:\x80 \x93x\x94\r\n", {"FN:\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"}},
      {"CHARSET=CP1252 with quoted-printable", "FN;CHARSET=CP1252;ENCODING=QUOTED-PRINTABLE:=80\r\n", {"FN:\xE2\x82\xAC"}},
      {"another CHARSET through ICU", "FN;CHARSET=ISO-8859-2:\xB1\r\n", {"FN:\xC4\x85"}},
      {"an unknown CHARSET reads as with none", "FN;CHARSET=X-NONE:\xE9\r\n", {"FN:\xC3\xA9"}},
      {"no CHARSET: UTF-8 kept", "FN:\xC3\xA9\xE2\x82\xAC\r\n", {"FN:\xC3\xA9\xE2\x82\xAC"}},
      {"no CHARSET: not UTF-8 is Windows-1252", "FN:Jos\xE9 \x80\r\n", {"FN:Jos\xC3\xA9 \xE2\x82\xAC"}},
      {"groups", "item1.EMAIL;type=INTERNET:a@b.c\r\nItem1.x-ablabel:_$!<Home>!$_\r\n",
       {"item1.EMAIL{TYPE=INTERNET}:a@b.c", "Item1.X-ABLABEL:_$!<Home>!$_"}},
      {"vCard 2.1 bare types", "TEL;HOME;VOICE:123\r\nEMAIL;INTERNET;PREF:a@b\r\n",
       {"TEL{TYPE=HOME}{TYPE=VOICE}:123", "EMAIL{TYPE=INTERNET}{TYPE=PREF}:a@b"}},
      {"quoted parameter values hold : ; ,", "ADR;LABEL=\"1 Road: A; B, C\";TYPE=\"work,home\":;;1 Road\r\n",
       {"ADR{LABEL=1 Road: A; B, C}{TYPE=work,home}:;;1 Road"}},
      {"a quote never closed", "NOTE;X=\"ab:cd\r\n", {"NOTE{X=ab}:cd"}},
      {"escapes stay in the value", "NOTE:a\\,b\\;c\\nd\\\\\r\n", {"NOTE:a\\,b\\;c\\nd\\\\"}},
      {"lower-case names", "fn:x\r\ntel;type=cell:1\r\n", {"FN:x", "TEL{TYPE=cell}:1"}},
      {"a line without ':' is left out", "FN\r\nN:\r\n", {"N:"}},
      {"':' in the value", "URL:http://a.b/c:d\r\n", {"URL:http://a.b/c:d"}},
      {"folded base64 loses its folding",
       "PHOTO;ENCODING=b;TYPE=JPEG:AAAA\r\n BBBB\r\n CC==\r\nFN:x\r\n", {"PHOTO{ENCODING=b}{TYPE=JPEG}:AAAABBBBCC==", "FN:x"}},
      {"2.1 base64: deep indents, ended by an empty line",
       "PHOTO;ENCODING=BASE64;TYPE=GIF:\r\n    AAAA\r\n    BB==\r\n\r\nFN:x\r\n",
       {"PHOTO{ENCODING=BASE64}{TYPE=GIF}:AAAABB==", "FN:x"}},
      {"base64 not indented is a line without ':'", "PHOTO;BASE64:AAAA\r\nBB==\r\n\r\nFN:x\r\n",
       {"PHOTO{ENCODING=BASE64}:AAAA", "FN:x"}},
      {"a 4.0 data: URI", "PHOTO:data:image/png;base64,AAAA\r\n BB BB\r\n", {"PHOTO:data:image/png;base64,AAAABBBB"}},
      {"base64 is never taken as quoted-printable",
       "KEY;ENCODING=b:QUJD=\r\n", {"KEY{ENCODING=b}:QUJD="}},
      {"8BIT dropped, other parameters kept", "NOTE;ENCODING=8BIT;LANGUAGE=de:x\r\n", {"NOTE{LANGUAGE=de}:x"}},
      {"blanks around names", "TEL ; TYPE=HOME :1\r\n", {"TEL{TYPE=HOME }:1"}},
      {"BEGIN of something else is a property", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n",
       {"BEGIN:VCALENDAR", "END:VCALENDAR"}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome got = ReadOne(Card(c.input));
    EXPECT_EQ(got.version, "3.0");
    EXPECT_THAT(got.properties, ElementsAreArray(c.want));
  }
}

TEST(VCardReader, ReadsTheFrameOfCards) {
  // A byte-order mark, lower case, CR-less lines, no VERSION, junk around and between.
  const std::string text =
      "\xEF\xBB\xBF" "begin:vcard\nfn:a\nend:vcard\n"
      "some text\r\nEND:VCARD\r\n"
      "Begin:VCard\r\nVERSION:2.1\r\nFN:b\r\nVERSION:4.0\r\nEnd:VCard\r\n"
      "BEGIN:VCARD\r\nVERSION:4.0\r\nEND:VCARD";  // no line end at the end
  const std::vector<Outcome> all = ReadAll(text);
  EXPECT_EQ(ReadAll(text, 1), all);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], (Outcome{VCardReader::Result::Card, 1, "", {"FN:a"}, ""}));
  EXPECT_EQ(all[1], (Outcome{VCardReader::Result::Card, 6, "2.1", {"FN:b"}, ""}));  // the first VERSION
  EXPECT_EQ(all[2], (Outcome{VCardReader::Result::Card, 11, "4.0", {}, ""}));
  EXPECT_TRUE(ReadAll("").empty());
  EXPECT_TRUE(ReadAll("no card here\r\n\r\n").empty());
}

TEST(VCardReader, ReportsDamagedCardsAndGoesOn) {
  using R = VCardReader::Result;
  struct Case {
    const char* what;
    std::string input;
    std::vector<std::pair<R, std::size_t>> want;
    const char* problem;  // of the first
  };
  const std::vector<Case> cases = {
      {"no END at the end", "BEGIN:VCARD\r\nFN:a\r\n", {{R::Damaged, 1}}, "end of the input"},
      {"a new BEGIN before END", "x\r\nBEGIN:VCARD\r\nFN:a\r\nBEGIN:VCARD\r\nFN:b\r\nEND:VCARD\r\n",
       {{R::Damaged, 2}, {R::Card, 4}}, "line 4"},
      {"a new BEGIN, then no END", "BEGIN:VCARD\r\nBEGIN:VCARD\r\n", {{R::Damaged, 1}, {R::Damaged, 2}}, "line 2"},
      {"a folded line counts its lines", "BEGIN:VCARD\r\nNOTE:a\r\n b\r\n c\r\nBEGIN:VCARD\r\nEND:VCARD\r\n",
       {{R::Damaged, 1}, {R::Card, 5}}, "line 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Outcome> all = ReadAll(c.input);
    EXPECT_EQ(ReadAll(c.input, 1), all);
    ASSERT_EQ(all.size(), c.want.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
      EXPECT_EQ(all[i].result, c.want[i].first) << i;
      EXPECT_EQ(all[i].line, c.want[i].second) << i;
      if (all[i].result == R::Damaged) {
        EXPECT_TRUE(all[i].properties.empty());
      }
    }
    EXPECT_THAT(all[0].problem, HasSubstr(c.problem));
  }
  EXPECT_EQ(ReadAll(cases[1].input)[1].properties, std::vector<std::string>{"FN:b"});
}

TEST(VCardReader, ReadErrorEndsTheInput) {
  const std::string text = "BEGIN:VCARD\r\nFN:a\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:b";
  ByteSource inner = MemorySource(text, 7);
  std::size_t given = 0;
  VCardReader reader([&](char* buffer, std::size_t size) -> long {
    if (given >= text.size()) return -EIO;  // fails where the input would have ended
    const long n = inner(buffer, size);
    given += static_cast<std::size_t>(n);
    return n;
  });
  VCard card;
  std::string problem;
  EXPECT_EQ(reader.Next(card, problem), VCardReader::Result::Card);
  EXPECT_EQ(reader.error(), 0);
  EXPECT_EQ(reader.Next(card, problem), VCardReader::Result::Damaged);
  EXPECT_EQ(card.line, 4u);
  EXPECT_THAT(problem, HasSubstr("reading failed"));
  EXPECT_EQ(reader.Next(card, problem), VCardReader::Result::End);
  EXPECT_EQ(reader.error(), -EIO);
}

TEST(VCardReader, KeepsMemoryBounded) {
  const std::string huge(17u << 20, 'A');
  // A text that large damages its card; a picture that large is dropped; the next card reads.
  const std::string text = "BEGIN:VCARD\r\nNOTE:" + huge + "\r\nFN:a\r\nEND:VCARD\r\n" +
                           "BEGIN:VCARD\r\nPHOTO;ENCODING=b:" + huge + "\r\nFN:b\r\nEND:VCARD\r\n" +
                           "BEGIN:VCARD\r\nNOTE:" + huge.substr(0, 9u << 20) + "\r\n " + huge.substr(0, 9u << 20) +
                           "\r\nEND:VCARD\r\n";
  const std::vector<Outcome> all = ReadAll(text);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].result, VCardReader::Result::Damaged);
  EXPECT_THAT(all[0].problem, HasSubstr("line 2"));
  EXPECT_EQ(all[1], (Outcome{VCardReader::Result::Card, 5, "", {"FN:b"}, ""}));
  EXPECT_EQ(all[2].result, VCardReader::Result::Damaged) << "folded lines add up";
}

TEST(VCardText, SplitsAndUnescapes) {
  EXPECT_THAT(SplitValue("a\\;b;c\\nd", ';'), ElementsAre("a;b", "c\nd"));
  EXPECT_THAT(SplitValue(";;x;", ';'), ElementsAre("", "", "x", ""));
  EXPECT_THAT(SplitValue("", ';'), ElementsAre(""));
  EXPECT_THAT(SplitValue("a,b\\,c", ','), ElementsAre("a", "b,c"));
  EXPECT_THAT(SplitValue("a,b;c", ';'), ElementsAre("a,b", "c"));
  EXPECT_EQ(UnescapeText("a\\Nb\\\\n\\,\\;\\x\\"), "a\nb\\n,;x\\");
  EXPECT_EQ(UnescapeText(std::string("a\0;b", 4)), std::string("a\0;b", 4));
  EXPECT_EQ(EscapeText("a\\b;c,d\r\ne\rf\ng"), "a\\\\b\\;c\\,d\\ne\\nf\\ng");
  const std::vector<std::string> parts = {"Doe", "Jane;Ann", "", "Dr.", "a,b"};
  EXPECT_EQ(JoinValue(parts), "Doe;Jane\\;Ann;;Dr.;a\\,b");
  EXPECT_EQ(JoinValue(parts, ','), "Doe,Jane\\;Ann,,Dr.,a\\,b");
  EXPECT_EQ(SplitValue(JoinValue(parts), ';'), parts);
  for (const std::string text : {"x\\y;z,\nw", "", "\\", "\n\n"}) EXPECT_EQ(UnescapeText(EscapeText(text)), text);
}

TEST(VCardText, LooksUpTypesParamsAndProperties) {
  const VProperty tel{"", "TEL", {{"TYPE", "HOME,voice"}, {"type", "\"Cell\""}, {"PREF", "1"}}, "1"};
  for (const char* type : {"home", "VOICE", "cell"}) EXPECT_TRUE(tel.HasType(type)) << type;
  for (const char* type : {"fax", "HOME,voice", "", "PREF"}) EXPECT_FALSE(tel.HasType(type)) << type;
  EXPECT_EQ(tel.Param("pref"), "1");
  EXPECT_EQ(tel.Param("TYPE"), "HOME,voice");
  EXPECT_EQ(tel.Param("VALUE"), "");
  struct Binary {
    std::vector<VParam> params;
    const char* value;
    bool binary;
  };
  const std::vector<Binary> binaries = {
      {{{"ENCODING", "b"}}, "AAAA", true},
      {{{"ENCODING", "BASE64"}}, "AAAA", true},
      {{{"ENCODING", "QUOTED-PRINTABLE"}, {"ENCODING", "B"}}, "AAAA", true},
      {{}, "data:image/jpeg;base64,AAAA", true},
      {{}, "DATA:text/plain;BASE64,AAAA", true},
      {{}, "data:text/plain,base64", false},
      {{{"ENCODING", "8BIT"}}, "data:image/jpeg;base64,AAAA", false},
      {{}, "http://x/a;base64,b", false},
      {{{"TYPE", "b"}}, "AAAA", false},
  };
  for (const Binary& b : binaries) EXPECT_EQ((VProperty{"", "PHOTO", b.params, b.value}.IsBinary()), b.binary) << b.value;
  // Only a picture, a sound or a key holds a data: URI; in a text property it is text.
  EXPECT_FALSE((VProperty{"", "TITLE", {}, "data:image/png;base64,AAAA x"}.IsBinary()));
  EXPECT_TRUE((VProperty{"", "LOGO", {}, "data:image/png;base64,AAAA"}.IsBinary()));
  VCard card;
  card.properties = {{"", "EMAIL", {}, "a"}, {"x", "EMAIL", {}, "b"}, {"", "FN", {}, "c"}};
  ASSERT_NE(card.Find("EMAIL"), nullptr);
  EXPECT_EQ(card.Find("EMAIL")->value, "a");
  EXPECT_EQ(card.Find("FN")->value, "c");
  EXPECT_EQ(card.Find("N"), nullptr);
}

// The physical lines of a written card, each checked for its line end and its length.
std::vector<std::string> PhysicalLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
    EXPECT_LE(lines.back().size(), 75u) << lines.back();
    EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos) << "a bare line end";
  }
  EXPECT_EQ(start, text.size()) << "the text does not end with CR LF";
  return lines;
}

TEST(VCardWriter, WritesTheStrictForm) {
  VCard card;
  card.properties = {{"", "FN", {}, "Jane Doe"},
                     {"", "n", {}, "Doe;Jane;;;"},
                     {"item1", "EMAIL", {{"TYPE", "INTERNET"}, {"TYPE", "HOME,WORK"}}, "j@d.org"},
                     {"", "VERSION", {}, "2.1"},
                     {"", "BEGIN", {}, "VCARD"},
                     {"", "ADR", {{"LABEL", "1 Road: A; B"}, {"X", "say \"hi\"\r\n"}}, ";;1 Road"},
                     {"", "NOTE", {}, "one\r\ntwo\nthree"},
                     {"", "PHOTO", {{"ENCODING", "b"}}, "AAAA\r\nBBBB"}};
  EXPECT_EQ(WriteCard(card, VCardVersion::V3),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jane Doe\r\nN:Doe;Jane;;;\r\n"
            "item1.EMAIL;TYPE=INTERNET;TYPE=\"HOME,WORK\":j@d.org\r\n"
            "ADR;LABEL=\"1 Road: A; B\";X=say hi:;;1 Road\r\n"
            "NOTE:one\\ntwo\\nthree\r\nPHOTO;ENCODING=b:AAAABBBB\r\nEND:VCARD\r\n");
  EXPECT_EQ(WriteCard(VCard{}, VCardVersion::V4), "BEGIN:VCARD\r\nVERSION:4.0\r\nN:;;;;\r\nFN:\r\nEND:VCARD\r\n");
  VCard onlyN;
  onlyN.properties = {{"", "EMAIL", {}, "a"}, {"", "N", {}, "A;B;;;"}};
  EXPECT_EQ(WriteCard(onlyN, VCardVersion::V3), "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\r\nEMAIL:a\r\nN:A;B;;;\r\nEND:VCARD\r\n");
  // Line breaks of every kind at both ends of a value and side by side, and names in any case.
  VCard breaks;
  breaks.properties = {{"", "Note", {}, "\rone\r\rtwo\n\r\nthree\r"},
                       {"g", "end", {}, "VCARD"},
                       {"", "key", {{"ENCODING", "B"}}, "\nAA\r\rBB\r\n"}};
  EXPECT_EQ(WriteCard(breaks, VCardVersion::V4),
            "BEGIN:VCARD\r\nVERSION:4.0\r\nN:;;;;\r\nFN:\r\n"
            "NOTE:\\none\\n\\ntwo\\n\\nthree\\n\r\nKEY;ENCODING=B:AABB\r\nEND:VCARD\r\n");
}

TEST(VCardWriter, FoldsAt75OctetsBetweenCharacters) {
  // "NOTE:" and a run of ASCII, then characters of 1 to 4 octets, so that each width meets the
  // 75th octet at each of its positions.
  for (const std::string ch : {"x", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
    for (std::size_t lead = 60; lead <= 80; ++lead) {
      std::string value(lead, 'a');
      for (int i = 0; i < 60; ++i) value += ch;
      VCard card;
      card.properties = {{"", "FN", {}, "f"}, {"", "N", {}, "n"}, {"", "NOTE", {}, value}};
      const std::vector<std::string> lines = PhysicalLines(WriteCard(card, VCardVersion::V3));
      std::string unfolded;
      for (std::size_t i = 4; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        EXPECT_TRUE(IsUtf8(line)) << "a character is split at lead " << lead;
        if (i > 4) {
          ASSERT_EQ(line.front(), ' ');
          // A fold leaves a line short only by less than a character.
          EXPECT_GT(lines[i - 1].size() + ch.size(), 75u) << "folded too early";
        }
        unfolded += i > 4 ? line.substr(1) : line;
      }
      EXPECT_EQ(unfolded, "NOTE:" + value);
    }
  }
  // Exactly 75 octets stay one line; 76 fold.
  for (std::size_t octets : {75, 76}) {
    VCard card;
    card.properties = {{"", "FN", {}, std::string(octets - 3, 'f')}, {"", "N", {}, ""}};
    const std::vector<std::string> lines = PhysicalLines(WriteCard(card, VCardVersion::V3));
    ASSERT_EQ(lines.size(), octets == 75 ? 5u : 6u);
    EXPECT_EQ(lines[2].size(), 75u);
  }
}

TEST(VCardWriter, WhatItWritesReadsBackTheSame) {
  const std::string longText = EscapeText(std::string(200, 'x') + "\xC3\xA9\xE2\x82\xAC; a, b\\c\nd" + std::string(90, 'y'));
  std::vector<VCard> cards(3);
  cards[0].properties = {{"", "FN", {}, "A"}, {"", "N", {}, ";;;;"}};
  cards[1].properties = {{"", "N", {}, "D\\;oe;J;;;"},
                         {"", "FN", {}, longText},
                         {"home", "TEL", {{"TYPE", "HOME,VOICE"}, {"PREF", "1"}}, "+1 555"},
                         {"", "ADR", {{"LABEL", "a:b;c,d"}, {"GEO", "geo:1,2"}}, ";;1 Rd\\n2nd;City;;123;Land"},
                         {"", "PHOTO", {{"ENCODING", "b"}, {"TYPE", "PNG"}}, std::string(300, 'Q') + "=="},
                         {"", std::string(80, 'B'), {}, "a name that looks like base64"},
                         {"", "X-EMPTY", {{"X", ""}}, ""}};
  cards[2].properties = {{"", "FN", {}, "\xF0\x9F\x98\x80"}, {"", "N", {}, "x"}, {"g.h", "URL", {}, "http://a/b:c"}};
  for (const VCardVersion version : {VCardVersion::V3, VCardVersion::V4}) {
    std::string text;
    for (const VCard& card : cards) text += WriteCard(card, version);
    const std::vector<Outcome> all = ReadAll(text);
    ASSERT_EQ(all.size(), cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
      EXPECT_EQ(all[i].result, VCardReader::Result::Card);
      EXPECT_EQ(all[i].version, version == VCardVersion::V3 ? "3.0" : "4.0");
      EXPECT_EQ(all[i].properties, Show(cards[i]));
    }
  }
}

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

const std::filesystem::path kVCards = std::filesystem::path(TOLVANE_INTEROP_DIR) / "vcard";

std::vector<VCard> ReadCards(const std::string& name) {
  const std::string text = Slurp(kVCards / name);
  VCardReader reader(MemorySource(text));
  std::vector<VCard> cards;
  VCard card;
  std::string problem;
  for (VCardReader::Result r; (r = reader.Next(card, problem)) != VCardReader::Result::End;) {
    EXPECT_EQ(r, VCardReader::Result::Card) << name << " line " << card.line << ": " << problem;
    cards.push_back(card);
  }
  return cards;
}

TEST(VCardInterop, EveryFileReadsWithoutDamage) {
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kVCards)) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::string text = Slurp(entry.path());
    const std::vector<Outcome> all = ReadAll(text);
    ASSERT_FALSE(all.empty());
    for (const Outcome& o : all) {
      EXPECT_EQ(o.result, VCardReader::Result::Card) << o.line << ": " << o.problem;
      EXPECT_FALSE(o.properties.empty());
      for (const std::string& p : o.properties) EXPECT_TRUE(IsUtf8(p)) << p;
    }
    EXPECT_EQ(ReadAll(text, 1), all);
    // What we write of them reads back as the same properties.
    for (VCard card : ReadCards(entry.path().filename().string())) {
      const Outcome again = ReadOne(WriteCard(card, VCardVersion::V3));
      const auto begin = card.properties.begin();
      if (!card.Find("FN")) card.properties.insert(begin, {"", "FN", {}, ""});
      if (!card.Find("N")) card.properties.insert(card.properties.begin(), {"", "N", {}, ";;;;"});
      EXPECT_EQ(again.properties, Show(card));
    }
    ++files;
  }
  EXPECT_GE(files, 21u);
}

TEST(VCardInterop, Rfc2426Example) {
  const std::vector<VCard> cards = ReadCards("rfc2426-example.vcf");
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0].version, "3.0");
  const VProperty* adr = cards[0].Find("ADR");
  ASSERT_NE(adr, nullptr);
  EXPECT_EQ(adr->value, ";;6544 Battleford Drive;Raleigh;NC;27613-3502;U.S.A.");
  EXPECT_TRUE(adr->HasType("postal") && adr->HasType("PARCEL") && adr->HasType("work"));
  EXPECT_TRUE(cards[0].Find("EMAIL")->HasType("pref"));
  EXPECT_THAT(SplitValue(cards[1].Find("ADR")->value, ';'),
              ElementsAre("", "", "501 E. Middlefield Rd.", "Mountain View", "CA", " 94043", "U.S.A."));
  EXPECT_EQ(cards[1].Find("FN")->value, "Tim Howes");
}

TEST(VCardInterop, Rfc6350Example) {
  const std::vector<VCard> cards = ReadCards("rfc6350-example.vcf");
  ASSERT_EQ(cards.size(), 1u);
  const VCard& card = cards[0];
  EXPECT_EQ(card.version, "4.0");
  EXPECT_THAT(SplitValue(card.Find("N")->value, ';'), ElementsAre("Perreault", "Simon", "", "", "ing. jr,M.Sc."));
  const VProperty* tel = card.Find("TEL");
  EXPECT_EQ(Show(*tel), "TEL{VALUE=uri}{TYPE=work,voice}{PREF=1}:tel:+1-418-656-9254;ext=102");
  EXPECT_TRUE(tel->HasType("voice"));
  EXPECT_EQ(card.Find("KEY")->value, "http://www.viagenie.ca/simon.perreault/simon.asc");
  EXPECT_EQ(card.Find("ADR")->value, ";Suite D2-630;2875 Laurier;Quebec;QC;G1V 2M2;Canada");
  EXPECT_EQ(card.Find("GEO")->value, "geo:46.772673,-71.282945");
}

TEST(VCardInterop, AppleGroups) {
  const std::vector<VCard> cards = ReadCards("vcardwithitemasapplesupport.vcf");
  ASSERT_EQ(cards.size(), 1u);
  const VProperty* adr = cards[0].Find("ADR");
  ASSERT_NE(adr, nullptr);
  EXPECT_EQ(adr->group, "item1");
  EXPECT_TRUE(adr->HasType("PREF") && adr->HasType("work"));
  EXPECT_EQ(adr->value, ";;STREET;CITY;STATE;ZIP;COUNTRY");
  EXPECT_NE(cards[0].Find("X-ABSHOWAS-ABSHOWAS"), nullptr);
}

TEST(VCardInterop, QuotedPrintableOfVCard21) {
  const std::vector<VCard> cards = ReadCards("vcard10.vcf");
  ASSERT_EQ(cards.size(), 5u);
  EXPECT_EQ(cards[0].version, "2.1");
  EXPECT_EQ(Show(*cards[0].Find("ADR")), "ADR{TYPE=WORK}:;;DDDDDDDDDDDDDDD-Sta\xC3\x9F" "e 2\\n00000 DDDDDDDDDD;;;;");
  EXPECT_EQ(cards[1].Find("ADR")->value, ";;AAAAAAA-A\xC3\xA4" "AAAAA 11;Urt;;00000;");
  EXPECT_EQ(cards[1].Find("URL")->value, "http://some-webseite.com");
  EXPECT_EQ(cards[3].Find("TITLE")->value, "Facharzt f\xC3\xBCr Allgemeinmedizin");
  EXPECT_EQ(UnescapeText(cards[3].Find("NOTE")->value),
            "Sprechzeiten:\nMo   8\xE2\x80\x93" "12, 15\xE2\x80\x93" "18\nDi     8\xE2\x80\x93" "12\nMi    8\xE2\x80\x93"
            "12, 14\xE2\x80\x93" "15\nDo 14\xE2\x80\x93" "19\nFr     8\xE2\x80\x93" "12");
  // No VERSION, a soft break onto a line that starts the next part.
  const std::vector<VCard> evolution = ReadCards("vcard7.vcf");
  ASSERT_EQ(evolution.size(), 1u);
  EXPECT_EQ(evolution[0].version, "");
  EXPECT_EQ(Show(*evolution[0].Find("LABEL")),
            "LABEL{TYPE=WORK}:401 Park Drive  3 West\\nBoston, MA 02215\\nUSA\\nHerecomesyetanotherline");
  // A bare "FN" without ':' is left out; the card stays.
  const std::vector<VCard> noColon = ReadCards("vcard4.vcf");
  ASSERT_EQ(noColon.size(), 1u);
  EXPECT_EQ(noColon[0].Find("FN"), nullptr);
  EXPECT_EQ(noColon[0].Find("ORG")->value, "Ximian, Inc.");
}

TEST(VCardInterop, PicturesAndFoldedUtf8) {
  const std::vector<VCard> cards = ReadCards("vcard5.vcf");
  ASSERT_EQ(cards.size(), 1u);
  const VProperty* photo = cards[0].Find("PHOTO");
  ASSERT_NE(photo, nullptr);
  EXPECT_TRUE(photo->IsBinary());
  EXPECT_TRUE(photo->value.starts_with("iVBORw0KGgoAAAANSUhEUgAAAGQAAABkCAYAAABw4pV"));
  EXPECT_EQ(photo->value.find_first_of(" \t"), std::string::npos);
  EXPECT_EQ(photo->value.size() % 4, 0u);
  EXPECT_EQ(cards[0].Find("ADR")->value, ";;Buehlauer Strasse 45;Dresden;Sachsen;01327;Germany");
  const std::vector<VCard> russian = ReadCards("vcard9.vcf");
  ASSERT_EQ(russian.size(), 1u);
  const std::string note = russian[0].Find("NOTE")->value;
  EXPECT_TRUE(IsUtf8(note));
  EXPECT_NE(note.find("\\, \xD1\x87\xD1\x82\xD0\xBE\xD0\xB1\xD1\x8B"), std::string::npos) << "a two-blank fold keeps one";
}

TEST(VCardWriter, VobjectReadsWhatWeMeant) {
  const std::string longName = std::string(40, 'L') + "\xC3\xA9\xC3\xA8\xE2\x82\xAC\xF0\x9F\x98\x80" + std::string(37, 'M') +
                               "\xE4\xB8\xAD\xE6\x96\x87" + std::string(100, 'z');
  std::string noteText;  // valid UTF-8: 'é' repeated
  for (int i = 0; i < 80; ++i) noteText += "\xC3\xA9";
  const std::string fullNote = "line one\nline two; with, marks\\ and a backslash\n" + noteText;
  std::vector<VCard> cards(2);
  cards[0].properties = {
      {"", "FN", {}, EscapeText(longName)},
      {"", "N", {}, JoinValue(std::vector<std::string>{"O'Brien; Jr", "Se\xC3\xA1n", "", "Dr.", "a,b"})},
      {"", "NOTE", {}, EscapeText(fullNote)},
      {"", "ADR", {{"TYPE", "HOME"}}, JoinValue(std::vector<std::string>{"", "Apt 2", "1 Main St\nBack door", "Cork", "", "T12", "\xC3\x89ire"})},
      {"", "ORG", {}, JoinValue(std::vector<std::string>{"ACME, Inc.", "R&D"})},
      {"item1", "EMAIL", {{"TYPE", "INTERNET,WORK"}}, "sean@example.org"},
      {"", "PHOTO", {{"ENCODING", "b"}, {"TYPE", "PNG"}}, "iVBORw0KGgoAAAANSUhEUgAAAAMAAAADCAIAAADZSiLoAAAACXBIWXMAAAsTAAALEwEAmpwYAAAAB3RJTUUH3wELCiUrjAUGmgAAABl0RVh0"}};
  cards[1].properties = {{"", "EMAIL", {}, "x@y.z"}};
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("tolvane-vobject-" + std::to_string(getpid()) + ".vcf");
  {
    std::ofstream out(file, std::ios::binary);
    for (const VCard& card : cards) out << WriteCard(card, VCardVersion::V3);
  }
  bool ok = false;
  const std::string output = testing::VobjectReading(file.string(), ok);
  std::filesystem::remove(file);
  ASSERT_TRUE(ok) << "python3 with vobject must be there and read our cards\n" << output;
  const std::vector<std::string> want = {
      "ADR\t;Apt 2;1 Main St\\nBack door;Cork;;T12;\xC3\x89ire",
      "FN\t" + EscapeText(longName),
      "N\tO'Brien\\; Jr;Se\xC3\xA1n;;Dr.;a\\,b",
      "NOTE\t" + EscapeText(fullNote),
      "ORG\tACME\\, Inc.;R&D",
      "PHOTO\tbase64:iVBORw0KGgoAAAANSUhEUgAAAAMAAAADCAIAAADZSiLoAAAACXBIWXMAAAsTAAALEwEAmpwYAAAAB3RJTUUH3wELCiUrjAUGmgAAABl0RVh0",
      "VERSION\t3.0",
      "item1.EMAIL\tsean@example.org",
      "--",
      "EMAIL\tx@y.z", "FN\t", "N\t;;;;", "VERSION\t3.0", "--"};
  std::vector<std::string> got;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) got.push_back(line);
  EXPECT_THAT(got, ElementsAreArray(want)) << output;
}

}  // namespace
}  // namespace tolvane
