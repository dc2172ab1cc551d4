// How the user is told why a file could not be written: the cause at the
// end of a file helper's error ("cannot write /x/MouseConfig.json.tmp: No
// space left on device"), in the words of the language in use where its
// [OthersUI] section names that cause, else the whole error, which names the
// file and the system's words.
#pragma once

#include <string>

// The cause of a failed write for a box.
std::wstring FileErrorCause(const std::string& error);
