/*
 * Turns run states into words and engine names into engines. One table pairs each name with its
 * factory, and both the name list and the lookup read it, so the two cannot disagree.
 */
#include "batch/engine.h"

namespace cv::batch {
namespace {

struct EngineEntry {
  const char* name;
  std::unique_ptr<Engine> (*make)();
};

// Every engine; the first is the default.
const EngineEntry engines[] = {
    {"local", make_local_engine},
    {"slurm", make_slurm_engine},
};

}  // namespace

const char* state_name(RunState state) {
  switch (state) {
    case RunState::queued: return "queued";
    case RunState::running: return "running";
    case RunState::done: return "done";
    case RunState::failed: return "failed";
    case RunState::stopped: return "stopped";
    case RunState::skipped: return "up to date";
  }
  // Reached only by a value outside the enumeration; without a default case, compilers can warn
  // when a new state has no word.
  return "queued";
}

const std::vector<std::string>& engine_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const auto& e : engines) v.push_back(e.name);
    return v;
  }();
  return names;
}

std::unique_ptr<Engine> make_engine(const std::string& name) {
  for (const auto& e : engines)
    if (name == e.name) return e.make();
  std::string known;
  // Gives "local, slurm" for the table above.
  for (const auto& e : engines) known += (known.empty() ? "" : ", ") + std::string(e.name);
  throw EngineError("no engine named " + name + " (there are " + known + ")");
}

}  // namespace cv::batch
