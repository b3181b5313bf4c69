// The geographic allocation dialog's own rules: Add with its labels and
// duplicates, Delete, Replace, the lookup table, and the flag and note at the
// close.
#include "dialogs/inputs/geoalloc.h"

#include <memory>

#include "base/text.h"
#include "input_fixture.h"

namespace cv::test {
namespace {

// Checks the geographic allocation dialog, whose Add, Delete and Replace work directly on
// s.alloc_files_work. OK first tests the lookup table path in txtalloc, then stores it in
// s.run_files[0], copies the working list to s.alloc_files and raises s.alloc_changed. Cancel
// makes the working list equal to the committed one again. The dialog's own mark, d->changed, is
// separate from s.alloc_changed and decides whether OK shows the region note.
const char* const alloc_filter =
    "ALLOC (*.alo) | *.alo |XREF (*.xrf) | *.xrf | All files (*.*) |  *.*";
const char* const region_note = "Note: Any new Scenario>Region selection will override Allocation";

class GeoallocTest : public DialogTest<geoalloc> {
 protected:
  void SetUp() override {
    InputDialogTest::SetUp();
    add(alloc_label(1), data("ALLOCATE/ca_const.alo"));
    add(alloc_label(7), data("ALLOCATE/CA_POP.ALO"));
    add(alloc_label(2), data("ALLOCATE/ca_farms.alo"));
    // Both lists must hold the same entries before the opening, since later checks compare the
    // edited working list with the untouched committed one.
    copy_alloc_list(s.alloc_files, s.alloc_files_work);
    s.run_files[0] = data("ALLOCATE/ca_xref.xrf");
    make_open();
  }
  void add(const std::string& descriptor, const std::string& path) {
    s.alloc_files.add(std::make_shared<AllocCls>(AllocCls{descriptor, path}), path);
  }
  void add_picked(const std::string& path) {
    // Has to precede the click, which opens the chooser and takes this name as its answer.
    chooser.setNextFileName(path);
    click(d.get(), "cmdAddDel0");
  }
  std::vector<std::string> work_paths() const {
    std::vector<std::string> v;
    for (const auto& e : s.alloc_files_work.entries()) v.push_back(e.item->allocfile);
    return v;
  }
  // Walks the entries in the same order as work_paths, so the same index in both gives the label
  // and path of one entry.
  std::vector<std::string> work_labels() const {
    std::vector<std::string> v;
    for (const auto& e : s.alloc_files_work.entries()) v.push_back(e.item->descriptor);
    return v;
  }
};

TEST_F(GeoallocTest, ControlsAndButtonRoles) {
  EXPECT_EQ(d->windowTitle(), "Geographic Allocation");
  EXPECT_EQ(d->ok_button()->objectName(), "cmdfin0");
  EXPECT_EQ(d->cancel_button()->objectName(), "cmdfin1");
  EXPECT_TRUE(d->ok_button()->isDefault());
  EXPECT_EQ(shown(control<QPushButton>(d.get(), "cmdAddDel0")->text()), "Add...");
  EXPECT_EQ(shown(control<QPushButton>(d.get(), "cmdAddDel1")->text()), "Delete");
  EXPECT_EQ(shown(control<QPushButton>(d.get(), "Command1")->text()), "Replace");
  EXPECT_EQ(shown(control<QPushButton>(d.get(), "cmdlookup")->text()), "Change Look up");
  // The Delete tests rely on this mode: Control and a click must add a row to the selection
  // instead of replacing it.
  EXPECT_EQ(control<QListWidget>(d.get(), "lstalloc")->selectionMode(),
            QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(lines_of(d.get(), "lstalloc"), work_paths());
  EXPECT_EQ(text_of(d.get(), "txtalloc"), s.run_files[0]);
}

TEST_F(GeoallocTest, AddPicksInAllocateLabelsTheFileAndRestoresTheDirectory) {
  wander();
  add_picked(data("ALLOCATE/nv_const.alo"));
  ASSERT_EQ(chooser.shows.size(), 1u);
  expect_pick(chooser.shows[0], "Select Allocation file", alloc_filter, 1,
              join_path(s.data_dir, "ALLOCATE"));
  EXPECT_TRUE(at_program_dir());
  ASSERT_EQ(s.alloc_files_work.size(), 4u);
  // Only a path was passed in; the dialog itself supplies the label when it adds the entry.
  EXPECT_EQ(s.alloc_files_work[3].descriptor, "Contruction empl.  :");
  EXPECT_EQ(lines_of(d.get(), "lstalloc").back(), data("ALLOCATE/nv_const.alo"));
  EXPECT_EQ(s.alloc_files.size(), 3u) << "committed only at OK";
  ok();
  EXPECT_EQ(s.alloc_files.size(), 4u);
  EXPECT_TRUE(s.alloc_changed);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, region_note);
  EXPECT_EQ(host.messages[0].kind, MsgKind::Exclamation);
  EXPECT_EQ(host.messages[0].title, "US ZTA CALVANE MODEL");
}

TEST_F(GeoallocTest, AddOfAWindowsPathFindsTheFileAndGivesItsLabel) {
  ::setenv("CVGUI_DRIVE_Q", root.c_str(), 1);
  // The variable set above makes drive Q stand for root. The backslashes and the upper case have
  // to be resolved as well before the file is found.
  add_picked("Q:\\DATA\\ALLOCATE\\NATIONAL.ALO");
  // The same file is already listed under its data path, yet this is accepted as the fifth entry:
  // the duplicate test compares the path texts, not the files they lead to.
  add_picked("q:\\data\\allocate\\CA_FARMS.ALO");
  ::unsetenv("CVGUI_DRIVE_Q");
  EXPECT_TRUE(host.messages.empty()) << testing::PrintToString(texts());
  ASSERT_EQ(s.alloc_files_work.size(), 5u);
  EXPECT_EQ(s.alloc_files_work[3].descriptor, "Allocation File    : ");
  EXPECT_EQ(s.alloc_files_work[4].descriptor, "Havested Cropland  :");
  EXPECT_EQ(s.alloc_files_work[4].allocfile, "q:\\data\\allocate\\CA_FARMS.ALO")
      << "stored as chosen";
}

TEST_F(GeoallocTest, AddOfAPathAlreadyListedInAnyCaseIsRefused) {
  std::string again = upper(data("ALLOCATE/ca_farms.alo"));
  // the folder part in upper case does not exist as spelled; resolved case-blind
  add_picked(again);
  EXPECT_EQ(work_paths().size(), 3u);
  EXPECT_EQ(texts(), std::vector<std::string>{again + " Already Selected"});
  EXPECT_EQ(host.messages[0].kind, MsgKind::Plain);
  EXPECT_EQ(host.messages[0].title, "");
  // A refused duplicate leaves the mark unset, so this OK adds no second message. A missing file
  // behaves differently, as the next test shows.
  ok();
  EXPECT_TRUE(host.messages.size() == 1) << "no note: nothing changed";
}

TEST_F(GeoallocTest, AddOfAMissingFileStillCausesTheNote) {
  wander();
  add_picked(data("ALLOCATE/xx_const.alo"));
  EXPECT_EQ(texts(), std::vector<std::string>{data("ALLOCATE/xx_const.alo") + " does not exist."});
  EXPECT_FALSE(at_program_dir()) << "restored only when the file exists";
  EXPECT_EQ(work_paths().size(), 3u);
  // The list is unchanged, but the attempt to add has already set the mark, so the note follows
  // the first message.
  ok();
  EXPECT_EQ(texts().back(), region_note);
}

TEST_F(GeoallocTest, CancelledPickChangesNothing) {
  // Being away from the program directory shows afterwards that neither cancelled pick went back
  // to it.
  wander();
  chooser.setNextCancel();
  click(d.get(), "cmdAddDel0");
  chooser.setNextCancel();
  click(d.get(), "cmdlookup");
  EXPECT_EQ(chooser.shows.size(), 2u);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_FALSE(at_program_dir());
  EXPECT_EQ(work_paths().size(), 3u);
  EXPECT_EQ(text_of(d.get(), "txtalloc"), s.run_files[0]);
  ok();
  EXPECT_TRUE(host.messages.empty()) << "no note";
}

TEST_F(GeoallocTest, DeleteRemovesTheSelectedEntriesAndKeepsTheOrder) {
  add_picked(data("ALLOCATE/nv_const.alo"));
  add_picked(data("ALLOCATE/national.alo"));
  ASSERT_EQ(work_paths().size(), 5u);
  click_row(d.get(), "lstalloc", 0);
  click_row(d.get(), "lstalloc", 2, Qt::ControlModifier);
  // Rows 0, 2 and 3 go, which leaves CA_POP at 1 and national at 4. Removal has to allow for
  // shifting positions: once row 0 is gone, the old row 3 sits at 2.
  click_row(d.get(), "lstalloc", 3, Qt::ControlModifier);
  click(d.get(), "cmdAddDel1");
  EXPECT_EQ(work_paths(),
            (std::vector<std::string>{data("ALLOCATE/CA_POP.ALO"), data("ALLOCATE/national.alo")}));
  EXPECT_EQ(lines_of(d.get(), "lstalloc"), work_paths());
}

TEST_F(GeoallocTest, DeleteWithNothingSelectedOnlyMarksTheChange) {
  click(d.get(), "cmdAddDel1");
  EXPECT_EQ(work_paths().size(), 3u);
  // The mark is set by pressing Delete, not by an entry going away, so this alone is enough for
  // the note at OK.
  EXPECT_TRUE(d->changed);
}

TEST_F(GeoallocTest, SelectCopiesTheEntryAndReplaceKeepsLabelAndPosition) {
  click_row(d.get(), "lstalloc", 1);
  EXPECT_EQ(text_of(d.get(), "SelEdit"), data("ALLOCATE/CA_POP.ALO"));
  set_text(d.get(), "SelEdit", data("ALLOCATE/nv_const.alo"));
  click(d.get(), "Command1");
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(work_paths()[1], data("ALLOCATE/nv_const.alo"));
  // Only the path is exchanged. nv_const.alo would be labelled as construction by Add, but the
  // entry keeps the population label it had.
  EXPECT_EQ(work_labels()[1], "Census population  :");
  EXPECT_EQ(work_paths().size(), 3u);
  EXPECT_TRUE(d->changed);
}

struct ReplaceCase {
  const char* name;
  // A function and not a finished string, because data() belongs to the fixture, which does not
  // exist yet when the parameters are built. The running test passes itself in.
  std::function<std::string(InputDialogTest&)> text;  // typed into SelEdit
  std::string suffix;                                 // message suffix, "" for none
};

// GoogleTest finds this by argument lookup and prints the case name in its reports; without it the
// struct would appear as raw bytes.
void PrintTo(const ReplaceCase& c, std::ostream* os) {
  *os << c.name;
}

// GeoallocTest already derives from the GoogleTest base class, so only the parameter interface is
// added. TestWithParam would bring in that base a second time.
class GeoallocReplace : public GeoallocTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(GeoallocReplace, RefusedReplacementsChangeNothing) {
  click_row(d.get(), "lstalloc", 1);
  std::string p = GetParam().text(*this);
  set_text(d.get(), "SelEdit", p);
  // Taken after the row is selected and the text set, so a difference below can only come from
  // Replace.
  auto before = work_paths();
  click(d.get(), "Command1");
  EXPECT_EQ(work_paths(), before);
  EXPECT_FALSE(d->changed);
  // An empty suffix stands for no message at all, not for a message that consists of the path
  // alone.
  if (GetParam().suffix.empty())
    EXPECT_TRUE(host.messages.empty());
  else
    EXPECT_EQ(texts(), std::vector<std::string>{p + GetParam().suffix});
}

// Each case replaces row 1, CA_POP.ALO. The same spelling is ignored, but ca_pop.alo counts as a
// duplicate of the entry itself and CA_FARMS.alo as one of row 2. The last argument turns the case
// names into test names, so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, GeoallocReplace,
    ::testing::Values(
        ReplaceCase{"Unchanged", [](InputDialogTest& t) { return t.data("ALLOCATE/CA_POP.ALO"); },
                    ""},
        ReplaceCase{"SameInOtherCase",
                    [](InputDialogTest& t) { return t.data("ALLOCATE/ca_pop.alo"); },
                    " Already Selected"},
        ReplaceCase{"OtherEntry",
                    [](InputDialogTest& t) { return t.data("ALLOCATE/CA_FARMS.alo"); },
                    " Already Selected"},
        ReplaceCase{"Missing", [](InputDialogTest& t) { return t.data("ALLOCATE/zz_pop.alo"); },
                    " Not Found"},
        ReplaceCase{"Empty", [](InputDialogTest&) { return std::string(); }, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GeoallocTest, ReplaceWithoutACurrentEntryDoesNothing) {
  set_text(d.get(), "SelEdit", data("ALLOCATE/nv_const.alo"));
  click(d.get(), "Command1");
  EXPECT_EQ(work_paths().size(), 3u);
  // The first entry is checked because a Replace that fell back to position 0 would change it.
  EXPECT_EQ(work_paths()[0], data("ALLOCATE/ca_const.alo"));
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(GeoallocTest, ChangeLookUpPicksOnTheXrefFilterAndOkStoresIt) {
  wander();
  chooser.setNextFileName(data("allocate/us_xref.xrf"));
  click(d.get(), "cmdlookup");
  ASSERT_EQ(chooser.shows.size(), 1u);
  // Index 2 preselects the second pair of alloc_filter, XREF, where Add uses 1 for ALLOC. The
  // folder is also spelled in lower case here.
  expect_pick(chooser.shows[0], "Select Allocation file", alloc_filter, 2,
              join_path(s.data_dir, "allocate"));
  EXPECT_TRUE(at_program_dir());
  EXPECT_EQ(text_of(d.get(), "txtalloc"), data("allocate/us_xref.xrf"));
  ok();
  EXPECT_EQ(s.run_files[0], data("allocate/us_xref.xrf"));
  EXPECT_TRUE(host.messages.empty()) << "the lookup table alone calls for no note";
}

TEST_F(GeoallocTest, MisspeltLookupTableKeepsTheDialogOpenWithItsEdits) {
  add_picked(data("ALLOCATE/nv_const.alo"));
  set_text(d.get(), "txtalloc", data("ALLOCATE/ca_xref.xfr"));
  // The lookup path is tested before anything is committed. The refusal therefore leaves four
  // entries in the working list, three in s.alloc_files and the flag clear.
  ok();
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(texts(), std::vector<std::string>{data("ALLOCATE/ca_xref.xfr") + " does not exist"});
  EXPECT_EQ(work_paths().size(), 4u);
  EXPECT_EQ(s.alloc_files.size(), 3u);
  EXPECT_FALSE(s.alloc_changed);
  // An empty lookup path needs no file, so this OK passes, stores the empty text and commits the
  // entry added earlier.
  set_text(d.get(), "txtalloc", "");
  ok();
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(s.run_files[0], "");
  EXPECT_EQ(s.alloc_files.size(), 4u);
}

TEST_F(GeoallocTest, OkSetsTheFlagEvenWithoutChangesAndCancelKeepsIt) {
  ok();
  EXPECT_TRUE(s.alloc_changed);
  EXPECT_TRUE(host.messages.empty());
  d->open_dialog();
  // One entry is added and one deleted, so the working list has three entries again, as the
  // committed one does. Only the comparison of the paths below shows whether Cancel undid the
  // edits.
  add_picked(data("ALLOCATE/nv_const.alo"));
  click_row(d.get(), "lstalloc", 0);
  click(d.get(), "cmdAddDel1");
  set_text(d.get(), "txtalloc", data("ALLOCATE/us_xref.xrf"));
  cancel();
  EXPECT_TRUE(s.alloc_changed);  // the list the earlier OK confirmed is still written
  EXPECT_EQ(s.run_files[0], data("ALLOCATE/ca_xref.xrf"));
  // Read from s.alloc_files after the cancel, to compare with the working list and then with the
  // lines of the next opening.
  std::vector<std::string> committed;
  for (const auto& e : s.alloc_files.entries()) committed.push_back(e.item->allocfile);
  EXPECT_EQ(work_paths(), committed);
  EXPECT_EQ(committed.size(), 3u);
  // The next opening shows the committed list again.
  d->open_dialog();
  EXPECT_EQ(lines_of(d.get(), "lstalloc"), committed);
}

TEST_F(GeoallocTest, CancelOfAFirstOpeningLeavesTheFlagClear) {
  s.alloc_changed = false;
  d->open_dialog();
  click_row(d.get(), "lstalloc", 0);
  click(d.get(), "cmdAddDel1");
  cancel();
  // The deletion changed the working list, but only OK raises this flag, so a cancelled edit does
  // not count as a confirmed list.
  EXPECT_FALSE(s.alloc_changed);
}

}  // namespace
}  // namespace cv::test
