// The File commands of the main window: Open, Save and Save as, and the
// save through a temporary file that they and the model run share.
#include "base/errors.h"
#include "base/text.h"
#include "platform/busy_pointer.h"
#include "platform/file_chooser.h"
#include "platform/fs.h"
#include "platform/host.h"
#include "platform/replace_file.h"
#include "shell/cv_gui.h"
#include "shell/shell_paths.h"
#include "state/config.h"
#include "state/option_reader.h"
#include "state/option_writer.h"
#include "state/scenario.h"

namespace cv {
namespace {

const char* const file_command_filter = "Option files (*.opt)| *.opt |All files (*.*) | *.*";

// Whether two path texts name the same file.
bool same_file_text(const std::string& a, const std::string& b) {
  auto na = native_path(a), nb = native_path(b);
  return na && nb && same_file(*na, *nb);
}

// The folder for the message and output files of an option file saved in
// dir: its "outputs" folder, found in any letter case and named as it is on
// the disk (the model must write there), else dir itself.
std::string result_folder(const std::string& dir) {
  const std::string outputs = join_path(dir, "outputs");
  if (!is_directory(outputs)) return dir;
  auto native = native_path(outputs);
  return native ? join_path(dir, path_text(file_part(*native))) : outputs;
}

}  // namespace

WriteResult CVGui::write_option(FileReplacement& out) {
  return write_option_file(s_, host_, out);
}

void CVGui::restore_program_dir() {
  host_.set_current_dir(host_.program_dir());
}

bool CVGui::file_command(int step, const std::function<void()>& command) {
  maindlg_.CancelError = true;
  maindlg_.Filter = file_command_filter;
  maindlg_.FilterIndex = 1;
  maindlg_.InitDir = s_.opt_dir;
  bool done = true;
  try {
    command();
  } catch (const HostError& e) {
    host_.log_channel().write_line("Cancelled error  " + std::to_string(step) + " ");
    host_.message("Error: Cannot save file: " + e.text(), MsgKind::Plain, "");
    done = false;
  }
  restore_program_dir();
  return done;
}

void CVGui::file_open() {
  bool read = false;
  if (file_command(0, [this, &read] { read = select_option_file(); }) && read)
    remember_option_file();
}

void CVGui::file_save() {
  file_command(0, [this] {
    BusyPointer busy(host_);
    Update_DefaultOption_File();
  });
}

void CVGui::file_save_as() {
  bool saved_elsewhere = false;
  const bool done = file_command(2, [this, &saved_elsewhere] {
    maindlg_.DialogTitle = "Save option file as ";
    maindlg_.Flags = chooser_flags::overwrite_prompt | chooser_flags::no_change_dir;
    maindlg_.FileName = s_.opt_file;
    maindlg_.ShowSave();
    std::string current = join_path(s_.opt_dir, s_.opt_file);
    std::string name = maindlg_.FileTitle;
    if (!contains(name, ".")) name += ".OPT";
    std::string dir = chosen_dir(maindlg_.FileName);
    // Writing onto the current file would empty the template before it is
    // read: a choice that names it, also once ".OPT" is added, saves in place.
    if (same_file_text(maindlg_.FileName, current) ||
        same_file_text(join_path(dir, name), current)) {
      BusyPointer busy(host_);
      Update_DefaultOption_File();
      return;
    }
    s_.out_opt_file = name;
    s_.out_opt_dir = dir;
    {
      BusyPointer busy(host_);
      s_.msg_file_dir = s_.out_data_dir = result_folder(dir);
      std::string stem = name.substr(0, name.find('.') + 1);
      s_.msg_file_name = stem + "MSG";
      s_.out_data_name = stem + "OUT";
      s_.run_files[run_file::message] = join_path(s_.msg_file_dir, s_.msg_file_name);
      s_.run_files[run_file::output_data] = join_path(s_.out_data_dir, s_.out_data_name);
      write_through_temp(dir, name);
    }
    s_.saved_opt_file = s_.opt_file;
    s_.saved_opt_dir = s_.opt_dir;
    s_.opt_file = s_.out_opt_file;
    s_.opt_dir = s_.out_opt_dir;
    update_caption();
    show_status();
    saved_elsewhere = true;
  });
  if (done && saved_elsewhere) remember_option_file();
}

bool CVGui::select_option_file() {
  const OptionFileName previous = current_file();
  choose_option_file();
  return read_option_files(previous);
}

CVGui::OptionFileName CVGui::current_file() const {
  return {s_.opt_file, s_.opt_dir};
}

void CVGui::make_current(const OptionFileName& name) {
  s_.opt_file = name.file;
  s_.opt_dir = name.dir;
}

void CVGui::choose_option_file() {
  // A cancel always fails here, so that it is told from a choice.
  maindlg_.CancelError = true;
  maindlg_.DialogTitle = "Select new option file ";
  maindlg_.FileName = s_.opt_file;
  maindlg_.ShowOpen();
  make_current({maindlg_.FileTitle, chosen_dir(maindlg_.FileName)});
}

bool CVGui::choose_another_file() {
  try {
    choose_option_file();
    return true;
  } catch (const HostError&) {
    return false;
  }
}

ReadOutcome CVGui::read_current_file() {
  BusyPointer busy(host_);
  return read_option_file(sv_);
}

// A refused file asks for another one until the user picks one that reads
// or gives up. Giving up goes back to the names Save as kept (when there
// are none the user is asked once more); the values read from the refused
// file stay. A file that cannot be opened changes nothing: it is as if it
// had not been chosen.
bool CVGui::read_option_files(const OptionFileName& previous) {
  ReadOutcome outcome = read_current_file();
  if (outcome.result == ReadResult::not_opened) {
    make_current(previous);
    return false;
  }
  while (outcome.another_file_wanted()) {
    const OptionFileName refused = current_file();
    if (!choose_another_file()) {
      make_current({s_.saved_opt_file, s_.saved_opt_dir});
      if (!s_.opt_file.empty() || !choose_another_file()) break;
    }
    ReadOutcome next = read_current_file();
    if (next.result == ReadResult::not_opened)
      make_current(refused);  // and the user is asked again
    else
      outcome = next;
  }
  update_caption();
  show_status();
  return outcome.result == ReadResult::read;
}

void CVGui::Update_DefaultOption_File() {
  {
    BusyPointer busy(host_);
    write_through_temp(s_.opt_dir, s_.opt_file);
  }
  update_caption();
}

// The new file is written beside the target under a temporary name and
// put in the target's place only when the writer reports success; on any
// failure the target is left as it was and the temporary file removed.
void CVGui::write_through_temp(const std::string& dir, const std::string& name) {
  FileReplacement out(native_or_throw(join_path(dir, name)));
  // While it is written the target is the temporary file, which lies beside
  // the file a symbolic link names rather than beside the link.
  s_.out_opt_file = out.temp_name();
  s_.out_opt_dir = path_text(dir_part(out.temp_path()));
  WriteResult written = write_option(out);
  s_.out_opt_file = name;
  s_.out_opt_dir = dir;
  if (!written) {
    throw HostError(
        written.error_number ? written.error_number : err::io_error,
        written.error_text.empty() ? error_text(written.error_number) : written.error_text);
  }
}

}  // namespace cv
