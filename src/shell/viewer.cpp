/*
 * Shows an indexed text file in a scroll area, inside a window with a find bar, a status line and
 * automatic reloading. The scroll area holds line numbers and no text: it shares the window's
 * index by reference and asks it for the rows it paints, copies or marks. A reload starts the
 * indexing, and a 50 ms timer then carries progress into the scroll ranges and the status line
 * until the file is read and no search is pending. A search runs on its own thread, one at a time,
 * and the same timer collects its result, so widgets are touched on the window's thread alone.
 */
#include "shell/viewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "platform/qt/qt_text.h"
#include "platform/qt/window_placement.h"

namespace cv {
namespace {

// A line longer than this is shown cut; the file keeps it whole.
constexpr size_t shown_line_bytes = 20000;
// At most this much text goes to the clipboard at once.
constexpr size_t copy_limit = 32u << 20;
// Columns count from 0, so tab stops lie at multiples of this. shown_text and shown_column must
// both use it, or match marks drift away from their text.
constexpr int tab_width = 8;
// Pixels left free beside the text; the scrolled width counts it on both sides.
constexpr int margin = 4;

// The text of a line as shown: Windows-1252 decoded, tabs expanded, other
// control characters made visible.
QString shown_text(const std::string& line) {
  QString in = to_qt(line);
  QString out;
  out.reserve(in.size());
  for (QChar c : in) {
    if (c == '\t') {
      // At least one blank, then up to the next stop: after "ab" a tab adds six blanks, and at
      // column 8 it adds eight.
      do out += ' ';
      while (out.size() % tab_width);
    } else if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0)) {
      // One character replaces one, so the columns stay those that shown_column counts.
      out += QChar(0xFFFD);
    } else {
      out += c;
    }
  }
  return out;
}

// The shown column of a byte column of the line (tabs expanded).
int shown_column(const std::string& line, size_t column) {
  // A column past the end of the line, or past the cut of a long one, stops at the line's shown
  // width. For "a", tab, "b", byte column 2 gives 8: the letter leads to 1, the tab to (1 / 8 + 1)
  // * 8.
  int col = 0;
  for (size_t i = 0; i < column && i < line.size(); ++i)
    col = line[i] == '\t' ? (col / tab_width + 1) * tab_width : col + 1;
  return col;
}

QString size_text(uint64_t bytes) {
  return QLocale::system().toString(qulonglong(bytes)) + " bytes";
}

}  // namespace

// --- ViewerText

ViewerText::ViewerText(TextFileIndex& index, QWidget* parent)
    : QAbstractScrollArea(parent), index_(index) {
  // The vertical bar counts lines, so its single step is 1, while the horizontal bar counts
  // pixels. Strong focus lets both a click and the Tab key bring the keyboard here.
  setObjectName("ViewerText");
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  verticalScrollBar()->setSingleStep(1);
}

// Painting, paging and mouse positions all divide or multiply by this one value, so that a click
// lands on the row drawn there.
int ViewerText::line_height() const {
  return fontMetrics().lineSpacing();
}

// Columns become pixels by multiplying with this, which holds for a fixed-pitch font. The minimum
// of 1 keeps paintEvent's divisions from dividing by zero.
int ViewerText::char_width() const {
  return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('M')));
}

size_t ViewerText::top_line() const {
  return size_t(verticalScrollBar()->value());
}

// Counts whole lines: a height of 105 with lines of 20 gives 5, and paintEvent adds the partly
// visible sixth. A view lower than one line still counts as 1, so a page is never empty.
size_t ViewerText::visible_lines() const {
  return size_t(std::max(1, viewport()->height() / line_height()));
}

void ViewerText::update_extent() {
  const auto p = index_.progress();
  QScrollBar* v = verticalScrollBar();
  // Taken before the range changes, since a grown maximum would hide that the view stood at the
  // end. With no lines known yet, 0 of 0 does not count as the end, so the first lines to arrive
  // leave the view at the top.
  const bool at_end = lines_ > 0 && v->value() >= v->maximum();
  lines_ = p.lines;
  // Rows are fetched cut to this length, so the horizontal range need not reach further.
  longest_ = std::min(p.longest, shown_line_bytes);
  const int page = int(visible_lines());
  v->setPageStep(page);
  // The maximum is the top line that puts the last line at the bottom: 100 lines with a page of 30
  // give 70. The size test keeps the unsigned subtraction from wrapping when the file is shorter
  // than a page, and the cap is there because scroll bars hold an int.
  v->setRange(0, int(std::min<size_t>(lines_ > size_t(page) ? lines_ - size_t(page) : 0,
                                      size_t(INT32_MAX))));
  if (at_end) v->setValue(v->maximum());
  QScrollBar* h = horizontalScrollBar();
  const int width = int(longest_) * char_width() + 2 * margin;
  h->setPageStep(viewport()->width());
  h->setSingleStep(char_width() * 4);
  h->setRange(0, std::max(0, width - viewport()->width()));
  viewport()->update();
}

// The page and both ranges depend on the viewport's size, so they are worked out again.
void ViewerText::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  update_extent();
}

// The bar holds the value within its range, so a line in the last page shows that page and does
// not end up at the top.
void ViewerText::scroll_to_line(size_t line) {
  verticalScrollBar()->setValue(int(std::min<size_t>(line, size_t(INT32_MAX))));
}

void ViewerText::show_match(const TextFileIndex::Match& m, size_t length) {
  match_ = m;
  match_length_ = length;
  const size_t top = top_line(), page = visible_lines();
  if (m.line < top || m.line >= top + page)
    scroll_to_line(m.line > page / 2 ? m.line - page / 2 : 0);
  // The match's columns brought into view.
  auto text = index_.lines(m.line, 1, shown_line_bytes);
  if (!text.empty()) {
    // Match columns and length count bytes of the line; they become shown columns first, then
    // pixels.
    const int x0 = shown_column(text[0], m.column) * char_width();
    const int x1 = shown_column(text[0], m.column + length) * char_width();
    QScrollBar* h = horizontalScrollBar();
    // Scrolls sideways when either end of the match is out of view, and then puts its start a
    // third of the width from the left, so that some text before it shows too.
    if (x0 < h->value() || x1 > h->value() + viewport()->width() - 2 * margin)
      h->setValue(std::max(0, x0 - viewport()->width() / 3));
  }
  viewport()->update();
}

// A position above the view gives the top line. One below the text gives a number past the last
// line, so callers must limit the result to lines_ - 1, after making sure that there are lines.
size_t ViewerText::line_at(int y) const {
  return top_line() + size_t(std::max(0, y) / line_height());
}

// The first line becomes the fixed end and the last the end that Shift moves. They may come in
// either order, as painting and copying take the smaller and the larger; neither is limited to the
// file here.
void ViewerText::select_lines(size_t first, size_t last) {
  anchor_ = first;
  cursor_ = last;
  viewport()->update();
  emit selection_changed();
}

QString ViewerText::selected_text() const {
  if (!anchor_ || !cursor_) return {};
  const size_t first = std::min(*anchor_, *cursor_), last = std::max(*anchor_, *cursor_);
  std::string bytes;
  // The test against lines_ is needed because a selection outlives a reload, and the file may have
  // become shorter. Lines are fetched in batches: 10000 selected lines take requests for 4096,
  // 4096 and 1808.
  for (size_t line = first; line <= last && line < lines_ && bytes.size() < copy_limit;) {
    const size_t n = std::min<size_t>(last - line + 1, 4096);
    for (const std::string& l : index_.lines(line, n, copy_limit)) {
      bytes += l;
      bytes += '\n';
    }
    line += n;
  }
  return to_qt(bytes);
}

// Paints in layers: background, selection, match, then text, so that a match shows on a selected
// line and neither covers the characters.
void ViewerText::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QPalette& pal = palette();
  painter.fillRect(viewport()->rect(), pal.base());
  const int lh = line_height(), cw = char_width();
  const int ascent = fontMetrics().ascent();
  const int x_offset = horizontalScrollBar()->value();
  // Drawing starts with the column that the left edge cuts through: an offset of 25 with
  // characters of 10 gives column 2, drawn 5 pixels left of the margin. The two extra columns
  // below fill the part-characters at both edges.
  const int first_col = x_offset / cw;
  const int cols = viewport()->width() / cw + 2;
  const size_t top = top_line();
  const size_t count = visible_lines() + 1;
  // Near the end of the file fewer rows may come back than asked for, so the loop goes by what was
  // returned.
  const auto rows = index_.lines(top, count, shown_line_bytes);
  std::optional<size_t> sel_first, sel_last;
  if (anchor_ && cursor_) {
    sel_first = std::min(*anchor_, *cursor_);
    sel_last = std::max(*anchor_, *cursor_);
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    const size_t line = top + i;
    const int y = int(i) * lh;
    if (sel_first && line >= *sel_first && line <= *sel_last)
      painter.fillRect(QRect(0, y, viewport()->width(), lh), pal.highlight());
    if (match_ && match_->line == line) {
      const int c0 = shown_column(rows[i], match_->column);
      const int c1 = shown_column(rows[i], match_->column + match_length_);
      // A match beyond the cut of a long line has equal start and end columns; the minimum of one
      // cell still marks where it lies.
      painter.fillRect(QRect(margin + c0 * cw - x_offset, y, std::max(1, c1 - c0) * cw, lh),
                       QColor(255, 200, 0));
    }
    const bool selected = sel_first && line >= *sel_first && line <= *sel_last;
    painter.setPen(selected ? pal.highlightedText().color() : pal.text().color());
    const QString text = shown_text(rows[i]);
    // A line that ends left of the view has nothing to draw.
    if (first_col < text.size())
      painter.drawText(margin + first_col * cw - x_offset, y + ascent, text.mid(first_col, cols));
  }
}

// Without Shift the arrow and page keys scroll and leave the selection alone; with Shift they move
// its end.
void ViewerText::keyPressEvent(QKeyEvent* event) {
  QScrollBar* v = verticalScrollBar();
  QScrollBar* h = horizontalScrollBar();
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  if (event->matches(QKeySequence::Copy)) {
    const QString text = selected_text();
    // With nothing selected the clipboard keeps what it holds.
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
    return;
  }
  if (event->matches(QKeySequence::SelectAll)) {
    if (lines_) select_lines(0, lines_ - 1);
    return;
  }
  // With Shift the arrow keys grow the selection from its anchor, and the
  // view follows the moving end.
  auto move_cursor = [&](long long delta) {
    if (!lines_) return;
    if (!cursor_) cursor_ = top_line();
    long long next = std::clamp<long long>((long long)*cursor_ + delta, 0, (long long)lines_ - 1);
    if (!anchor_ || !shift) anchor_ = size_t(next);
    cursor_ = size_t(next);
    if (*cursor_ < top_line()) scroll_to_line(*cursor_);
    if (*cursor_ >= top_line() + visible_lines()) scroll_to_line(*cursor_ - visible_lines() + 1);
    viewport()->update();
    emit selection_changed();
  };
  switch (event->key()) {
    case Qt::Key_Up:
      shift ? move_cursor(-1) : v->triggerAction(QScrollBar::SliderSingleStepSub);
      break;
    case Qt::Key_Down:
      shift ? move_cursor(1) : v->triggerAction(QScrollBar::SliderSingleStepAdd);
      break;
    case Qt::Key_PageUp:
      shift ? move_cursor(-v->pageStep()) : v->triggerAction(QScrollBar::SliderPageStepSub);
      break;
    case Qt::Key_PageDown:
      shift ? move_cursor(v->pageStep()) : v->triggerAction(QScrollBar::SliderPageStepAdd);
      break;
    case Qt::Key_Left: h->triggerAction(QScrollBar::SliderSingleStepSub); break;
    case Qt::Key_Right: h->triggerAction(QScrollBar::SliderSingleStepAdd); break;
    case Qt::Key_Home:
      // Ctrl+Home goes to the start of the file and of its lines, while Ctrl+End leaves the
      // sideways position as it is.
      if (ctrl) v->setValue(0);
      h->setValue(0);
      break;
    case Qt::Key_End:
      if (ctrl)
        v->setValue(v->maximum());
      else
        h->setValue(h->maximum());
      break;
    // Returns before the accept below, so that a key the scroll area does not use, such as Escape,
    // can go on to the window.
    default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  event->accept();
}

void ViewerText::mousePressEvent(QMouseEvent* event) {
  // Without lines, lines_ - 1 would wrap to a huge number.
  if (event->button() != Qt::LeftButton || !lines_) return;
  const size_t line = std::min(line_at(int(event->position().y())), lines_ - 1);
  // A plain click starts a new selection of one line; with Shift the old anchor stays and the
  // lines between are taken.
  if (!(event->modifiers() & Qt::ShiftModifier) || !anchor_) anchor_ = line;
  cursor_ = line;
  viewport()->update();
  emit selection_changed();
}

void ViewerText::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) || !lines_ || !anchor_) return;
  const int y = int(event->position().y());
  // Dragging past an edge scrolls one line for each move event. This comes before line_at, which
  // counts from the top line and must see the new one.
  if (y < 0) verticalScrollBar()->triggerAction(QScrollBar::SliderSingleStepSub);
  if (y > viewport()->height()) verticalScrollBar()->triggerAction(QScrollBar::SliderSingleStepAdd);
  cursor_ = std::min(line_at(y), lines_ - 1);
  viewport()->update();
  emit selection_changed();
}

// --- Viewer

Viewer::Viewer(const std::string& native_path, QWidget* parent)
    : QWidget(parent, Qt::Window), index_(native_path) {
  setObjectName("Viewer");
  // Closing the window deletes it, so it has to be created with new, and a pointer kept to it is
  // invalid afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  const QString path = QString::fromStdString(native_path);
  setWindowTitle(QFileInfo(path).fileName() + " - " + QFileInfo(path).absolutePath());

  text = new ViewerText(index_);

  // The widgets are made without a parent; the layouts hand them to the window or the find bar,
  // which then own them.
  find_bar = new QWidget;
  find_bar->setObjectName("ViewerFindBar");
  auto* find_row = new QHBoxLayout(find_bar);
  find_row->setContentsMargins(0, 0, 0, 0);
  auto* find_label = new QLabel("&Find:");
  find_field = new QLineEdit;
  find_field->setObjectName("ViewerFind");
  find_field->setClearButtonEnabled(true);
  find_label->setBuddy(find_field);
  find_next_button = new QPushButton("&Next");
  find_next_button->setObjectName("ViewerFindNext");
  find_previous_button = new QPushButton("&Previous");
  find_previous_button->setObjectName("ViewerFindPrevious");
  match_case = new QCheckBox("Match c&ase");
  match_case->setObjectName("ViewerMatchCase");
  find_result = new QLabel;
  find_result->setObjectName("ViewerFindResult");
  find_row->addWidget(find_label);
  find_row->addWidget(find_field, 1);
  find_row->addWidget(find_next_button);
  find_row->addWidget(find_previous_button);
  find_row->addWidget(match_case);
  find_row->addWidget(find_result);
  find_bar->setVisible(false);

  status = new QLabel;
  status->setObjectName("ViewerStatus");
  // Plain text, so that a path with characters that look like markup is shown as it is.
  status->setTextFormat(Qt::PlainText);
  reload_button = new QPushButton("&Reload");
  reload_button->setObjectName("ViewerReload");
  close_button = new QPushButton("&Close");
  close_button->setObjectName("ViewerClose");
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(status, 1);
  bottom->addWidget(reload_button);
  bottom->addWidget(close_button);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(find_bar);
  layout->addWidget(text, 1);
  layout->addLayout(bottom);

  // Return searches forward and Shift+Return backward; the signal does not carry the modifier, so
  // it is asked for here.
  connect(find_field, &QLineEdit::returnPressed, this,
          [this] { find_next(!(QApplication::keyboardModifiers() & Qt::ShiftModifier)); });
  // The mark belongs to the old text. Without it the next search starts at the top of the view.
  connect(find_field, &QLineEdit::textChanged, this, [this] {
    find_result->clear();
    text->clear_match();
  });
  connect(find_next_button, &QPushButton::clicked, this, [this] { find_next(true); });
  connect(find_previous_button, &QPushButton::clicked, this, [this] { find_next(false); });
  connect(reload_button, &QPushButton::clicked, this, [this] { reload(); });
  connect(close_button, &QPushButton::clicked, this, &QWidget::close);

  auto shortcut = [this](const QKeySequence& keys, auto slot) {
    auto* s = new QShortcut(keys, this);
    // Window context makes the keys work wherever the focus is in this window, the find field
    // included.
    s->setContext(Qt::WindowShortcut);
    connect(s, &QShortcut::activated, this, slot);
  };
  shortcut(QKeySequence::Find, [this] { show_find(); });
  shortcut(QKeySequence::FindNext, [this] { find_next(true); });
  shortcut(QKeySequence::FindPrevious, [this] { find_next(false); });
  shortcut(QKeySequence::Refresh, [this] { reload(); });
  shortcut(QKeySequence::Close, [this] { close(); });

  // Runs only while there is something to wait for: reload and find_next start it, and poll stops
  // it.
  poll_timer_ = new QTimer(this);
  poll_timer_->setInterval(50);
  connect(poll_timer_, &QTimer::timeout, this, [this] { poll(); });
  reload_timer_ = new QTimer(this);
  reload_timer_->setSingleShot(true);
  reload_timer_->setInterval(250);
  connect(reload_timer_, &QTimer::timeout, this, [this] { reload(); });

  watcher_ = new QFileSystemWatcher(this);
  // Changes are gathered for a quarter of a second and read together. The
  // first change starts the wait and later ones do not prolong it, so a file
  // the model writes to without pause is still shown as it grows.
  const auto changed = [this] {
    if (!reload_timer_->isActive()) reload_timer_->start();
  };
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, changed);
  // A file replaced by a rename is a new file: the directory shows it.
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, changed);

  const QFontMetrics fm(text->font());
  resize(fm.horizontalAdvance(QLatin1Char('M')) * 100 + 40, fm.lineSpacing() * 32 + 80);
  text->setFocus();
  // Comes last because it uses the watcher, the poll timer, the text and the status label made
  // above.
  reload();
}

// The search thread uses index_ and cancel_search_, so it must have ended before the members are
// destroyed. The flag goes first to ask it to stop early. A future that is not valid has no search
// to wait for.
Viewer::~Viewer() {
  cancel_search_ = true;
  if (search_.valid()) search_.wait();
}

// Tells what show_progress last saw, not what the index has reached since, so it changes only
// there.
bool Viewer::loaded() const {
  return shown_done_;
}

void Viewer::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Centred on the first showing alone; when the window is hidden and shown again it stays where
  // the user put it.
  if (!placed_) {
    placed_ = true;
    centre_window(this);
  }
}

// Watches the file as it is now, and its folder. The file's watch is set up
// anew each time: a watch follows the file it was set on, so after the file
// was replaced by a rename the old watch would go on watching the old one.
void Viewer::watch() {
  const QString file = QString::fromStdString(index_.path());
  const QString dir = QFileInfo(file).absolutePath();
  if (watcher_->files().contains(file)) watcher_->removePath(file);
  // A file that does not exist cannot be watched. Its creation signals a change of the folder, and
  // the reload that follows comes through here again and adds it.
  if (QFileInfo::exists(file)) watcher_->addPath(file);
  if (!watcher_->directories().contains(dir)) watcher_->addPath(dir);
}

void Viewer::reload() {
  // Watch first, then read: a change made after the read began is then
  // always signalled, and one made before it is in what is read.
  watch();
  index_.load();
  // Must precede the test below, since it refreshes the value that loaded() returns. A file that
  // is already read then needs no timer.
  show_progress();
  if (!loaded()) poll_timer_->start();
}

// Progress is taken over first, so that finish_search words its answer by the current state. The
// search is collected before the last test, since that is what lets the timer stop.
void Viewer::poll() {
  show_progress();
  // A wait of zero asks without blocking; once the future is ready, the get in finish_search
  // returns at once.
  if (search_.valid() && search_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    finish_search();
  if (loaded() && !search_.valid()) poll_timer_->stop();
}

void Viewer::show_progress() {
  const auto p = index_.progress();
  text->update_extent();
  shown_done_ = p.done;
  QString line;
  const QString lines = QLocale::system().toString(qulonglong(p.lines));
  // An error is shown in place of progress or totals, whether or not the reading counts as done.
  if (p.error) {
    line = "Cannot read " + QString::fromStdString(index_.path()) + ": " +
           QString::fromLocal8Bit(std::strerror(p.error));
  } else if (!p.done) {
    // Multiplied before dividing, as whole numbers would otherwise give 0 until the end: 300 of
    // 1200 bytes give 25. A size of 0 is kept out of the division.
    const int percent = p.size ? int(p.indexed * 100 / p.size) : 0;
    line = QString("Reading... %1 %  %2 lines").arg(percent).arg(lines);
  } else {
    line = QString("%1 lines, %2").arg(lines, size_text(p.size));
  }
  status->setText(line);
}

void Viewer::show_find() {
  find_bar->setVisible(true);
  find_field->setFocus();
  // Selected, so that typing replaces the previous search text.
  find_field->selectAll();
}

void Viewer::find_next(bool forward) {
  // Find next with the bar hidden brings it up, and goes on searching at once when the field still
  // holds a text.
  if (!find_bar->isVisible()) {
    show_find();
    if (find_field->text().isEmpty()) return;
  }
  // Converted to the file's own bytes, so that the length and the columns of a match count the
  // same units as the index.
  const std::string needle = from_qt(find_field->text());
  // A request made while a search is pending is dropped. Assigning to search_ would make the
  // window wait for the old thread to end.
  if (needle.empty() || search_.valid()) return;
  // From just after the current match, or from the top of the view.
  TextFileIndex::Match from{text->top_line(), 0};
  // Forward moves on by one column, not by the match's length, so that overlapping matches count:
  // after "aa" at column 0 of "aaa" the search starts at column 1.
  if (auto m = text->match()) from = forward ? TextFileIndex::Match{m->line, m->column + 1} : *m;
  cancel_search_ = false;
  // Kept from now, because the field may be edited before the result arrives.
  search_length_ = needle.size();
  const bool exact = match_case->isChecked();
  // The async policy is needed: a deferred task would never report ready to poll. The text and
  // options are captured by value, so the thread does not read widgets.
  search_ = std::async(std::launch::async, [this, needle, from, forward, exact] {
    return index_.find(needle, from, forward, exact, cancel_search_);
  });
  find_result->setText("Searching...");
  poll_timer_->start();
}

// Taking the result leaves search_ invalid, which is what allows the next search and lets poll
// stop the timer.
void Viewer::finish_search() {
  auto found = search_.get();
  if (found) {
    find_result->clear();
    text->show_match(*found, search_length_);
  } else {
    text->clear_match();
    // While indexing goes on, the text may still turn up further down, so the message does not
    // claim the whole file.
    find_result->setText(loaded() ? "Not found" : "Not found in the part read so far");
  }
}

void Viewer::keyPressEvent(QKeyEvent* event) {
  // The first Escape hides the find bar and gives the keyboard back to the text; the next one
  // closes the window.
  if (event->key() == Qt::Key_Escape) {
    if (find_bar->isVisible()) {
      find_bar->setVisible(false);
      text->setFocus();
    } else {
      close();
    }
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace cv
