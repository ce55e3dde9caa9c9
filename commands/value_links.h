#pragma once
// Which values of the information windows open something when clicked, and what: an e-mail
// address opens the mail program, a web or ftp address the browser. Only a value that is
// plainly one of those becomes a link; anything else (another scheme, blanks, quotes) stays
// text, so that no contact file can make a click run or open anything else.
// Plain C++; the texts are the file's bytes.

#include <string>
#include <string_view>
#include <vector>

#include "contacts/record_kind.h"

namespace tolvane {

enum class LinkKind { Mail, Web };

// The address a click on `value` opens: "mailto:" and the address for an e-mail address; an
// http, https or ftp address as it is; "https://" and the value for one that starts with
// "www."; "" when the value is none of these.
std::string LinkTarget(LinkKind kind, std::string_view value);

struct ValueLink {
  const char* value;  // the value label's object name
  std::string url;    // what a click opens
};

// The links of the information window of `record`: one for each of its e-mail, web site and
// site address values that LinkTarget makes an address of.
std::vector<ValueLink> ValueLinks(const Record& record);

}  // namespace tolvane
