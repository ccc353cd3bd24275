#include "com/windows_system.h"

#include <windows.h>

#include <filesystem>

#include "com/dispatch.h"

namespace bk::com {

std::string WindowsSystem::programDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::wstring directory = std::filesystem::path(path).parent_path().wstring();
  return narrow(directory.data(), directory.size());
}

std::string WindowsSystem::today() {
  wchar_t text[80];
  const int n = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, text,
                                80, nullptr);
  return n > 1 ? narrow(text, static_cast<std::size_t>(n - 1)) : std::string{};
}

NumberFormat WindowsSystem::numberFormat() {
  wchar_t text[8];
  const int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, text, 8);
  NumberFormat format;
  if (n > 1) format.decimalSeparator = narrow(text, static_cast<std::size_t>(n - 1));
  return format;
}

}  // namespace bk::com
