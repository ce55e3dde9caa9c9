#pragma once
// What a row of Find's hits shows of the value that matched: all of it when it fits, else the
// words around the match, so that a hit deep in a long note is not cut off. Plain C++.

#include <cstddef>
#include <string>

#include "find/find_contacts.h"

namespace tolvane {

// The ellipsis that marks where the value goes on beyond the excerpt (Windows-1252 "…").
inline constexpr char kExcerptEllipsis = '\x85';

// At most `chars` characters of `hit.value` (Windows-1252) with the match in them: from the
// value's start when the match fits there, else from a word's start a little before the match,
// to a word's end; kExcerptEllipsis before and after where the value goes on.
std::string HitExcerpt(const FindHit& hit, std::size_t chars);

}  // namespace tolvane
