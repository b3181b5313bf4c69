/*
 * Puts the map view above a line with a note and the name under the pointer, and keeps that note
 * in step with the view. show_region() just hands the region on; the note follows when the view
 * emits region_drawn. The whole text stays in note_text_, because the label holds a shortened copy
 * that must be cut anew at each new width.
 */
#include "dialogs/map/map_panel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "dialogs/map/us_map_view.h"

namespace cv {

MapPanel::MapPanel(Host& host, QWidget* parent) : QWidget(parent) {
  setObjectName("MapPanel");
  view = new UsMapView(host, this);
  note = new QLabel(this);
  note->setObjectName("MapNote");
  note->setTextFormat(Qt::PlainText);
  note->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The label's text must not set the panel's width: a long note is cut to the width it gets,
  // instead of widening the window.
  note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  hover = new QLabel(this);
  hover->setObjectName("MapHover");
  hover->setTextFormat(Qt::PlainText);
  hover->setAlignment(Qt::AlignRight | Qt::AlignTop);
  hover->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // One line high even while empty, so the map does not jump when it fills.
  hover->setMinimumHeight(hover->fontMetrics().height());

  auto* lines = new QHBoxLayout;
  lines->setContentsMargins(0, 0, 0, 0);
  lines->addWidget(note, 3);
  lines->addWidget(hover, 2);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(view, 1);
  layout->addLayout(lines);

  connect(view, &UsMapView::hovered, hover, &QLabel::setText);
  connect(view, &UsMapView::region_drawn, this, &MapPanel::update_note);
  update_note();
}

void MapPanel::show_region(int level, const RegionList& entries) {
  view->show_region(level, entries);
}

const QString& MapPanel::note_text() {
  // After show_region() the stored note can still be that of the previous region, so a pending
  // plan is made first.
  if (view->plan_pending()) view->make_plan();  // tells update_note
  return note_text_;
}

void MapPanel::update_note() {
  note_text_ = view->note();
  note->setToolTip(note_text_);
  fit_note();
}

void MapPanel::fit_note() {
  note->setText(note->fontMetrics().elidedText(note_text_, Qt::ElideRight, note->width()));
}

void MapPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fit_note();
}

}  // namespace cv
