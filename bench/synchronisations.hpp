#pragma once
// Counts the disk synchronisations of the process: every fsync and
// fdatasync goes through these, then on to the C library's own. Included by
// exactly one source of a benchmark program (each benchmark is a program of
// its own), which reads `synchronisations` around what it measures.

#include <dlfcn.h>

#include <atomic>
#include <cstdint>

namespace {
std::atomic<std::uint64_t> synchronisations{0};
}

extern "C" int fsync(int fd) {
  static auto* reelle = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
  synchronisations.fetch_add(1, std::memory_order_relaxed);
  return reelle(fd);
}

extern "C" int fdatasync(int fd) {
  static auto* reelle = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fdatasync"));
  synchronisations.fetch_add(1, std::memory_order_relaxed);
  return reelle(fd);
}
