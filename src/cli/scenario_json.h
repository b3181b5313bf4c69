// The scenario as JSON, in the shape `cv-opt show --json` prints and
// `cv-opt save --state` reads. Texts are UTF-8 in JSON and Windows-1252 in
// the scenario.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/console_host.h"
#include "state/scenario.h"

namespace cv::cli {

using Json = nlohmann::ordered_json;

Json scenario_to_json(const Scenario& s, const std::vector<ConsoleMessage>& messages);

// A state object that cannot be used; key names the offending key
// ("period_type", "regions[2].code").
class StateJsonError : public std::runtime_error {
 public:
  StateJsonError(std::string key, const std::string& problem)
      : std::runtime_error("key \"" + key + "\": " + problem), key_(std::move(key)) {}
  const std::string& key() const { return key_; }

 private:
  std::string key_;
};

// Replaces the values of s named by the keys of patch (a partial object of
// the shape above). "opt_dir", "opt_file" and "messages" are accepted and
// ignored: the file read stays the template. Throws StateJsonError; s may be
// partly changed then.
void apply_state_json(const Json& patch, Scenario& s);

}  // namespace cv::cli
