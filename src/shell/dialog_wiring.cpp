// The Scenario and Advanced options items of the main window open the
// scenario and input-file dialogs. Each dialog is made at its first opening
// and then kept, with its members, for the whole run; choosing its item
// again while it is open brings it to the front. The Period item writes
// "Period selected" to the log before it opens its dialog.
#include "dialogs/inputs/advanced_dialogs.h"
#include "dialogs/map/map_panel.h"
#include "dialogs/map/us_map_view.h"
#include "dialogs/scenario/options.h"
#include "dialogs/scenario/period.h"
#include "dialogs/scenario/region.h"
#include "dialogs/scenario/sources.h"
#include "platform/host.h"
#include "platform/qt/qt_file_chooser.h"
#include "shell/cv_gui.h"
#include "shell/settings.h"

namespace cv {
namespace {

// The caption's modified mark follows every closing of a dialog, which has
// then committed or discarded its values.
template <class Dialog>
void follow_closing(Dialog* dialog, CVGui* window) {
  QObject::connect(dialog, &Dialog::closed, window, &CVGui::update_caption, Qt::UniqueConnection);
}

template <class Dialog>
void open_kept(std::unique_ptr<Dialog>& dialog, Services& sv, CVGui* parent) {
  if (!dialog) {
    dialog = std::make_unique<Dialog>(sv, parent);
    follow_closing(dialog.get(), parent);
  }
  dialog->open_dialog();
}

}  // namespace

// Defined here, where the dialog types are complete.
CVGui::~CVGui() = default;

void CVGui::connect_dialogs() {
  for (int i = 0; i < static_cast<int>(MnuScen.size()); ++i)
    connect(MnuScen[i], &QAction::triggered, this, [this, i] { open_scenario_dialog(i); });
  for (int i = 0; i < static_cast<int>(mnuadvopt.size()); ++i)
    connect(mnuadvopt[i], &QAction::triggered, this, [this, i] { open_advanced_dialog(i); });
}

void CVGui::open_scenario_dialog(int element) {
  switch (element) {
    case 0: open_kept(options_dlg_, sv_, this); break;
    case 1:
      host_.log_channel().write_line("Period selected");
      open_kept(period_dlg_, sv_, this);
      break;
    case 2:
      if (!region_dlg_) make_region_dialog();
      region_dlg_->open_dialog();
      break;
    case 3: open_kept(sources_dlg_, sv_, this); break;
    default: break;
  }
}

// The Region dialog's map saves through the same choosers as the main
// window's; the main window's map follows every closing of the dialog, and
// an open Geographic allocation window the lists its OK rebuilds.
void CVGui::make_region_dialog() {
  region_dlg_ = std::make_unique<Region>(sv_, this);
  region_dlg_->map->view->set_chooser_factory(
      [this](QWidget* parent) { return map_chooser(parent); });
  connect(region_dlg_.get(), &Region::closed, this, [this] { show_region_map(); });
  follow_closing(region_dlg_.get(), this);
  connect(region_dlg_.get(), &Region::file_lists_rebuilt, this, [this] {
    if (advanced_dlgs_) advanced_dlgs_->working_lists_rebuilt();
  });
}

void CVGui::open_advanced_dialog(int element) {
  if (!advanced_dlgs_) {
    MakeChooser make = make_chooser_;
    if (!make)
      make = [](QWidget* parent) -> std::unique_ptr<FileChooser> {
        return std::make_unique<QtFileChooser>(parent);
      };
    advanced_dlgs_ = std::make_unique<AdvancedDialogs>(sv_, make, this);
  }
  advanced_dlgs_->open(element);
  if (FileListDialog* dialog = advanced_dlgs_->dialog(element)) follow_closing(dialog, this);
}

}  // namespace cv
