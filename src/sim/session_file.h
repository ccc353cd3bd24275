#pragma once

// The session file: a simulated SolidWorks session as JSON (docs/session-format.md).

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "sim/session.h"

namespace bk::sim {

// A session file that cannot be read, parsed, understood or written. The message is German
// and names the file; for text that is no JSON also the line and column (both from 1).
class SessionFileError : public std::runtime_error {
 public:
  SessionFileError(std::string file, const std::string& message, int line = 0, int column = 0)
      : std::runtime_error(message), file_(std::move(file)), line_(line), column_(column) {}

  const std::string& file() const { return file_; }
  int line() const { return line_; }      // 0 unless the text is no JSON
  int column() const { return column_; }  // 0 unless the text is no JSON

 private:
  std::string file_;
  int line_;
  int column_;
};

// Replaces the session's documents and the application's visibility by those of the file.
// Journal and injected faults stay. On an error the session is left as it was.
void loadSession(Session& session, const std::filesystem::path& file);
// The same from text; fileName only names the source in messages.
void loadSessionText(Session& session, std::string_view text, const std::string& fileName);

// Writes the session atomically: a temporary file in the same directory, flushed to disk,
// then renamed over the target.
void saveSession(const Session& session, const std::filesystem::path& file);
std::string sessionText(const Session& session);

}  // namespace bk::sim
