#include "commands/value_links.h"

#include <algorithm>
#include <cctype>

namespace tolvane {
namespace {

// Bytes that no address shown as a link may hold: blanks and control characters (0xA0 is
// Windows-1252's no-break space), quotes, backslashes and the angle brackets that enclose an
// address in text.
bool IsForbidden(unsigned char c) {
  return c <= 0x20 || c == 0x7F || c == 0xA0 || c == '"' || c == '\'' || c == '`' || c == '<' ||
         c == '>' || c == '\\';
}

bool HasForbidden(std::string_view value) {
  return std::any_of(value.begin(), value.end(), [](char c) { return IsForbidden(static_cast<unsigned char>(c)); });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// name@domain, and nothing a mailto: address would read as more than the address: a second
// recipient, headers, an escape or a fragment.
bool IsMailAddress(std::string_view value) {
  if (HasForbidden(value) || value.find_first_of("()[],;:?#%") != std::string_view::npos) return false;
  const std::size_t at = value.find('@');
  if (at == std::string_view::npos || value.find('@', at + 1) != std::string_view::npos) return false;
  const std::string_view domain = value.substr(at + 1);
  return at > 0 && !domain.empty() && domain.front() != '.' && domain.back() != '.' &&
         domain.find("..") == std::string_view::npos;
}

constexpr std::string_view kWebSchemes[] = {"http://", "https://", "ftp://"};

std::string WebAddress(std::string_view value) {
  if (HasForbidden(value)) return {};
  for (std::string_view scheme : kWebSchemes) {
    if (!StartsWithNoCase(value, scheme)) continue;
    const std::string_view rest = value.substr(scheme.size());
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return {};
    return std::string(value);
  }
  if (StartsWithNoCase(value, "www.") && value.size() > 4) return "https://" + std::string(value);
  return {};
}

// The values that are links, by kind: the value label and the field it shows.
struct LinkRow {
  RecordKind kind;
  const char* value;
  const char* field;
  LinkKind link;
};

constexpr LinkRow kLinkRows[] = {
    {RecordKind::Person, "email", "email1", LinkKind::Mail},
    {RecordKind::Person, "website", "ws1", LinkKind::Web},
    {RecordKind::Company, "email", "email1", LinkKind::Mail},
    {RecordKind::Company, "website", "ws1", LinkKind::Web},
    {RecordKind::Site, "address", "Address1", LinkKind::Web},
};

std::string_view FieldOf(const Record& record, std::string_view name) {
  const auto fields = Kind(record.kind).fields;
  const auto at = std::find(fields.begin(), fields.end(), name);
  const auto i = static_cast<std::size_t>(at - fields.begin());
  return i < record.fields.size() ? std::string_view(record.fields[i]) : std::string_view();
}

}  // namespace

std::string LinkTarget(LinkKind kind, std::string_view value) {
  switch (kind) {
    case LinkKind::Mail: return IsMailAddress(value) ? "mailto:" + std::string(value) : std::string();
    case LinkKind::Web: return WebAddress(value);
  }
  return {};
}

std::vector<ValueLink> ValueLinks(const Record& record) {
  std::vector<ValueLink> links;
  for (const LinkRow& row : kLinkRows) {
    if (row.kind != record.kind) continue;
    std::string url = LinkTarget(row.link, FieldOf(record, row.field));
    if (!url.empty()) links.push_back({row.value, std::move(url)});
  }
  return links;
}

}  // namespace tolvane
