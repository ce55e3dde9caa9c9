/*
 * Stores what an error carries and sorts a caught exception into its kind.
 */
#include "contacts/error.h"

#include <new>

#include "contacts/file_error.h"

namespace tolvane {

Error::Error(ErrorKind kind, const std::string& what, int code, std::string path)
    : std::runtime_error(what), kind_(kind), code_(code), path_(std::move(path)) {}

// Code -2 gives 2; -4200, beyond the handle's limit of 4096, gives 0.
int Error::errnum() const { return code_ < 0 && -code_ < kHandleError ? -code_ : 0; }

ErrorKind KindOf(const std::exception_ptr& error) {
  try {
    // Needs a non-null pointer; the handlers below sort by type.
    std::rethrow_exception(error);
  } catch (const Error& e) {
    return e.kind();
  } catch (const std::bad_alloc&) {
    return ErrorKind::OutOfMemory;
  } catch (...) {
    return ErrorKind::Unexpected;
  }
}

}  // namespace tolvane
