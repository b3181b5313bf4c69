// The test Slurm cluster (scripts/slurm-cluster): CVGUI_TEST_SLURM_CONF
// names its slurm.conf. Tests that need it are skipped without it, unless
// CVGUI_REQUIRE_SLURM=1 (set by scripts/test, which starts the cluster)
// makes its absence a failure.
#pragma once

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/process.h"

namespace cv::test {

// Whether the test cluster answers; sets SLURM_CONF for the Slurm commands.
// why: the reason when it does not.
inline bool slurm_cluster_up(std::string& why) {
  const char* conf = std::getenv("CVGUI_TEST_SLURM_CONF");
  if (!conf || !*conf) {
    why =
        "no Slurm cluster (start one with scripts/slurm-cluster start DIR and set "
        "CVGUI_TEST_SLURM_CONF=DIR/slurm.conf)";
    return false;
  }
  ::setenv("SLURM_CONF", conf, 1);
  try {
    // Idle, or busy with other tests (mixed, allocated, planned, completing).
    CommandResult r = run_command("sinfo", {"-h", "-o", "%T"}, std::chrono::seconds(20));
    bool usable = r.status.success() && !r.out.empty();
    for (const char* state : {"down", "drain", "fail", "unk", "not_responding", "inval"})
      if (r.out.find(state) != std::string::npos) usable = false;
    if (usable) return true;
    why = "the Slurm cluster of " + std::string(conf) + " does not answer: " + r.err + r.out;
  } catch (const std::exception& e) {
    why = std::string("sinfo cannot be started: ") + e.what();
  }
  return false;
}

inline bool slurm_required() {
  const char* v = std::getenv("CVGUI_REQUIRE_SLURM");
  return v && std::string(v) == "1";
}

}  // namespace cv::test

// In a test: skips it (or fails it, when the cluster is required) without a cluster.
#define CV_NEED_SLURM()                                 \
  do {                                                  \
    std::string why_;                                   \
    if (!::cv::test::slurm_cluster_up(why_)) {          \
      if (::cv::test::slurm_required()) FAIL() << why_; \
      GTEST_SKIP() << why_;                             \
    }                                                   \
  } while (0)
