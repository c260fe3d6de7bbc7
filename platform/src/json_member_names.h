// A check Qt's JSON reader cannot make (internal to the runtime): it keeps only the last of
// members with one name, so a file that repeats a name would lose the others when rewritten.
#pragma once

#include <QByteArrayView>

namespace kadrix::platform {

// True when an object of the JSON text (already known to be well-formed) has two members whose
// names, escapes decoded, are equal without regard to ASCII case.
bool hasRepeatedMemberNames(QByteArrayView json);

}  // namespace kadrix::platform
