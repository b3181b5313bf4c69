/*
 * Turns the runs of a batch into table cells for a Qt view. The model keeps a reference to the
 * caller's vector and no cell text of its own, so texts, tooltips and colours are worked out each
 * time the view asks through data(). The free functions each shape one piece of a cell, and data()
 * picks among them by role and column. Since the runs are changed from outside, the caller must
 * follow a change with reset(), rows_changed() or running_changed(), or the view keeps showing
 * what it last drew.
 */
#include "shell/batch_table.h"

#include <QBrush>
#include <QColor>
#include <QFileInfo>
#include <QLocale>

#include "base/text.h"
#include "batch/batch_files.h"
#include "platform/qt/qt_text.h"

namespace cv {
namespace {

using batch::RunState;

QString file_name(const std::string& native) {
  return QFileInfo(QString::fromStdString(native)).fileName();
}

// "demo.msg" before the run, "demo.msg  2,021 bytes" once it exists.
QString result_text(const batch::FileResult& f) {
  QString text = file_name(f.path);
  // Tests whether a size is known, not its value, so an existing empty file still shows "0 bytes".
  if (f.size) text += "  " + QLocale().toString(*f.size) + " bytes";
  return text;
}

QString result_tip(const batch::FileResult& f) {
  QString tip = QString::fromStdString(f.path);
  if (f.size && f.modified)
    tip += "\n" + QLocale().toString(*f.size) + " bytes, " +
           QString::fromStdString(batch::local_time_text(*f.modified));
  return tip;
}

QString elapsed_text(const batch::Run& r) {
  auto e = r.elapsed(batch::Clock::now());
  // A run without an elapsed time gives a blank cell.
  if (!e) return {};
  // 42.34 shows as "42.3 s"; from 60 on the fraction is cut, so 75.8 reaches clock_text as 75.
  if (*e < 60) return QString::number(*e, 'f', 1) + " s";
  return QString::fromStdString(clock_text(static_cast<long long>(*e)));
}

QColor state_colour(const batch::Run& r) {
  // Tested first, so an unreadable option file is red whatever its state. States not named here,
  // such as queued, end in an invalid colour, which data() turns into no answer and the view's
  // normal text colour.
  if (!r.readable || r.state == RunState::failed) return QColor(0xb0, 0x1c, 0x1c);
  if (r.state == RunState::running) return QColor(0x1c, 0x4f, 0xb0);
  if (r.state == RunState::done) return QColor(0x1b, 0x7a, 0x2e);
  if (r.state == RunState::stopped || r.state == RunState::skipped) return QColor(0x6b, 0x6b, 0x6b);
  return {};
}

}  // namespace

// The vector must outlive the model; it may grow or shrink, but must stay the same object.
BatchTable::BatchTable(std::vector<batch::Run>& runs, QObject* parent)
    : QAbstractTableModel(parent), runs_(runs) {}

int BatchTable::rowCount(const QModelIndex& parent) const {
  // The table is flat: a cell has no children, so a valid parent has no rows.
  return parent.isValid() ? 0 : static_cast<int>(runs_.size());
}

int BatchTable::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QString BatchTable::state_text(const batch::Run& r) const {
  if (!r.readable) return "cannot run";
  // The same stored state reads two ways. Changing the flag emits no signal, so waiting rows need
  // reset() or rows_changed() to show the new word.
  if (r.state == RunState::queued) return batch_running_ ? "queued" : "ready";
  return batch::state_name(r.state);
}

QVariant BatchTable::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const batch::Run& r = runs_[static_cast<size_t>(index.row())];
  const int column = index.column();
  if (role == Qt::DisplayRole) {
    switch (column) {
      case File: return file_name(r.option_file);
      case Title: return to_qt(r.title1);
      case Period: return to_qt(r.period);
      case Region: return to_qt(r.region);
      case Message: return result_text(r.message);
      case Output: return result_text(r.output);
      case State: return state_text(r);
      case Elapsed: return elapsed_text(r);
      case Exit: return QString::fromStdString(r.exit_text());
      default: return {};
    }
  }
  if (role == Qt::ToolTipRole) {
    switch (column) {
      case File: return QString::fromStdString(r.option_file);
      case Message: return result_tip(r.message);
      case Output: return result_tip(r.output);
      case State:
      case Exit: {
        QString tip = to_qt(r.readable ? r.detail : r.problem);
        // The log path goes on its own line below the detail, or stands alone when there is none.
        if (r.readable && (r.state == RunState::failed || r.state == RunState::stopped))
          tip +=
              (tip.isEmpty() ? "" : "\n") + QString("Log: ") + QString::fromStdString(r.log_file);
        return tip.isEmpty() ? QVariant() : QVariant(tip);
      }
      default: return {};
    }
  }
  if (role == Qt::ForegroundRole && (column == State || column == Exit)) {
    QColor c = state_colour(r);
    return c.isValid() ? QVariant(QBrush(c)) : QVariant();
  }
  if (role == Qt::TextAlignmentRole && column == Elapsed)
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

QVariant BatchTable::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  // Must keep the order of the Column enum, which indexes it.
  static const char* const names[ColumnCount] = {"File",   "Title 1",      "Period",
                                                 "Region", "Message file", "Output file",
                                                 "State",  "Elapsed",      "Exit"};
  return section >= 0 && section < ColumnCount ? QString(names[section]) : QVariant();
}

void BatchTable::reset() {
  beginResetModel();
  endResetModel();
}

void BatchTable::rows_changed(const std::vector<size_t>& rows) {
  for (size_t row : rows) {
    const int r = static_cast<int>(row);
    // No roles are named, which tells the view that all changed, so tooltip and colour follow the
    // text.
    emit dataChanged(index(r, 0), index(r, ColumnCount - 1));
  }
}

void BatchTable::running_changed() {
  // Elapsed is computed from the clock inside data(), so signalling that one cell is enough to
  // move it on.
  for (size_t i = 0; i < runs_.size(); ++i)
    if (runs_[i].state == RunState::running) {
      const int r = static_cast<int>(i);
      emit dataChanged(index(r, Elapsed), index(r, Elapsed));
    }
}

}  // namespace cv
