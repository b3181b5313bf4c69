/*
 * Keeps an ordered log of the calls made to the shell and answers option file selections from a
 * queue of prepared picks.
 */
#include "support/fake_shell.h"

#include "base/errors.h"
#include "state/option_reader.h"
#include "state/scenario.h"

namespace cv::test {

void FakeShell::select_option_file() {
  ++selects;
  calls.push_back("select");
  std::optional<FilePick> next;
  if (!picks.empty()) {
    next = picks.front();
    picks.pop_front();
  }
  // An empty queue acts as the user cancelling the dialog. With no services set, the pick has
  // already left the queue.
  if (!next || !services) throw HostError(err::dialog_cancelled);
  services->state.opt_dir = next->dir;
  services->state.opt_file = next->file;
  read_option_file(*services);
}

void FakeShell::show_status() {
  ++statuses;
  calls.push_back("status");
}

void FakeShell::set_caption(const std::string& caption) {
  captions.push_back(caption);
  calls.push_back("caption:" + caption);
}

}  // namespace cv::test
