#pragma once
// The record that import's mapping makes of a vCard given as text, for the tests of what
// lands in the fields and the notes.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "exchange/byte_source.h"
#include "exchange/vcard.h"
#include "exchange/vcard_mapping.h"

namespace tolvane::testing {

// The record of the first card of `text`, which must be readable.
inline Record RecordOfCard(std::string_view text) {
  VCardReader reader(MemorySource(text));
  VCard card;
  std::string problem;
  EXPECT_EQ(reader.Next(card, problem), VCardReader::Result::Card) << problem;
  return ContactOfCard(card).record;
}

}  // namespace tolvane::testing
