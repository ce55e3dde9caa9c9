// A server's WebDAV answers, whatever they hold: the multistatus reader ends, never loads
// anything from elsewhere, and what it gives is consistent: a property found for a response
// had a 2xx status, and the same bytes read twice give the same answer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/model.h"
#include "sync/dav_xml.h"

namespace tolvane::fuzz {
namespace {

bool SameAnswer(const Multistatus& a, const Multistatus& b) {
  if (a.syncToken != b.syncToken || a.responses.size() != b.responses.size()) return false;
  for (std::size_t i = 0; i < a.responses.size(); ++i) {
    const DavResponse& x = a.responses[i];
    const DavResponse& y = b.responses[i];
    if (x.href != y.href || x.status != y.status || x.props.size() != y.props.size()) return false;
    for (std::size_t j = 0; j < x.props.size(); ++j)
      if (x.props[j].text != y.props[j].text || x.props[j].status != y.props[j].status ||
          x.props[j].hrefs != y.props[j].hrefs)
        return false;
  }
  return true;
}

void Exercise(std::string_view xml) {
  std::string error;
  const auto first = ParseMultistatus(xml, &error);
  if (!first) {
    Require(!error.empty(), "a refusal without a reason");
    return;
  }
  for (const DavResponse& r : first->responses)
    for (const DavProp& p : r.props)
      if (r.Find(p.name.ns, p.name.name) == &p)
        Require(p.status >= 200 && p.status < 300, "a property found though its status is not 2xx");
  const auto again = ParseMultistatus(xml, &error);
  Require(again && SameAnswer(*first, *again), "the same answer read twice differs");
}

}  // namespace
}  // namespace tolvane::fuzz

TOLVANE_FUZZ_TARGET(tolvane::fuzz::Exercise)
