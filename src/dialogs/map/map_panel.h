// A region map with its lines beneath: what cannot be drawn (codes the map
// data has no outline for) and the name of the county or state under the
// pointer. The main window shows the scenario's region in one, the Region
// dialog its working selection.
#pragma once

#include <QWidget>

#include "state/scenario.h"

class QLabel;

namespace cv {

class Host;
class UsMapView;

class MapPanel : public QWidget {
  Q_OBJECT

 public:
  explicit MapPanel(Host& host, QWidget* parent = nullptr);

  // Draws a region level and its entries, and says what cannot be drawn.
  void show_region(int level, const RegionList& entries);

  // The whole line about what cannot be drawn (empty when everything is);
  // note shows it on one line, shortened with "..." where it does not fit,
  // and whole as its tool tip.
  const QString& note_text();

  UsMapView* view = nullptr;
  QLabel* note = nullptr;
  QLabel* hover = nullptr;  // the name and code under the pointer

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void update_note();
  void fit_note();

  QString note_text_;
};

}  // namespace cv
