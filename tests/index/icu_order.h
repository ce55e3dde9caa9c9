#pragma once
// ICU's own collators, to check the list's order against, and the order in use for a test.

#include <unicode/ucol.h>

#include <memory>
#include <string>
#include <string_view>

#include "index/collation_from_icu.h"
#include "index/collation_table.h"
#include "index/user_collation.h"

namespace tolvane {

using IcuCollator = std::unique_ptr<UCollator, decltype(&ucol_close)>;

// ICU's collator of `locale` ("" for the root) at `strength`, digits as numbers or not.
inline IcuCollator OpenIcuCollator(const std::string& locale, UCollationStrength strength, bool numbers) {
  UErrorCode status = U_ZERO_ERROR;
  IcuCollator collator(ucol_open(locale.c_str(), &status), ucol_close);
  ucol_setStrength(collator.get(), strength);
  ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, numbers ? UCOL_ON : UCOL_OFF, &status);
  if (U_FAILURE(status)) throw std::runtime_error(u_errorName(status));
  return collator;
}

// ICU's comparison of two Windows-1252 texts: < 0, 0 or > 0.
inline int IcuCompare(const UCollator* collator, std::string_view a, std::string_view b) {
  auto utf16 = [](std::string_view text) {
    std::u16string out;
    for (const char c : text) out += UnicodeOfCp1252(static_cast<unsigned char>(c));
    return out;
  };
  const std::u16string x = utf16(a), y = utf16(b);
  return ucol_strcoll(collator, x.data(), static_cast<int32_t>(x.size()), y.data(), static_cast<int32_t>(y.size()));
}

// The order of `locale` in use while it lives; the root order of C after it.
class ScopedCollation {
 public:
  explicit ScopedCollation(std::string_view locale) { UseCollationOf(locale); }
  ScopedCollation(const ScopedCollation&) = delete;
  ScopedCollation& operator=(const ScopedCollation&) = delete;
  ~ScopedCollation() { UseCollation(kCollationTable); }
};

}  // namespace tolvane
