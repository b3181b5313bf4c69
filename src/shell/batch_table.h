// The rows of the Batch window: one per option file, read from the batch's
// runs. Only the rows that changed are redrawn, so thousands of runs can
// update while the window stays responsive.
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "batch/runs.h"

namespace cv {

class BatchTable : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { File, Title, Period, Region, Message, Output, State, Elapsed, Exit, ColumnCount };

  BatchTable(std::vector<batch::Run>& runs, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The runs changed as a whole (added, removed, moved, read again).
  void reset();
  // These rows changed.
  void rows_changed(const std::vector<size_t>& rows);
  // The elapsed time of the running rows moved on.
  void running_changed();
  // While a batch is under way, rows that wait show "queued"; before, "ready".
  void set_batch_running(bool running) { batch_running_ = running; }

 private:
  QString state_text(const batch::Run& r) const;

  std::vector<batch::Run>& runs_;
  bool batch_running_ = false;
};

}  // namespace cv
