/*
 * Pins down which contact values turn into clickable links and what URL each one gets. A table
 * drives LinkTarget one value at a time, with an empty URL meaning that the value stays text. The
 * later tests build whole records through With, pass them to ValueLinks and flatten the result
 * through LinksOf, so that the choice of field and the check of its content are tested together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contacts/record_kind.h"
#include "commands/value_links.h"

namespace tolvane {
namespace {

struct TargetCase {
  LinkKind kind;
  const char* value;
  const char* url;  // "" for none
};

constexpr LinkKind Mail = LinkKind::Mail, Web = LinkKind::Web;

// Values are refused whole, not trimmed or repaired: a single leading or trailing space is enough
// to give "". Bytes such as \xFC are single Latin-1 characters and must come through unchanged.
// The literal "b\xFC" "cher" is split because a hex escape takes in every hex digit after it, so
// an unsplit \xFCc would swallow the c.
const TargetCase kTargetCases[] = {
    // E-mail addresses.
    {Mail, "john@example.org", "mailto:john@example.org"},
    {Mail, "J.Smith+news@mail.example.co.uk", "mailto:J.Smith+news@mail.example.co.uk"},
    {Mail, "m\xFCller@example.de", "mailto:m\xFCller@example.de"},
    {Mail, "", ""},
    {Mail, "john", ""},
    {Mail, "john@", ""},
    {Mail, "@example.org", ""},
    {Mail, "a@b@example.org", ""},
    {Mail, "john @example.org", ""},
    {Mail, " john@example.org", ""},
    {Mail, "john@example.org ", ""},
    {Mail, "john@exa\tmple.org", ""},
    {Mail, "john@example.org\xA0", ""},
    {Mail, "\"john\"@example.org", ""},
    {Mail, "o'neil@example.org", ""},
    {Mail, "<john@example.org>", ""},
    {Mail, "John <john@example.org>", ""},
    {Mail, "mailto:john@example.org", ""},
    {Mail, "john@example.org?cc=eve@example.org", ""},
    {Mail, "john@example.org,eve@example.org", ""},
    {Mail, "john@example.org;eve@example.org", ""},
    {Mail, "john%40x@example.org", ""},
    {Mail, "john@example.org#x", ""},
    {Mail, "john@.example.org", ""},
    {Mail, "john@example.org.", ""},
    {Mail, "john@example..org", ""},
    {Mail, "javascript:alert(1)@x.org", ""},
    // Web and ftp addresses: the three schemes, in any case, as they are.
    {Web, "http://example.org", "http://example.org"},
    {Web, "https://example.org/a?b=c#d", "https://example.org/a?b=c#d"},
    {Web, "ftp://ftp.example.org/pub/", "ftp://ftp.example.org/pub/"},
    {Web, "HTTPS://Example.org", "HTTPS://Example.org"},
    {Web, "http://b\xFC" "cher.example", "http://b\xFC" "cher.example"},
    // www. without a scheme: https.
    {Web, "www.example.org", "https://www.example.org"},
    {Web, "WWW.example.org/docs", "https://WWW.example.org/docs"},
    {Web, "www.", ""},
    // Everything else stays text.
    {Web, "", ""},
    {Web, "example.org", ""},
    {Web, "example.org/john", ""},
    {Web, "docs/index", ""},
    {Web, "javascript:alert(1)", ""},
    {Web, "JavaScript:alert(1)", ""},
    {Web, "vbscript:msgbox(1)", ""},
    {Web, "file:///etc/passwd", ""},
    {Web, "data:text/html,<b>x</b>", ""},
    {Web, "mailto:x", ""},
    {Web, "mailto:john@example.org", ""},
    {Web, "gopher://example.org", ""},
    {Web, "httpx://example.org", ""},
    {Web, "http:example.org", ""},
    {Web, "http://", ""},
    {Web, "http:///etc/passwd", ""},
    {Web, "http://a b", ""},
    {Web, " http://example.org", ""},
    {Web, "http://example.org ", ""},
    {Web, "http://example.org/\"onclick", ""},
    {Web, "http://example.org/'x'", ""},
    {Web, "http://example.org/<script>", ""},
    {Web, "http://example.org\\x", ""},
    {Web, "http://exa\x01mple.org", ""},
    {Web, "www.example.org/a b", ""},
    {Web, "john@example.org", ""},
};

TEST(LinkTarget, OnlyPlainMailAndWebAddressesBecomeLinks) {
  for (const TargetCase& c : kTargetCases) {
    // The brackets make leading and trailing spaces visible in a failure message.
    SCOPED_TRACE(std::string(c.kind == Mail ? "mail " : "web ") + "[" + c.value + "]");
    EXPECT_EQ(LinkTarget(c.kind, c.value), c.url);
  }
}

// A record of `kind` with the named fields set.
Record With(RecordKind kind, std::vector<std::pair<const char*, std::string>> set) {
  const KindInfo& info = Kind(kind);
  // One slot per field of the kind, so fields not named in `set` are present but empty.
  Record record{kind, std::vector<std::string>(info.fields.size()), ""};
  for (const auto& [name, value] : set) {
    // Names match exactly, case included: a Site has "Address1" where a Person has "address1". A
    // name the kind lacks sets nothing and raises no error, so a misspelt one could let a test
    // that expects no links pass for the wrong reason.
    for (std::size_t i = 0; i < info.fields.size(); ++i)
      if (std::string(info.fields[i]) == name) record.fields[i] = value;
  }
  return record;
}

using Links = std::vector<std::pair<std::string, std::string>>;

// Pairs compare and print without help from ValueLink, and the vector keeps the order, so a test
// fails on a swapped, extra or missing link.
Links LinksOf(const Record& record) {
  Links links;
  // `link.value` names the value shown, not its text: the field email1 comes back as "email", ws1
  // as "website".
  for (const ValueLink& link : ValueLinks(record)) links.emplace_back(link.value, link.url);
  return links;
}

TEST(ValueLinks, TheEmailWebSiteAndSiteAddressValuesAreTheLinks) {
  // The e-mail link is expected before the web site.
  EXPECT_EQ(LinksOf(With(RecordKind::Person, {{"email1", "john@example.org"}, {"ws1", "www.example.org"}})),
            (Links{{"email", "mailto:john@example.org"}, {"website", "https://www.example.org"}}));
  EXPECT_EQ(LinksOf(With(RecordKind::Company, {{"email1", "info@acme.example"}, {"ws1", "ftp://acme.example"}})),
            (Links{{"email", "mailto:info@acme.example"}, {"website", "ftp://acme.example"}}));
  // The Site's address row adds a full stop; the link is the field alone.
  EXPECT_EQ(LinksOf(With(RecordKind::Site, {{"Name1", "http://name.example"}, {"Address1", "http://docs.example"}})),
            (Links{{"address", "http://docs.example"}}));
}

TEST(ValueLinks, NoOtherFieldAndNoPlainValueIsALink) {
  // Addresses in the other fields (a Person's and a Company's address is a street) are text.
  EXPECT_EQ(LinksOf(With(RecordKind::Person, {{"lastname1", "www.example.org"}, {"address1", "http://x.example"},
                                              {"company1", "a@b.example"}, {"email1", "www.example.org"},
                                              {"ws1", "john@example.org"}})),
            Links{});
  // The first two values would be good web addresses but sit in fields that don't link; ws1 does
  // link, and there the scheme is what rules the value out.
  EXPECT_EQ(LinksOf(With(RecordKind::Company, {{"Name1", "http://x.example"}, {"address1", "www.x.example"},
                                               {"ws1", "javascript:alert(1)"}})),
            Links{});
  // Address1 is the Site field that can link, so only the file: scheme keeps this one as text.
  EXPECT_EQ(LinksOf(With(RecordKind::Site, {{"Address1", "file:///etc/passwd"}})), Links{});
  EXPECT_EQ(LinksOf(With(RecordKind::Person, {})), Links{});
  // A record short of fields has none of the missing ones.
  EXPECT_EQ(LinksOf(Record{RecordKind::Company, {"Acme"}, ""}), Links{});
}

}  // namespace
}  // namespace tolvane
