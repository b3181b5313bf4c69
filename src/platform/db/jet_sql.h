// The Jet dialect of the query texts, read by one small tokenizer and
// written out as SQLite SQL token by token: "DISTINCTROW" becomes
// "DISTINCT", [bracketed names] and names become quoted identifiers, text
// values in double quotes become string literals, "&" joins texts, and
// True/False are -1/0. LIKE stays LIKE: the connection's like() function
// carries Jet's pattern rules (sqlite_rules.h). Text inside literals is
// never touched.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cv::db {

enum class TokenKind {
  Space,   // blanks, tabs, line ends
  Word,    // a name or keyword: letters, digits, "_", "$" and bytes from 0x80
  Name,    // [bracketed name]; text is the name without brackets
  Text,    // "text value"; text is the value, doubled quotes made single
  Quoted,  // 'text value' in single quotes, kept as written
  Number,  // 12, 1.5, 2E3
  Param,   // ?
  Symbol,  // any other single character
};

struct Token {
  TokenKind kind;
  std::string text;
};

// A name as a SQLite identifier: in double quotes, quotes inside doubled.
std::string quote_identifier(const std::string& name);

// Throws DbError for an unclosed text value or bracket.
std::vector<Token> tokenize_jet_sql(std::string_view sql);

// True when the tokens hold nothing but blanks.
bool is_blank(const std::vector<Token>& tokens);

// The names the query mentions (words and bracketed names), in order, as
// written; the tables among them are the ones the query needs.
std::vector<std::string> names_in(const std::vector<Token>& tokens);

// Gives the database's own spelling of a table or column name that differs
// from the query's only in case (SQLite itself folds ASCII letters only),
// or nullopt when it knows no such name.
using NameResolver = std::function<std::optional<std::string>(const std::string&)>;

std::string to_sqlite_sql(const std::vector<Token>& tokens, const NameResolver& resolve = {});

// A translation in one step.
std::string translate_jet_sql(std::string_view sql, const NameResolver& resolve = {});

}  // namespace cv::db
