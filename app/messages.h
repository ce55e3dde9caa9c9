#pragma once
// What the user is told when a command ends otherwise than it should, or finds something, as the
// error box shows it (the words are text/messages.h).

#include <QString>

#include <exception>

#include "contacts/contact_files.h"
#include "text/error_messages.h"

namespace tolvane {

// The error box's words for any error (MessageFor).
QString ErrorText(const std::exception_ptr& error, const Audience& to);

// The words of single kinds, which the tests of the windows expect; the windows themselves say
// every error through ErrorText.
QString ChangedOutsideText(bool changing = true);  // false for View, which only reads
QString FolderBusyText();
// `reloaded`: the list was loaded again after the failure, and the text says so.
QString OutOfMemoryText(bool reloaded = true);
QString UnexpectedErrorText(const char* what, bool reloaded = true);
QString NoticeText(const Notice& notice);
// What the empty list says when the book could not be read: "The address book could not be
// read: " and the reason in words, naming the file.
QString LoadFailureText(const std::exception_ptr& error);

}  // namespace tolvane
