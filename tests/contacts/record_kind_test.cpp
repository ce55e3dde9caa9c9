// A field's place among its kind's fields, which every table that names fields looks up.
#include <gtest/gtest.h>

#include "contacts/record_kind.h"

namespace tolvane {
namespace {

TEST(FieldIndex, IsTheFieldsPlaceInItsKindAndTheCountForNoField) {
  for (const KindInfo& kind : Kinds()) {
    for (std::size_t i = 0; i < kind.fields.size(); ++i) EXPECT_EQ(FieldIndex(kind.kind, kind.fields[i]), i);
    for (const char* other : {"", "notes1", "name1", "Name1 ", "lastname"})
      EXPECT_EQ(FieldIndex(kind.kind, other), kind.fields.size()) << other;
  }
  EXPECT_EQ(FieldIndex(RecordKind::Company, "Name1"), 0u);
  EXPECT_EQ(FieldIndex(RecordKind::Person, "Name1"), Kind(RecordKind::Person).fields.size());
  EXPECT_EQ(FieldIndex(RecordKind::Site, "Address1"), 1u);
}

}  // namespace
}  // namespace tolvane
