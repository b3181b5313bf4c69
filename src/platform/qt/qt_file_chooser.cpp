#include "platform/qt/qt_file_chooser.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListView>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>

#include "base/text.h"
#include "platform/fs.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/window_placement.h"

namespace cv {
namespace {

// The description as the caller wrote it, less a trailing "(...)" group:
// the converted patterns are shown in their place.
std::string bare_description(const std::string& description) {
  std::string d = trim(description);
  if (!d.empty() && d.back() == ')') {
    size_t open = d.rfind('(');
    if (open != std::string::npos) d = trim_right(d.substr(0, open));
  }
  return d;
}

// Whether the name filters in use ask for Windows programs.
bool asks_for_programs(const QStringList& name_filters) {
  for (const QString& f : name_filters)
    if (f.compare(QStringLiteral("*.exe"), Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

bool HostPatternProxy::is_host_program(const QModelIndex& source_index) const {
  auto* model = qobject_cast<const QFileSystemModel*>(sourceModel());
  if (!model || !asks_for_programs(model->nameFilters())) return false;
  QFileInfo info = model->fileInfo(source_index);
  return info.isFile() && info.isExecutable() && !info.fileName().contains('.');
}

// Folders always stay (the model may not know yet that a node is a folder,
// so the file system is asked); files only when they meet the name filters
// or are programs of this host.
bool HostPatternProxy::filterAcceptsRow(int source_row, const QModelIndex& source_parent) const {
  QModelIndex index = sourceModel()->index(source_row, 0, source_parent);
  if (sourceModel()->flags(index) & Qt::ItemIsEnabled) return true;
  auto* model = qobject_cast<const QFileSystemModel*>(sourceModel());
  return !model || !model->fileInfo(index).isFile() || is_host_program(index);
}

Qt::ItemFlags HostPatternProxy::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QSortFilterProxyModel::flags(index);
  if (!(f & Qt::ItemIsEnabled) && is_host_program(mapToSource(index.siblingAtColumn(0))))
    f |= Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  return f;
}

QStringList qt_name_filters(const std::string& filter) {
  QStringList filters;
  for (const FilterEntry& e : parse_filter(filter)) {
    QStringList patterns;
    for (const std::string& p : e.patterns)
      patterns << (p == "*.*" ? QStringLiteral("*") : to_qt(p));
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    QString description = to_qt(bare_description(e.description));
    QString item = "(" + patterns.join(' ') + ")";
    filters << (description.isEmpty() ? item : description + " " + item);
  }
  return filters;
}

// Files the name filters miss come disabled from the model, and the proxy
// decides which of them to list (see HostPatternProxy).
void QtFileChooser::use_host_patterns(QFileDialog& dialog) {
  if (qobject_cast<HostPatternProxy*>(dialog.proxyModel())) return;
  dialog.setProxyModel(new HostPatternProxy(&dialog));
  if (auto* model = dialog.findChild<QFileSystemModel*>()) model->setNameFilterDisables(true);
}

// The list's size, type and date columns as wide as what they show, the
// name taking the rest; the dialog wide enough for all four, as far as the
// screen allows, and centred on it.
void QtFileChooser::fit_columns(QFileDialog& dialog) {
  if (auto* view = dialog.findChild<QTreeView*>("treeView")) {
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
      header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
  QScreen* screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const QFontMetrics fm(dialog.font());
  dialog.resize(std::min(area.width() * 9 / 10, fm.averageCharWidth() * 112),
                std::min(area.height() * 8 / 10, fm.lineSpacing() * 30));
  fit_sidebar(dialog);
  centre_window(&dialog);
}

// The places on the left ("Computer", the home folder) shown whole: the
// splitter gives them their widest name, the list the rest.
void QtFileChooser::fit_sidebar(QFileDialog& dialog) {
  auto* sidebar = dialog.findChild<QListView*>("sidebar");
  auto* splitter = dialog.findChild<QSplitter*>("splitter");
  if (!sidebar || !splitter || splitter->count() != 2) return;
  int widest = 0;
  for (int row = 0; row < sidebar->model()->rowCount(); ++row)
    widest = std::max(widest, sidebar->sizeHintForIndex(sidebar->model()->index(row, 0)).width());
  if (widest == 0) return;
  const int wanted =
      widest + 2 * sidebar->frameWidth() + sidebar->fontMetrics().averageCharWidth() * 2;
  // Before the dialog is shown the splitter has no sizes yet: it then
  // shares the dialog's width.
  const QList<int> sizes = splitter->sizes();
  const int total = sizes[0] + sizes[1] > 0 ? sizes[0] + sizes[1] : dialog.width();
  if (sizes[0] >= wanted) return;
  splitter->setSizes({wanted, std::max(total - wanted, total / 2)});
}

void QtFileChooser::configure(QFileDialog& dialog, bool save) const {
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // The chosen name need not exist unless the caller tests it.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite,
                   !(save && (Flags & chooser_flags::overwrite_prompt)));
  // Patterns match without regard to case. The dialog never changes the
  // process's current directory, so flag 8 needs nothing here.
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
  use_host_patterns(dialog);
  dialog.setWindowTitle(to_qt(DialogTitle));
  fit_columns(dialog);

  QStringList filters = qt_name_filters(Filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    int index = FilterIndex >= 1 && FilterIndex <= filters.size() ? FilterIndex - 1 : 0;
    dialog.selectNameFilter(filters.at(index));
  }
  if (!InitDir.empty()) {
    if (auto dir = native_path(InitDir); dir && QDir(QString::fromStdString(*dir)).exists())
      dialog.setDirectory(QString::fromStdString(*dir));
  }
  if (!FileName.empty()) {
    std::optional<std::string> name;
    if (is_absolute_path(FileName)) name = native_path(FileName);
    dialog.selectFile(name ? QString::fromStdString(*name) : to_qt(FileName));
  }
}

std::optional<std::string> QtFileChooser::run(bool save) {
  QFileDialog dialog(parent_ ? parent_ : QApplication::activeWindow());
  configure(dialog, save);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  // The chosen native path (UTF-8) as a path text (Windows-1252).
  return path_text(files.first().toStdString());
}

std::vector<std::string> QtFileChooser::run_many() {
  QFileDialog dialog(parent_ ? parent_ : QApplication::activeWindow());
  configure(dialog, false);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  if (dialog.exec() != QDialog::Accepted) return {};
  std::vector<std::string> chosen;
  for (const QString& f : dialog.selectedFiles()) chosen.push_back(path_text(f.toStdString()));
  return chosen;
}

}  // namespace cv
