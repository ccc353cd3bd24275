// The OLE2 container through libgsf; the workbook stream inside it goes to our BIFF reader.

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-utils.h>

#include <strings.h>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>

#include "xls/workbook_data.h"

// Sanitizer builds ask for this. libgsf leaks a directory entry on some damaged containers
// (inside gsf_infile_msole_new, allocated through glib); that is not ours to mend.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:gsf_infile_msole_new\nleak:libgsf-1.so\nleak:libglib-2.0.so\n";
}

namespace bk::xls {

namespace {

template <typename T>
struct Unref {
  void operator()(T* p) const {
    if (p) g_object_unref(p);
  }
};
template <typename T>
using GPtr = std::unique_ptr<T, Unref<T>>;

[[noreturn]] void fail(const std::string& name, const std::string& what) {
  containerFault(name, what);
}

// A damaged container is our error to report, in German: while we read one, libgsf's own notes
// on it (even the guards it trips) stay off stderr.
class QuietGsf {
 public:
  QuietGsf() {
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
    for (std::size_t i = 0; i < std::size(kDomains); ++i) {
      ids_[i] = g_log_set_handler(kDomains[i], kLevels, ignore, nullptr);
    }
  }
  ~QuietGsf() {
    for (std::size_t i = 0; i < std::size(kDomains); ++i)
      g_log_remove_handler(kDomains[i], ids_[i]);
  }
  QuietGsf(const QuietGsf&) = delete;
  QuietGsf& operator=(const QuietGsf&) = delete;

 private:
  static void ignore(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}
  // libgsf's container reader logs partly without a domain of its own.
  static constexpr const char* kDomains[] = {"libgsf", "libgsf:msole", nullptr};
  static constexpr auto kLevels =
      static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE |
                                  G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG);
  guint ids_[std::size(kDomains)] = {};
};

}  // namespace

WorkbookData parseWorkbook(const std::vector<unsigned char>& bytes, const std::string& name) {
  requireOle2(bytes, name);
  const QuietGsf quiet;

  GPtr<GsfInput> input(
      gsf_input_memory_new(bytes.data(), static_cast<gsf_off_t>(bytes.size()), FALSE));
  if (!input) fail(name, "ließ sich nicht lesen");
  GError* error = nullptr;
  GPtr<GsfInfile> ole(gsf_infile_msole_new(input.get(), &error));
  if (error) g_error_free(error);
  if (!ole) fail(name, "ist beschädigt: der OLE2-Container lässt sich nicht lesen");

  // Excel 97-2003 names the stream "Workbook", Excel 5.0/95 "Book"; Excel ignores the case.
  GPtr<GsfInput> stream;
  for (const char* wanted : {"Workbook", "Book"}) {
    const int children = gsf_infile_num_children(ole.get());
    for (int i = 0; i < children && !stream; ++i) {
      const char* child = gsf_infile_name_by_index(ole.get(), i);
      if (child && strcasecmp(child, wanted) == 0) {
        stream.reset(gsf_infile_child_by_index(ole.get(), i));
      }
    }
    if (stream) break;
  }
  if (!stream) fail(name, "enthält keine Tabellendaten (kein Datenstrom »Workbook«)");

  // The container's claim about the stream's size is checked against the file itself.
  const gsf_off_t size = gsf_input_size(stream.get());
  if (size < 0 || static_cast<std::uint64_t>(size) > bytes.size()) {
    fail(name, "ist beschädigt: der Datenstrom »Workbook« ist größer als die Datei");
  }
  if (size == 0) return parseBiff({}, name);
  // Read in one piece: where the stream's sectors lie one after another in the file, libgsf
  // hands out the file's own bytes, else its one copy of the stream.
  const guint8* data = gsf_input_read(stream.get(), static_cast<std::size_t>(size), nullptr);
  if (!data) {
    fail(name, "ist beschädigt: der Datenstrom »Workbook« lässt sich nicht vollständig lesen");
  }
  return parseBiff(std::span<const unsigned char>(data, static_cast<std::size_t>(size)), name);
}

}  // namespace bk::xls
