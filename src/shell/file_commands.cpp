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

// What Save as changes in the state before it writes the new file.
struct SaveAsNames {
  std::string out_opt_file, out_opt_dir;
  std::string msg_file_dir, msg_file_name, out_data_dir, out_data_name;
  std::string message_run_file, output_run_file;
};

SaveAsNames save_as_names(const Scenario& s) {
  return {s.out_opt_file,
          s.out_opt_dir,
          s.msg_file_dir,
          s.msg_file_name,
          s.out_data_dir,
          s.out_data_name,
          s.run_files[run_file::message],
          s.run_files[run_file::output_data]};
}

void restore_save_as_names(Scenario& s, const SaveAsNames& n) {
  s.out_opt_file = n.out_opt_file;
  s.out_opt_dir = n.out_opt_dir;
  s.msg_file_dir = n.msg_file_dir;
  s.msg_file_name = n.msg_file_name;
  s.out_data_dir = n.out_data_dir;
  s.out_data_name = n.out_data_name;
  s.run_files[run_file::message] = n.message_run_file;
  s.run_files[run_file::output_data] = n.output_run_file;
}

// The native path of the file a path text names, "" when it names none.
std::string native_or_empty(const std::string& path_text) {
  auto native = native_path(path_text);
  return native ? *native : std::string();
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
    // A cancel (of a chooser or a question) is the user's choice, no failure
    // to report: the log keeps it.
    if (e.number() != err::dialog_cancelled)
      host_.message("Error: Cannot save file: " + e.text(), MsgKind::Plain, "");
    done = false;
  }
  restore_program_dir();
  return done;
}

void CVGui::file_open() {
  if (!unsaved_edits_settled()) return;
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
    // The chooser asked before replacing the name typed; the name written
    // may be another one once ".OPT" is added.
    if (name != maindlg_.FileTitle && file_exists(join_path(dir, name), FileKind::File) &&
        !host_.ask_yes_no(name + " already exists.\nDo you want to replace it?", "Confirm Save As"))
      throw HostError(err::dialog_cancelled);
    // The new file's names go into the state before the write, which puts
    // them into /RUNFILES/; a failed write leaves the state as it was.
    const SaveAsNames before = save_as_names(s_);
    try {
      BusyPointer busy(host_);
      s_.out_opt_file = name;
      s_.out_opt_dir = dir;
      s_.msg_file_dir = s_.out_data_dir = result_folder(dir);
      std::string stem = name.substr(0, name.find('.') + 1);
      s_.msg_file_name = stem + "MSG";
      s_.out_data_name = stem + "OUT";
      s_.run_files[run_file::message] = join_path(s_.msg_file_dir, s_.msg_file_name);
      s_.run_files[run_file::output_data] = join_path(s_.out_data_dir, s_.out_data_name);
      write_through_temp(dir, name);
    } catch (...) {
      restore_save_as_names(s_, before);
      throw;
    }
    s_.saved_opt_file = s_.opt_file;
    s_.saved_opt_dir = s_.opt_dir;
    s_.opt_file = s_.out_opt_file;
    s_.opt_dir = s_.out_opt_dir;
    mark_unmodified();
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
  // A file read is what later edits are told from; values kept from a
  // refused file are edits of the file that is current again.
  if (outcome.result == ReadResult::read) mark_unmodified(outcome.print);
  update_caption();
  show_status();
  return outcome.result == ReadResult::read;
}

void CVGui::Update_DefaultOption_File() {
  check_file_on_disk();
  {
    BusyPointer busy(host_);
    write_through_temp(s_.opt_dir, s_.opt_file);
  }
  mark_unmodified();
}

void CVGui::file_exit() {
  if (unsaved_edits_settled()) Fini();
}

void CVGui::mark_unmodified(const std::optional<ContentPrint>& as_read) {
  baseline_ = edit_baseline(s_);
  baseline_file_ = native_or_empty(join_path(s_.opt_dir, s_.opt_file));
  // A file just read whole is known by the bytes the read took in: no second
  // reading of a large file, and no change made in between taken for them.
  if (baseline_file_.empty())
    baseline_print_ = ContentPrint{};
  else
    baseline_print_ = as_read ? *as_read : content_print(baseline_file_);
  update_caption();
}

bool CVGui::modified() const {
  return edited_since(s_, baseline_);
}

bool CVGui::unsaved_edits_settled() {
  if (!modified()) return true;
  const int answer = host_.ask_choice(
      "Do you want to save the changes to " + cv::lower(s_.opt_file) +
          "?\n\nThe changes made since it was read or last saved are lost if you do not save them.",
      s_.app_title, {"&Save", "&Discard", "Cancel"});
  if (answer == 1) return true;
  if (answer != 0) return false;
  return file_command(0, [this] { Update_DefaultOption_File(); });
}

// The file is compared by its content, not by its time stamp: a copy or an
// editor may keep the time, and a file written back unchanged is no change.
void CVGui::check_file_on_disk() {
  const std::string file = native_or_empty(join_path(s_.opt_dir, s_.opt_file));
  if (file.empty() || file != baseline_file_ || !baseline_print_.readable) return;
  const ContentPrint now = content_print(file);
  // A file that has gone or cannot be read is the writer's to report.
  if (!now.readable || now == baseline_print_) return;
  const int answer = host_.ask_choice(
      cv::lower(s_.opt_file) +
          " has been changed on the disk since it was read or last saved here.\n\n"
          "Save anyway: the packets changed here replace theirs; the rest of the file is kept as "
          "it is now.\nReload: read the file as it is now; the changes made here are lost.\n"
          "Cancel: save nothing.",
      s_.app_title, {"Save &anyway", "&Reload", "Cancel"});
  if (answer == 0) return;
  if (answer == 1) read_option_files(current_file());
  throw HostError(err::dialog_cancelled);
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
