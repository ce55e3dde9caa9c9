#include "find/hit_excerpt.h"

#include <algorithm>
#include <string_view>

namespace tolvane {

std::string HitExcerpt(const FindHit& hit, std::size_t chars) {
  const std::string_view value = hit.value;
  const bool cutBefore = hit.from > 0;
  if (!cutBefore && !hit.cutAfter && value.size() <= chars) return hit.value;
  chars = std::max<std::size_t>(chars, 3);
  const std::size_t matchBegin = std::min(hit.matchBegin, value.size());
  const std::size_t matchEnd = std::clamp(hit.matchEnd, matchBegin, value.size());

  // From the start when the match and an ellipsis after it fit; else a third of the room left
  // beside the match goes before it, from the first word that begins there.
  std::size_t begin = 0;
  if (cutBefore || matchEnd + 1 > chars) {
    const std::size_t room = chars - 2;
    const std::size_t context = (room - std::min(room, matchEnd - matchBegin)) / 3;
    begin = matchBegin - std::min(matchBegin, context);
    // Not from the middle of a word, unless the match is in it.
    const std::size_t space = value.find(' ', begin);
    if (begin > 0 && value[begin - 1] != ' ' && space != std::string_view::npos && space + 1 <= matchBegin)
      begin = space + 1;
  }
  // What reaches the value's end has room for more before the match.
  if (!hit.cutAfter && begin > 0 && begin + chars - 1 >= value.size()) {
    const std::size_t start = value.size() > chars - 1 ? value.size() - (chars - 1) : 0;
    const std::size_t space = value.find(' ', start);
    begin = start == 0 || value[start - 1] == ' ' || space == std::string_view::npos || space >= begin
                ? start
                : space + 1;
  }
  const bool before = cutBefore || begin > 0;
  const std::size_t left = chars - (before ? 1 : 0);

  std::size_t end = begin + left;
  const bool after = hit.cutAfter || end < value.size();
  if (after) {
    end = std::min(begin + left - 1, value.size());
    // Back to the end of the last whole word, unless that would cut into the match.
    const std::size_t space = value.rfind(' ', end);
    if (end < value.size() && space != std::string_view::npos && space >= matchEnd && space > begin) end = space;
  } else {
    end = value.size();
  }

  std::string excerpt;
  if (before) excerpt += kExcerptEllipsis;
  excerpt.append(value.substr(begin, end - begin));
  if (after) excerpt += kExcerptEllipsis;
  return excerpt;
}

}  // namespace tolvane
