// cv-opt sql: one query through the engine, printed as tab-separated UTF-8.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/db_test_support.h"

namespace {

namespace fs = std::filesystem;

// A status of -1 stands for a program that did not exit by itself, for example one ended by a
// signal. 127 means that it could not be started at all.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// Binary mode keeps the bytes as the program wrote them, so \r and UTF-8 sequences can be compared
// exactly. A file that cannot be opened reads as empty text.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs a program with an argument list (no shell), capturing both outputs.
Outcome run(const std::vector<std::string>& args) {
  const fs::path dir = fs::temp_directory_path();
  // The names carry the pid of the test process, so test programs running side by side do not
  // share files. Calls within one process reuse the same two names, which is fine as long as they
  // run one after another.
  const std::string out = (dir / ("cv-sql-out-" + std::to_string(getpid()))).string();
  const std::string err = (dir / ("cv-sql-err-" + std::to_string(getpid()))).string();
  const pid_t pid = fork();
  if (pid == 0) {
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The descriptors survive execv, so the program started below writes its standard output and
    // error straight into the two files.
    dup2(o, 1);
    dup2(e, 2);
    // execv wants a null-terminated array of char pointers. They point into args, which outlives
    // the call.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit leaves without running the exit handlers or flushing
    // the stream buffers that the child copied from the test process.
    _exit(127);
  }
  Outcome r;
  int status = 0;
  // The files are complete only once the child has ended, so the wait must come before they are
  // read.
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = slurp(out);
  r.err = slurp(err);
  fs::remove(out);
  fs::remove(err);
  return r;
}

// The line end is dropped and a final one adds no empty line: "COUNTY\nHarris County\n" gives two
// lines, and empty text gives none.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  for (std::string l; std::getline(ss, l);) out.push_back(l);
  return out;
}

const std::string jet_dir = std::string(CVGUI_SHARED_DIR) + "/testdata/jet";

class SqlCommand : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef CV_OPT_EXE
    exe_ = CV_OPT_EXE;
    // An executable that fails on this help call is taken to lack the command. Skipping in SetUp
    // keeps the test body from running.
    if (run({exe_, "sql", "--help"}).status != 0) GTEST_SKIP() << "this cv-opt has no sql command";
#else
    GTEST_SKIP() << "cv-opt is not built";
#endif
  }
  Outcome sql(const std::string& db, const std::string& query) {
    return run({exe_, "sql", "--db", db, query});
  }
  std::string exe_;
};

#ifdef DEMO_REPORTS_DB
TEST_F(SqlCommand, PrintsColumnNamesThenOneRecordPerLine) {
  const Outcome r =
      sql(DEMO_REPORTS_DB,
          "SELECT DISTINCTROW Counties.COUNTY, Counties.FIPS FROM Counties WHERE(("
          "Counties.FIPS like \"48###\") AND (Counties.COUNTY not like \"The State*\"));");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto l = lines(r.out);
  // One line of column names and 254 records.
  ASSERT_EQ(l.size(), 255u);
  EXPECT_EQ(l[0], "COUNTY\tFIPS");
  EXPECT_EQ(l[1], "Anderson County\t48001");
}

TEST_F(SqlCommand, BindsParameterValues) {
  const Outcome r = run({exe_, "sql", "--db", DEMO_REPORTS_DB,
                         "SELECT COUNTY FROM Counties WHERE FIPS = ?", "--param", "48201"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "COUNTY\nHarris County\n");
}

TEST_F(SqlCommand, AFailingQueryPrintsItsTextAndNumberAndFails) {
  const Outcome r = sql(DEMO_REPORTS_DB, "");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("3078"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Cannot find the input table"), std::string::npos) << r.err;
  // Not even a line of column names may appear on standard output for this failure.
  EXPECT_TRUE(r.out.empty());
}

// PATH as the other commands take theirs: a drive letter through the drive
// map, a name in another case, a folder name beyond ASCII (UTF-8 here).
TEST_F(SqlCommand, ThePathIsResolvedAsTheProgramResolvesItsPaths) {
  cv::test::TempDir dir;
  const fs::path folder = fs::path(dir.path()) / "Mod\xC3\xA8le";
  fs::create_directories(folder / "reports");
  fs::copy_file(DEMO_REPORTS_DB, folder / "reports" / "reports.mdb");
  const std::string q = "SELECT COUNTY FROM Counties WHERE FIPS = \"48201\"";
  // Both the folder and the file differ in case from what was created, reports/reports.mdb, while
  // the folder above them holds an e with grave accent as two UTF-8 bytes.
  EXPECT_EQ(sql((folder / "REPORTS" / "Reports.MDB").string(), q).out, "COUNTY\nHarris County\n");
  // The child inherits the environment across fork and execv, so setting the variable here reaches
  // cv-opt. It is unset before the checks, and later runs do not see it.
  setenv("CVGUI_DRIVE_Q", folder.c_str(), 1);
  const Outcome r = sql("Q:\\REPORTS\\REPORTS.MDB", q);
  unsetenv("CVGUI_DRIVE_Q");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "COUNTY\nHarris County\n");
}

// A recursive query that never ends is stopped at the limit of engine
// steps with a message; the records read before it are printed.
TEST_F(SqlCommand, ARunawayRecursiveQueryIsStoppedAtTheLimit) {
  const Outcome r = run({exe_, "sql", "--db", DEMO_REPORTS_DB,
                         "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) "
                         "SELECT x FROM r",
                         "--max-steps", "200000"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "cv-opt sql: The query was stopped after 200000 steps of the database engine (a "
            "recursive query that does not end?). (error 3059)\n");
  const auto l = lines(r.out);
  // More than two lines means the column name and at least two records came out before the stop.
  ASSERT_GT(l.size(), 2u);
  EXPECT_EQ(l[0], "x");
  EXPECT_EQ(l[1], "1");
  // A limit that is not a number is refused with the same status, even for a query that would end
  // at once.
  EXPECT_EQ(run({exe_, "sql", "--db", DEMO_REPORTS_DB, "SELECT 1", "--max-steps", "many"}).status,
            1);
}

// The peak memory (KiB) of cv-opt sql running a query whose output is
// dropped.
long peak_kib_of(const std::string& exe, const std::string& query) {
  // wait4 reports the usage of this one child, whereas the totals for all children would keep the
  // highest peak of earlier runs. A run that fails gives -1, so a caller must check for a positive
  // result before comparing peaks.
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execl(exe.c_str(), exe.c_str(), "sql", "--db", DEMO_REPORTS_DB, query.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ru.ru_maxrss : -1;
}

// Records are printed as they are read: a million of them take no more
// memory than ten.
TEST_F(SqlCommand, RecordsArePrintedAsTheyAreRead) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer keeps freed memory: peaks say nothing here";
#endif
  // The recursion starts at 1 and adds a record while x is below n, so rows(10) yields exactly the
  // records 1 to 10.
  const auto rows = [](int n) {
    return "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r WHERE x < " +
           std::to_string(n) + ") SELECT x, 'a value of some length' AS v FROM r";
  };
  const long few = peak_kib_of(exe_, rows(10));
  const long many = peak_kib_of(exe_, rows(1000000));
  // Rules out the -1 of a failed run, which would make the difference below meaningless.
  ASSERT_GT(few, 0);
  ASSERT_GT(many, 0);
  // The text in v has 22 characters, so a million records hold about 21 MiB in that column alone.
  // Keeping them all would exceed the 16 MiB allowed here.
  EXPECT_LT(many - few, 16 * 1024) << "KiB more for a million records than for ten";
}

TEST_F(SqlCommand, ChangesAreRefused) {
  const Outcome r = sql(DEMO_REPORTS_DB, "DELETE FROM Counties");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("3027"), std::string::npos) << r.err;
  // The count is read by a new run of the program, so it shows what the file holds after the
  // refused DELETE.
  EXPECT_EQ(sql(DEMO_REPORTS_DB, "SELECT COUNT(*) AS n FROM Counties").out, "n\n3286\n");
}
#endif

// Needs no demo database, so it stands outside the condition above.
TEST_F(SqlCommand, AMissingDatabaseFails) {
  const Outcome r = sql("/nonexistent-cv-folder/reports.mdb", "SELECT 1");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("3024"), std::string::npos) << r.err;
}

TEST_F(SqlCommand, TextIsConvertedBetweenUtf8AndWindows1252) {
  if (!fs::exists(jet_dir + "/nwind.mdb")) GTEST_SKIP() << "no Jet test files in " << jet_dir;
  // The two bytes C3 A9 are one e with acute accent in UTF-8, which is the single byte E9 in
  // Windows-1252. The query must be converted on its way in for the comparison to match, and the
  // value converted back for the output to show the same two bytes.
  const Outcome r =
      sql(jet_dir + "/nwind.mdb",
          "SELECT CustomerID, City FROM Customers WHERE City = \"M\xC3\xA9xico D.F.\" "
          "AND CustomerID LIKE \"AN*\"");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "CustomerID\tCity\nANATR\tM\xC3\xA9xico D.F.\nANTON\tM\xC3\xA9xico D.F.\n");
}

// The same table as mdb-export prints it (line ends inside values aside,
// which cv-opt writes as \r and \n to keep one record per line).
TEST_F(SqlCommand, AgreesWithMdbExport) {
  const std::string mdb_export = "/usr/bin/mdb-export";
  if (!fs::exists(jet_dir + "/nwind.mdb") || !fs::exists(mdb_export))
    GTEST_SKIP() << "needs " << jet_dir << "/nwind.mdb and " << mdb_export;
  for (const char* table : {"Customers", "Shippers", "Suppliers"}) {
    // -Q turns off quoting and -d sets a tab between columns, which brings the export to the
    // format that cv-opt prints.
    const Outcome theirs = run({mdb_export, "-Q", "-d", "\t", jet_dir + "/nwind.mdb", table});
    ASSERT_EQ(theirs.status, 0);
    std::string expected;
    // First each carriage return becomes the two characters \r. Line feeds must wait, since they
    // also end the records.
    for (char c : theirs.out) expected += c == '\r' ? std::string("\\r") : std::string(1, c);
    // A line feed right after a written \r belonged to a line end inside a value, so these three
    // characters become the four of \r\n. A value "a", CR, LF, "b" thus stays on one line, and the
    // line feeds that end records remain. The loop ends because the replacement holds no real line
    // feed.
    for (size_t at; (at = expected.find("\\r\n")) != std::string::npos;)
      expected.replace(at, 3, "\\r\\n");
    // Without ORDER BY the whole texts still have to agree, so the order of the records is checked
    // along with their values.
    const Outcome ours = sql(jet_dir + "/nwind.mdb", std::string("SELECT * FROM ") + table);
    ASSERT_EQ(ours.status, 0) << ours.err;
    EXPECT_EQ(ours.out, expected) << table;
  }
}

}  // namespace
