// The OLE2 container (compound file) read by ourselves, for builds without libgsf: the
// Windows cross build. Only what a workbook needs: the root storage's streams, read through
// the FAT or the mini FAT. Every sector number, chain and size the file gives is checked
// against the file itself before it is followed.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "xls/workbook_data.h"

namespace bk::xls {

namespace {

[[noreturn]] void fail(const std::string& name, const std::string& what) {
  containerFault(name, what);
}

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kHeaderDifatEntries = 109;
constexpr std::size_t kDirectoryEntrySize = 128;

struct Entry {
  std::u16string name;
  std::uint8_t type = 0;  // 1 storage, 2 stream, 5 root
  std::uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
  std::uint32_t start = 0;
  std::uint64_t size = 0;
};

class Container {
 public:
  Container(const std::vector<unsigned char>& bytes, const std::string& name)
      : bytes_(bytes), name_(name) {
    if (bytes_.size() < 512) broken();
    const unsigned shift = u16(30);
    const unsigned miniShift = u16(32);
    if ((shift != 9 && shift != 12) || miniShift != 6 || u16(28) != 0xFFFE) broken();
    sectorSize_ = std::size_t{1} << shift;
    sectorCount_ = bytes_.size() > sectorSize_
                       ? (bytes_.size() - sectorSize_ + sectorSize_ - 1) / sectorSize_
                       : 0;
    miniCutoff_ = u32(0x38);
    readFat();
    readDirectory();
    readMiniStream();
  }

  // The root storage's streams, as the file names them.
  std::vector<const Entry*> rootStreams() const {
    std::vector<const Entry*> streams;
    std::vector<std::uint32_t> pending{entries_[0].child};
    std::vector<bool> seen(entries_.size(), false);
    while (!pending.empty()) {
      const std::uint32_t id = pending.back();
      pending.pop_back();
      if (id == kNoStream) continue;
      if (id >= entries_.size() || seen[id]) broken();
      seen[id] = true;
      const Entry& e = entries_[id];
      if (e.type == 2) streams.push_back(&e);
      pending.push_back(e.left);
      pending.push_back(e.right);
    }
    return streams;
  }

  // A stream's bytes: the file's own where its sectors follow one another, else a copy of
  // them in `copy`.
  std::span<const unsigned char> read(const Entry& e, std::vector<unsigned char>& copy) const {
    if (e.size > bytes_.size()) {
      fail(name_, "ist beschädigt: der Datenstrom »Workbook« ist größer als die Datei");
    }
    const auto size = static_cast<std::size_t>(e.size);
    if (e.size < miniCutoff_) {
      copy.clear();
      copy.reserve(size);
      for (const std::uint32_t mini :
           chain(miniFat_, e.start, miniStream_.size() / 64, (size + 63) / 64)) {
        if (copy.size() >= size) break;
        const std::size_t offset = std::size_t{mini} * 64;
        const std::size_t n = std::min<std::size_t>(64, size - copy.size());
        copy.insert(copy.end(), miniStream_.begin() + static_cast<std::ptrdiff_t>(offset),
                    miniStream_.begin() + static_cast<std::ptrdiff_t>(offset + n));
      }
      if (copy.size() < size) incomplete();
      return copy;
    }
    const std::size_t needed = (size + sectorSize_ - 1) / sectorSize_;
    const std::vector<std::uint32_t> sectors = chain(fat_, e.start, sectorCount_, needed);
    if (sectors.size() < needed) incomplete();
    bool straight = needed > 0;
    for (std::size_t i = 1; i < needed && straight; ++i) straight = sectors[i] == sectors[0] + i;
    if (straight) {
      const std::size_t offset = (std::size_t{sectors[0]} + 1) * sectorSize_;
      if (offset > bytes_.size() || bytes_.size() - offset < size) incomplete();
      return std::span<const unsigned char>(bytes_).subspan(offset, size);
    }
    copy = gather(sectors, size);
    if (copy.size() < size) incomplete();
    return copy;
  }

 private:
  [[noreturn]] void broken() const {
    fail(name_, "ist beschädigt: der OLE2-Container lässt sich nicht lesen");
  }
  [[noreturn]] void incomplete() const {
    fail(name_, "ist beschädigt: der Datenstrom »Workbook« lässt sich nicht vollständig lesen");
  }

  std::uint16_t u16(std::size_t at) const {
    return static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
  }
  std::uint32_t u32(std::size_t at) const {
    return static_cast<std::uint32_t>(bytes_[at]) |
           static_cast<std::uint32_t>(bytes_[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes_[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes_[at + 3]) << 24;
  }

  // A sector's bytes; the last one of a file cut short is as long as the file still is.
  std::pair<std::size_t, std::size_t> sector(std::uint32_t n) const {
    if (n >= sectorCount_) broken();
    const std::size_t offset = (std::size_t{n} + 1) * sectorSize_;
    return {offset, std::min(sectorSize_, bytes_.size() - offset)};
  }

  // A chain of a table, at most `limit` long: a loop or a number outside the table breaks it.
  // `expected`: how long the stream's size says it is, for the space taken ahead.
  std::vector<std::uint32_t> chain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                   std::size_t limit, std::size_t expected = 0) const {
    std::vector<std::uint32_t> sectors;
    sectors.reserve(std::min(expected, limit));
    std::uint32_t n = start;
    while (n != kEndOfChain) {
      if (n >= table.size() || sectors.size() >= limit || n >= limit) broken();
      sectors.push_back(n);
      n = table[n];
    }
    return sectors;
  }

  std::vector<unsigned char> readChain(std::uint32_t start, std::size_t wanted) const {
    return gather(chain(fat_, start, sectorCount_), wanted);
  }

  // The sectors' bytes one after another, at most `wanted` of them, into space taken at once.
  std::vector<unsigned char> gather(const std::vector<std::uint32_t>& sectors,
                                    std::size_t wanted) const {
    std::vector<unsigned char> data;
    data.reserve(std::min(wanted, sectors.size() * sectorSize_));
    for (const std::uint32_t n : sectors) {
      if (data.size() >= wanted) break;
      const auto [offset, length] = sector(n);
      const std::size_t take = std::min(length, wanted - data.size());
      data.insert(data.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset),
                  bytes_.begin() + static_cast<std::ptrdiff_t>(offset + take));
      if (length < sectorSize_) break;
    }
    return data;
  }

  void readFat() {
    std::vector<std::uint32_t> fatSectors;
    const std::uint32_t fatCount = u32(0x2C);
    if (fatCount > sectorCount_) broken();
    for (std::size_t i = 0; i < kHeaderDifatEntries && fatSectors.size() < fatCount; ++i) {
      fatSectors.push_back(u32(0x4C + 4 * i));
    }
    // Further FAT sector numbers in the DIFAT chain, the last entry of each naming the next.
    std::uint32_t difat = u32(0x44);
    std::size_t hops = 0;
    while (fatSectors.size() < fatCount) {
      if (difat == kEndOfChain || difat == kFreeSector || ++hops > sectorCount_) broken();
      const auto [offset, length] = sector(difat);
      if (length < sectorSize_) broken();
      const std::size_t perSector = sectorSize_ / 4 - 1;
      for (std::size_t i = 0; i < perSector && fatSectors.size() < fatCount; ++i) {
        fatSectors.push_back(u32(offset + 4 * i));
      }
      difat = u32(offset + 4 * perSector);
    }
    fat_.reserve(fatSectors.size() * (sectorSize_ / 4));
    for (const std::uint32_t n : fatSectors) {
      const auto [offset, length] = sector(n);
      for (std::size_t i = 0; i + 4 <= length; i += 4) fat_.push_back(u32(offset + i));
    }
  }

  void readDirectory() {
    const std::vector<unsigned char> dir = readChain(u32(0x30), bytes_.size());
    for (std::size_t at = 0; at + kDirectoryEntrySize <= dir.size(); at += kDirectoryEntrySize) {
      const unsigned char* d = dir.data() + at;
      auto le32 = [d](std::size_t i) {
        return static_cast<std::uint32_t>(d[i]) | static_cast<std::uint32_t>(d[i + 1]) << 8 |
               static_cast<std::uint32_t>(d[i + 2]) << 16 |
               static_cast<std::uint32_t>(d[i + 3]) << 24;
      };
      Entry e;
      const std::size_t nameBytes = std::min<std::size_t>(d[64] | d[65] << 8, 64);
      for (std::size_t i = 0; i + 1 < nameBytes; i += 2) {
        const auto c = static_cast<char16_t>(d[i] | d[i + 1] << 8);
        if (c == 0) break;
        e.name.push_back(c);
      }
      e.type = d[66];
      e.left = le32(68);
      e.right = le32(72);
      e.child = le32(76);
      e.start = le32(116);
      e.size = le32(120);
      // Version 3 files may leave garbage in the size's high half.
      if (sectorSize_ == 4096) e.size |= std::uint64_t{le32(124)} << 32;
      entries_.push_back(std::move(e));
    }
    if (entries_.empty() || entries_[0].type != 5) broken();
  }

  void readMiniStream() {
    const Entry& root = entries_[0];
    if (root.size == 0) return;
    if (root.size > bytes_.size()) broken();
    miniStream_ = readChain(root.start, static_cast<std::size_t>(root.size));
    const std::uint32_t miniFatCount = u32(0x40);
    if (miniFatCount > sectorCount_) broken();
    const std::vector<unsigned char> table =
        readChain(u32(0x3C), std::size_t{miniFatCount} * sectorSize_);
    for (std::size_t i = 0; i + 4 <= table.size(); i += 4) {
      miniFat_.push_back(static_cast<std::uint32_t>(table[i]) |
                         static_cast<std::uint32_t>(table[i + 1]) << 8 |
                         static_cast<std::uint32_t>(table[i + 2]) << 16 |
                         static_cast<std::uint32_t>(table[i + 3]) << 24);
    }
  }

  const std::vector<unsigned char>& bytes_;
  const std::string& name_;
  std::size_t sectorSize_ = 512;
  std::size_t sectorCount_ = 0;
  std::uint32_t miniCutoff_ = 4096;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> miniFat_;
  std::vector<unsigned char> miniStream_;
  std::vector<Entry> entries_;
};

// Excel ignores the case of the stream's name; so do we, for ASCII letters.
bool sameName(const std::u16string& name, const char* wanted) {
  std::size_t i = 0;
  for (; wanted[i] != 0; ++i) {
    if (i >= name.size()) return false;
    char16_t c = name[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    char w = wanted[i];
    if (w >= 'A' && w <= 'Z') w = static_cast<char>(w - 'A' + 'a');
    if (c != static_cast<char16_t>(w)) return false;
  }
  return i == name.size();
}

}  // namespace

WorkbookData parseWorkbook(const std::vector<unsigned char>& bytes, const std::string& name) {
  requireOle2(bytes, name);
  const Container container(bytes, name);
  const auto streams = container.rootStreams();
  // Excel 97-2003 names the stream "Workbook", Excel 5.0/95 "Book".
  for (const char* wanted : {"Workbook", "Book"}) {
    for (const Entry* e : streams) {
      if (sameName(e->name, wanted)) {
        std::vector<unsigned char> copy;
        return parseBiff(container.read(*e, copy), name);
      }
    }
  }
  fail(name, "enthält keine Tabellendaten (kein Datenstrom »Workbook«)");
}

}  // namespace bk::xls
