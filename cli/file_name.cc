#include "cli/file_name.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#endif

namespace dravnik {
namespace {

#ifdef _WIN32

std::string ansiForm(const std::wstring& wide) {
  if (wide.empty()) return {};
  // Best-fit mapping would print "Omega" for "Ωmega", a name that is not the
  // file's. A UTF-8 code page has every character and takes no default.
  const bool utf8 = GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* const unknown = utf8 ? nullptr : "?";
  const int length = static_cast<int>(wide.size());
  const int size =
      WideCharToMultiByte(CP_ACP, flags, wide.data(), length, nullptr, 0, unknown, nullptr);
  std::string ansi(static_cast<std::size_t>(std::max(size, 0)), '\0');
  WideCharToMultiByte(CP_ACP, flags, wide.data(), length, ansi.data(), size, unknown, nullptr);
  return ansi;
}

std::wstring fullPath(const std::wstring& name) {
  const DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (size == 0) return {};
  std::wstring full(size, L'\0');
  full.resize(GetFullPathNameW(name.c_str(), size, full.data(), nullptr));
  return full;
}

// Windows refuses a full path of MAX_PATH characters or more unless it comes
// in the "\\?\" form, which every Windows reads; a long-path-aware manifest
// would also need a setting in the registry of each machine. Shorter names
// stay as typed, so that they mean what they mean to every other program
// (devices such as NUL, trailing dots).
std::wstring pathToOpen(const std::wstring& name) {
  const std::wstring full = fullPath(name);
  if (full.size() < MAX_PATH) return name;
  const bool drivePath = full.size() >= 3 && full[1] == L':' && full[2] == L'\\';
  if (drivePath) return L"\\\\?\\" + full;
  const bool uncPath = full.rfind(L"\\\\", 0) == 0 && full.rfind(L"\\\\?\\", 0) != 0 &&
                       full.rfind(L"\\\\.\\", 0) != 0;
  if (uncPath) return L"\\\\?\\UNC\\" + full.substr(2);
  return name;
}

#else

std::string ansiForm(const std::string& name) { return name; }
std::string pathToOpen(const std::string& name) { return name; }

#endif

}  // namespace

Arguments::Arguments(int argc, const NativeChar* const* argv) {
  for (int i = 0; i < argc; ++i) {
    native_.emplace_back(argv[i]);
    shown_.push_back(ansiForm(native_.back()));
  }
  for (const std::string& shown : shown_) shownPointers_.push_back(shown.c_str());
}

FileName Arguments::fileName(const char* shownArgument) const {
  const auto found = std::find(shownPointers_.begin(), shownPointers_.end(), shownArgument);
  const auto index = static_cast<std::size_t>(found - shownPointers_.begin());
  return {pathToOpen(native_.at(index)), shown_.at(index)};
}

}  // namespace dravnik
