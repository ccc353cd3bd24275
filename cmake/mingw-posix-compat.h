// Force-included into the simulated SolidWorks when it is cross-built for Windows: the few
// POSIX calls its session file writer makes, as far as MSVCRT has them.
#pragma once
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

// Windows files carry no POSIX permission bits to keep.
static inline int fchmod(int, unsigned) {
  return 0;
}
static inline int fsync(int fd) {
  return _commit(fd);
}
// A directory cannot be opened as a file on Windows; the open fails and is skipped.
#ifndef O_DIRECTORY
#define O_DIRECTORY 0
#endif
#ifdef __cplusplus
// std::filesystem paths are wide on Windows.
static inline int open(const wchar_t* path, int flags) {
  return _wopen(path, flags);
}
#endif
