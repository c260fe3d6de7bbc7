// The text of a client dataset filter before SQLite sees it (internal to the runtime).
#pragma once

#include <string_view>

#include "kadrix/platform/status.h"

namespace kadrix::platform {

// A filter is one expression and nothing else. Read as SQLite reads it (quoted texts and names
// skipped), the whole text must hold no NUL byte, comment or semicolon, and its parentheses must
// balance without ever closing one it did not open: so it can neither leave the parentheses it
// is placed in nor cut off what follows them.
Status checkFilterText(std::string_view text);

}  // namespace kadrix::platform
