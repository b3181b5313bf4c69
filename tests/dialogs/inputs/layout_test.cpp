// How the nine dialogs look: every caption fits its control and no two
// controls overlap. Each dialog is also saved as a picture (build/shots) and,
// with CVGUI_ROOT_SHOTS set (under Xvfb), the whole screen is captured.
#include <QDir>
#include <QGroupBox>
#include <QMenuBar>
#include <QProcess>
#include <functional>
#include <memory>

#include "dialogs/inputs/input_dialogs.h"
#include "input_fixture.h"

namespace cv::test {
namespace {

struct Dialog {
  const char* name;
  std::function<std::unique_ptr<FileListDialog>(Services&, FileChooser&)> make;
};

void PrintTo(const Dialog& d, std::ostream* os) {
  *os << d.name;
}

template <class D>
Dialog dialog(const char* name) {
  return {name, [](Services& sv, FileChooser& c) { return std::make_unique<D>(sv, c); }};
}

const Dialog dialogs[] = {
    dialog<geoalloc>("geoalloc"),
    dialog<frmtemporal>("frmtemporal"),
    dialog<frmgrow>("frmgrow"),
    dialog<frmEquip>("frmEquip"),
    dialog<frmTech>("frmTech"),
    dialog<Emiss>("Emiss"),
    dialog<Deterior>("Deterior"),
    {"frmActiv", [](Services& sv, FileChooser&) { return std::make_unique<frmActiv>(sv); }},
    dialog<frmoptout>("frmoptout"),
};

class LayoutTest : public InputDialogTest, public ::testing::WithParamInterface<Dialog> {};

bool is_control(QWidget* w) {
  return qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w) || qobject_cast<QLineEdit*>(w) ||
         qobject_cast<QListWidget*>(w) || qobject_cast<QMenuBar*>(w);
}

TEST_P(LayoutTest, CaptionsFitAndControlsDoNotOverlap) {
  s.run_files[3] = data("season/Season.dat");
  s.growth_files = {data("growth/a.grw"), data("growth/b.grw")};
  s.emfac_files[0] = data("emsfac/thc.emf");
  auto d = GetParam().make(sv, chooser);
  d->open_dialog();
  QApplication::processEvents();

  std::vector<std::pair<QWidget*, QRect>> controls;
  for (QWidget* w : d->findChildren<QWidget*>()) {
    if (!w->isVisible() || !is_control(w)) continue;
    QRect r(w->mapTo(d.get(), QPoint(0, 0)), w->size());
    EXPECT_TRUE(d->rect().contains(r)) << w->objectName().toStdString() << " outside the window";
    if (qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w)) {
      EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName().toStdString() << " clipped";
      EXPECT_GE(w->height(), w->sizeHint().height()) << w->objectName().toStdString();
    }
    if (auto* f = qobject_cast<QLineEdit*>(w)) {
      EXPECT_GE(f->width(), f->fontMetrics().averageCharWidth() * 40)
          << w->objectName().toStdString() << " too narrow for a path";
    }
    controls.push_back({w, r});
  }
  EXPECT_GE(controls.size(), 3u);
  for (size_t i = 0; i < controls.size(); ++i)
    for (size_t j = i + 1; j < controls.size(); ++j)
      EXPECT_FALSE(controls[i].second.intersects(controls[j].second))
          << controls[i].first->objectName().toStdString() << " overlaps "
          << controls[j].first->objectName().toStdString();

  QDir().mkpath(CVGUI_BINARY_DIR "/shots");
  QString base = QString(CVGUI_BINARY_DIR "/shots/") + GetParam().name;
  d->grab().save(base + ".png");
  if (qEnvironmentVariableIsSet("CVGUI_ROOT_SHOTS")) {
    for (int i = 0; i < 20; ++i) {
      QApplication::processEvents();
      QTest::qWait(20);
    }
    QProcess::execute("import", {"-window", "root", base + "-screen.png"});
  }
}

INSTANTIATE_TEST_SUITE_P(NineDialogs, LayoutTest, ::testing::ValuesIn(dialogs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cv::test
