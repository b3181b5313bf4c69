// The output sizes at which the fault-injection tests make a write fail:
// every byte up to first_bytes, around every multiple of the 4 KB stream
// buffer, the last three bytes, and `random` sizes drawn with `seed`.
#pragma once

#include <random>
#include <set>
#include <vector>

namespace cv::test {

inline std::vector<long> limits_below(size_t size, long first_bytes, int random, unsigned seed) {
  const long n = static_cast<long>(size);
  std::set<long> l;
  for (long i = 0; i <= first_bytes && i < n; ++i) l.insert(i);
  for (long k = 4096; k < n + 4096; k += 4096)
    for (long d : {-1L, 0L, 1L})
      if (k + d >= 0 && k + d < n) l.insert(k + d);
  for (long d = 1; d <= 3; ++d) l.insert(n - d);
  std::mt19937 rng(seed);
  for (int i = 0; i < random; ++i) l.insert(static_cast<long>(rng() % size));
  return {l.begin(), l.end()};
}

}  // namespace cv::test
