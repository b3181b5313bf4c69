// The demo's reports program shows its report where nothing else would:
// in the editor named by CVGUI_EDITOR, else in the desktop's program for
// it, else in cv-gui's own viewer (CVGUI_VIEWER, which cv-gui sets).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/demo_layout.h"
#include "support/scratch_dir.h"

namespace cv::test {
namespace {

class DemoReports : public ::testing::Test {
 protected:
  void SetUp() override {
    demo = scratch.path() + "/demo";
    ASSERT_TRUE(lay_out_demo(demo)) << "scripts/lay-out-demo " << demo;
    recorder = scratch.path() + "/recorder";
    write_file(recorder,
               "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> '" + scratch.path() + "/shown'\n");
    std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
    ::symlink(recorder.c_str(), (scratch.path() + "/editor").c_str());
    ::symlink(recorder.c_str(), (scratch.path() + "/viewer").c_str());
    empty = scratch.make_dir("none");
  }
  // Runs the reports program as Model > Reports starts it, with the given
  // environment settings before it.
  std::string run(const std::string& environment) {
    const std::string reports = demo + "/model/reports";
    const std::string cmd = "cd '" + reports + "' && env -u CVGUI_EDITOR -u CVGUI_VIEWER " +
                            "XDG_DATA_DIRS='" + empty + "' XDG_CONFIG_DIRS='" + empty +
                            "' XDG_DATA_HOME='" + empty + "' XDG_CONFIG_HOME='" + empty + "' " +
                            environment + " '" + demo + "/tools/demo-reports' '" + reports +
                            "/reports.mdb' /ini '" + reports + "/calvane.ini' >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return read_file(scratch.path() + "/shown");
  }
  ScratchDir scratch{"cvgui-reports"};
  std::string demo, recorder, empty;
};

TEST_F(DemoReports, WithoutEditorOrDesktopProgramTheReportGoesToTheViewer) {
  const std::string shown = run("CVGUI_VIEWER='" + scratch.path() + "/viewer'");
  EXPECT_EQ(shown, "viewer --view " + demo + "/model/reports/report.txt\n");
  EXPECT_NE(read_file(demo + "/model/reports/report.txt").find("CV-GUI demonstration report"),
            std::string::npos);
}

TEST_F(DemoReports, TheEditorComesFirst) {
  const std::string shown = run("CVGUI_EDITOR='" + scratch.path() + "/editor' CVGUI_VIEWER='" +
                                scratch.path() + "/viewer'");
  EXPECT_EQ(shown, "editor " + demo + "/model/reports/report.txt\n");
}

// The desktop's default program for text files, named in mimeapps.list, on
// a desktop with a display: one that opens a window of its own is used
// (through the desktop opener);
// one that needs a terminal would show the report nowhere, and the viewer
// is used instead.
struct DesktopCase {
  const char* name;
  const char* entry_keys;
  const char* shown_by;
};

class DemoReportsDesktop : public DemoReports, public ::testing::WithParamInterface<DesktopCase> {};

TEST_P(DemoReportsDesktop, TheDesktopsProgramIsUsedOnlyWhenItOpensAWindow) {
  const std::string apps = scratch.make_dir("data/applications");
  const std::string config = scratch.make_dir("config");
  write_file(apps + "/text-editor.desktop",
             "[Desktop Entry]\nType=Application\nName=Editor\nExec=" + scratch.path() +
                 "/editor %f\n" + GetParam().entry_keys);
  write_file(config + "/mimeapps.list", "[Default Applications]\ntext/plain=text-editor.desktop\n");
  const std::string shown =
      run("XDG_DATA_HOME='" + scratch.path() + "/data' XDG_CONFIG_HOME='" + config +
          "' XDG_CURRENT_DESKTOP= DESKTOP_SESSION= DISPLAY=:0 CVGUI_VIEWER='" + scratch.path() +
          "/viewer'");
  const std::string report = demo + "/model/reports/report.txt";
  EXPECT_EQ(shown, std::string(GetParam().shown_by) == "viewer" ? "viewer --view " + report + "\n"
                                                                : "editor " + report + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Entries, DemoReportsDesktop,
    ::testing::Values(DesktopCase{"WindowProgram", "", "editor"},
                      DesktopCase{"TerminalFalse", "Terminal=false\n", "editor"},
                      DesktopCase{"NeedsATerminal", "Terminal=true\n", "viewer"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cv::test
