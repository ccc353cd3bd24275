#include "gui/posix_system.h"

#include <clocale>
#include <filesystem>
#include <system_error>

#include "core/platform/error.h"

namespace bk::gui {

std::string PosixSystem::programDirectory() {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    throw AutomationError("App.Path", "/proc/self/exe",
                          "das Programmverzeichnis ist nicht bekannt (" + error.message() + ")");
  }
  return program.parent_path().string();
}

std::string PosixSystem::today() {
  return shortDate(std::time(nullptr));
}

std::string PosixSystem::shortDate(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[64];
  const std::size_t length = std::strftime(text, sizeof text, "%x", &local);
  return std::string(text, length);
}

NumberFormat PosixSystem::numberFormat() {
  const std::lconv* conventions = std::localeconv();
  NumberFormat format;
  if (conventions && conventions->decimal_point && *conventions->decimal_point) {
    format.decimalSeparator = conventions->decimal_point;
  }
  return format;
}

}  // namespace bk::gui
