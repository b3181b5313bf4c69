// The Jet-to-SQLite translation, token by token.
#include <gtest/gtest.h>

#include "platform/db/jet_sql.h"
#include "platform/reports_db.h"

namespace cv::db {
namespace {

// The Jet text given to the translator and the exact SQLite text expected back, spacing and letter
// case included.
struct TranslateCase {
  const char* jet;
  const char* sqlite;
};

// GoogleTest prints a parameter through this operator, so a failing case shows its Jet text. It
// has to stay in the namespace of the struct to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const TranslateCase& c) {
  return os << c.jet;
}

class JetTranslation : public ::testing::TestWithParam<TranslateCase> {};

TEST_P(JetTranslation, WritesTheSqliteText) {
  EXPECT_EQ(translate_jet_sql(GetParam().jet), GetParam().sqlite);
}

// A bracketed name comes out in double quotes, so a double quote within it must be doubled: [a
// "b"] becomes "a ""b""". LIKE patterns keep their wildcards, and only the quotes around them
// change. DISTINCTROWS shows that a keyword is matched as a whole word.
INSTANTIATE_TEST_SUITE_P(
    Texts, JetTranslation,
    ::testing::Values(
        TranslateCase{"SELECT DISTINCTROW Counties.COUNTY FROM Counties",
                      "SELECT DISTINCT Counties.COUNTY FROM Counties"},
        TranslateCase{"select distinctrow x from t", "select DISTINCT x from t"},
        TranslateCase{"SELECT [Engine Type] from [EQUIPMENT TYPES]",
                      "SELECT \"Engine Type\" from \"EQUIPMENT TYPES\""},
        TranslateCase{"WHERE SCC LIKE \"##[!8]##00000\";", "WHERE SCC LIKE '##[!8]##00000';"},
        // quotes inside values: a doubled double quote is one; a single quote is doubled
        TranslateCase{"x = \"say \"\"hi\"\"\"", "x = 'say \"hi\"'"},
        TranslateCase{"x = \"O'Brien\"", "x = 'O''Brien'"},
        TranslateCase{"x = 'O''Brien'", "x = 'O''Brien'"},
        // what stands inside values and names is never changed
        TranslateCase{"x = \"DISTINCTROW [a] & True\"", "x = 'DISTINCTROW [a] & True'"},
        TranslateCase{"[a \"b\"]", "\"a \"\"b\"\"\""},
        TranslateCase{"x = \"1--1\" AND [a/*b] = 'c--' AND y = 'DISTINCTROW \"z\"'",
                      "x = '1--1' AND \"a/*b\" = 'c--' AND y = 'DISTINCTROW \"z\"'"},
        TranslateCase{"DISTINCTROWS", "DISTINCTROWS"},
        // Jet's text joining and truth values
        TranslateCase{"a & \"x\"", "a || 'x'"},
        TranslateCase{"b = True OR c = false", "b = -1 OR c = 0"},
        // "--" and "/*" are two operators in Jet, a comment start in SQLite
        TranslateCase{"1--1", "1- -1"}, TranslateCase{"4/*x", "4/ *x"},
        TranslateCase{"WHERE FIPS = ?", "WHERE FIPS = ?"}));

TEST(JetTokens, NamesAreTheWordsAndBracketedNames) {
  const auto names = names_in(tokenize_jet_sql(
      "Select [Equipment Types].SCC FROM [Equipment Types] WHERE SCC = \"Counties\""));
  // Keywords count as words too, repeats are kept, and the order is that of the text. Counties is
  // missing because it stands in quotes and is a value.
  EXPECT_EQ(names, (std::vector<std::string>{"Select", "Equipment Types", "SCC", "FROM",
                                             "Equipment Types", "WHERE", "SCC"}));
}

TEST(JetTokens, BlankTextIsBlank) {
  EXPECT_TRUE(is_blank(tokenize_jet_sql("")));
  EXPECT_TRUE(is_blank(tokenize_jet_sql(" \t\r\n")));
  // A lone semicolon is a token, so the text is not blank.
  EXPECT_FALSE(is_blank(tokenize_jet_sql(";")));
}

// The three texts leave open a double quote, a bracket and a single quote in turn.
TEST(JetTokens, UnclosedValueOrBracketIsAFailure) {
  for (const char* sql : {"SELECT * FROM t WHERE a = \"x", "SELECT [a FROM t", "x = 'y"}) {
    EXPECT_THROW(tokenize_jet_sql(sql), DbError) << sql;
  }
}

TEST(JetTranslation, NamesBeyondAsciiTakeTheDatabasesSpelling) {
  // Bytes C4 and E4 are the capital and small a with umlaut in Windows-1252, a pair that ASCII
  // case folding does not match. The resolver maps both spellings to one, and returns nullopt for
  // a name it does not know.
  const NameResolver resolve = [](const std::string& name) -> std::optional<std::string> {
    if (name == "UMS\xC4TZE" || name == "ums\xE4tze") return std::string("Ums\xE4tze");
    return std::nullopt;
  };
  EXPECT_EQ(translate_jet_sql("SELECT * FROM [UMS\xC4TZE]", resolve),
            "SELECT * FROM \"Ums\xE4tze\"");
  // A bare word that is resolved comes back quoted, just like a bracketed one.
  EXPECT_EQ(translate_jet_sql("SELECT * FROM ums\xE4tze", resolve), "SELECT * FROM \"Ums\xE4tze\"");
  // With no answer from the resolver the name keeps its own spelling.
  EXPECT_EQ(translate_jet_sql("SELECT * FROM [other\xE4]", resolve), "SELECT * FROM \"other\xE4\"");
}

}  // namespace
}  // namespace cv::db
