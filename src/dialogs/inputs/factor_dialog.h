// Nine per-pollutant factor files, picked through the "&Add/Change files"
// menu: the pattern of the emission factor (Emiss) and deterioration factor
// (Deterior) dialogs.
#pragma once

#include <array>
#include <string>

#include "dialogs/inputs/file_list_dialog.h"
#include "state/scenario.h"

class QLineEdit;
class QAction;

namespace cv {

using FactorFiles = std::array<std::string, pollutant_count>;

// The foot of both factor dialogs: OK is not the default button, because
// Enter in a field presses it.
inline constexpr LeaveButtons factor_leave{"CmdLeave", 1, false};

struct FactorConfig {
  PatternConfig pattern;
  FactorFiles Scenario::*files;        // the scenario list the dialog edits
  const char* subfolder;               // chooser folder under data_dir
  bool edits_mark_emfac = false;       // every edit sets emfac_changed
  bool commit_sets_has_deter = false;  // has_deter := any entry given
};

class FactorDialog : public FileListDialog {
  Q_OBJECT

 public:
  // OK: the nine existence tests in order; only the first missing file is
  // reported. When all pass the dialog closes.
  void testexist();

 protected:
  // config must outlive the dialog (each dialog keeps its own at file scope).
  FactorDialog(Services& sv, FileChooser& chooser, const FactorConfig& config, QWidget* parent);

  void load_from_state() override;
  bool tests_pass() override;
  void commit() override;
  void discard() override;

 private:
  void pick_pollutant(int k);
  void field_edited();

  const FactorConfig& config_;
  std::array<QLineEdit*, pollutant_count> df_emfac_{};
  std::array<QAction*, pollutant_count> mnuDF_{};
  bool emfac_changed_at_opening_ = false;  // what Cancel puts back
};

}  // namespace cv
