// Any bytes as a session file: either a session or our German error, never a crash or another
// exception; and what loads saves to a text that loads again to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sim/session.h"
#include "sim/session_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  bk::sim::Session session;
  try {
    bk::sim::loadSessionText(session, text, "fuzz.json");
  } catch (const bk::sim::SessionFileError&) {
    return 0;
  }
  const std::string saved = bk::sim::sessionText(session);
  bk::sim::Session again;
  // A saved session that does not load, or loads to something else, is a find: abort.
  bk::sim::loadSessionText(again, saved, "saved.json");
  if (bk::sim::sessionText(again) != saved) std::abort();
  return 0;
}
