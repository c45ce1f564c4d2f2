#pragma once
// The machine's one-minute load average, as /proc/loadavg gives it: the
// benchmarks write it beside their figures (the "charge" counter), so that
// a figure taken on a busy machine says so.

#include <fstream>

inline double charge() {
  std::ifstream f("/proc/loadavg");
  double c = 0;
  f >> c;
  return c;
}
