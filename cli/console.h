// Standard output as the program's console: a Windows text stream on every
// platform, so each '\n' of a message goes out as CR LF.
#pragma once

#include <string_view>

namespace dravnik {

// Once at start: standard output untranslated (Windows), and a reader that
// goes away or a file size limit turns writes into errors instead of ending
// the process (POSIX), so that the cut-short output is removed and reported.
void prepareProcess();

// Writes the whole message before returning.
void printMessage(std::string_view text);

}  // namespace dravnik
