// The built-in viewer: a read-only window on a text file (the message
// file, the output file, an option file, a report), used when no editor is
// configured and the desktop has no program for the file. Windows-1252
// text in a fixed-pitch font; Ctrl+F finds; the file is shown anew when it
// changes on disk. A file of any size opens at once: its lines are indexed
// in the background and only the lines in view are read.
#pragma once

#include <QAbstractScrollArea>
#include <QWidget>
#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "platform/text_file_index.h"

class QCheckBox;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace cv {

// The text itself: lines drawn from the index, whole lines selected with
// the mouse or Shift and the arrow keys, Ctrl+C copies them.
class ViewerText : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit ViewerText(TextFileIndex& index, QWidget* parent = nullptr);

  // Updates the scroll ranges to what is indexed; keeps the last line in
  // view when it was in view before (a file being written is followed).
  void update_extent();
  // Shows a match: its line scrolled into view, its text marked.
  void show_match(const TextFileIndex::Match& m, size_t length);
  void clear_match() {
    match_.reset();
    viewport()->update();
  }
  std::optional<TextFileIndex::Match> match() const { return match_; }

  size_t top_line() const;
  size_t visible_lines() const;
  size_t line_count() const { return lines_; }
  void scroll_to_line(size_t line);
  // The selected lines' text (UTF-8 QString), as Ctrl+C copies it.
  QString selected_text() const;
  void select_lines(size_t first, size_t last);

 signals:
  void selection_changed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  size_t line_at(int y) const;
  int line_height() const;
  int char_width() const;

  TextFileIndex& index_;
  size_t lines_ = 0;
  size_t longest_ = 0;
  std::optional<TextFileIndex::Match> match_;
  size_t match_length_ = 0;
  std::optional<size_t> anchor_, cursor_;
};

class Viewer : public QWidget {
  Q_OBJECT

 public:
  // native_path: the file shown (UTF-8, as the file system names it).
  explicit Viewer(const std::string& native_path, QWidget* parent = nullptr);
  ~Viewer() override;

  const std::string& path() const { return index_.path(); }
  TextFileIndex& index() { return index_; }
  bool loaded() const;

  // Find (Ctrl+F): shows the find bar with its field focused.
  void show_find();
  // Searches for the find field's text from the current match onward
  // (backward: before it), in the background; the match is shown when
  // found.
  void find_next(bool forward = true);
  bool searching() const { return search_.valid(); }
  // Reads the file anew (F5, and on its own when the file changes).
  void reload();

  ViewerText* text = nullptr;
  QLineEdit* find_field = nullptr;
  QPushButton* find_next_button = nullptr;
  QPushButton* find_previous_button = nullptr;
  QCheckBox* match_case = nullptr;
  QLabel* find_result = nullptr;
  QLabel* status = nullptr;
  QPushButton* reload_button = nullptr;
  QPushButton* close_button = nullptr;
  QWidget* find_bar = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void poll();
  void watch();
  void show_progress();
  void finish_search();

  TextFileIndex index_;
  QFileSystemWatcher* watcher_ = nullptr;
  QTimer* poll_timer_ = nullptr;
  QTimer* reload_timer_ = nullptr;
  std::atomic<bool> cancel_search_{false};
  std::future<std::optional<TextFileIndex::Match>> search_;
  size_t search_length_ = 0;
  bool placed_ = false;
  bool shown_done_ = false;  // the view shows the whole file as last read
};

}  // namespace cv
