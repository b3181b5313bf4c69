/*
 * Turns a Jet query into SQLite SQL in two passes: the tokenizer cuts the text into tokens that
 * own their strings, then to_sqlite_sql writes them out one after another. Between the passes the
 * engine hands names_in's result to the source, so that the tables are there when the resolver is
 * asked for spellings. Blanks are kept as tokens, which keeps words apart in the output.
 */
#include "platform/db/jet_sql.h"

#include "base/text.h"
#include "platform/db/db_errors.h"

namespace cv::db {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_word_char(char c) {
  // Bytes from 0x80 are negative where char is signed, so the comparison needs the unsigned value.
  const auto u = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) || c == '_' || c == '$' ||
         u >= 0x80;
}

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view sql) : s_(sql) {}

  std::vector<Token> run() {
    // Every branch of next() moves i_ forward by at least one character or throws, so this loop
    // ends.
    std::vector<Token> out;
    while (i_ < s_.size()) out.push_back(next());
    return out;
  }

 private:
  Token next() {
    const char c = s_[i_];
    if (is_space(c)) return take_while(TokenKind::Space, is_space);
    if (c == '[') return name();
    if (c == '"') return text_value();
    if (c == '\'') return quoted();
    // Numbers are tried before words because a digit is also a word character: "12ab" gives the
    // number 12 and then the word ab. A "." starts a number only with a digit after it, otherwise
    // it is a symbol, as between a table and its column.
    if (is_digit(c) || (c == '.' && i_ + 1 < s_.size() && is_digit(s_[i_ + 1]))) return number();
    if (is_word_char(c)) return take_while(TokenKind::Word, is_word_char);
    ++i_;
    return {c == '?' ? TokenKind::Param : TokenKind::Symbol, std::string(1, c)};
  }

  Token take_while(TokenKind kind, bool (*pred)(char)) {
    const size_t start = i_;
    while (i_ < s_.size() && pred(s_[i_])) ++i_;
    return {kind, std::string(s_.substr(start, i_ - start))};
  }

  Token name() {
    // The first "]" ends the name; there is no way to write one inside it.
    const size_t close = s_.find(']', i_ + 1);
    if (close == std::string_view::npos)
      throw DbError(dberr::bad_bracketing,
                    "Invalid bracketing of name '" + std::string(s_.substr(i_)) + "'.");
    Token t{TokenKind::Name, std::string(s_.substr(i_ + 1, close - i_ - 1))};
    i_ = close + 1;
    return t;
  }

  // A quoted value; a doubled quote character inside stands for one.
  std::string quoted_body(char quote) {
    // Starts on the opening quote and leaves i_ just past the closing one. For "a""b" the value is
    // a"b, because a quote followed by another is taken as one character and both are skipped.
    const size_t start = i_;
    std::string value;
    for (++i_; i_ < s_.size(); ++i_) {
      if (s_[i_] != quote) {
        value += s_[i_];
      } else if (i_ + 1 < s_.size() && s_[i_ + 1] == quote) {
        value += quote;
        ++i_;
      } else {
        ++i_;
        return value;
      }
    }
    throw DbError(dberr::syntax_error, "Syntax error in string in query expression '" +
                                           std::string(s_.substr(start)) + "'.");
  }

  Token text_value() { return {TokenKind::Text, quoted_body('"')}; }

  Token quoted() {
    const size_t start = i_;
    // Called to move i_ to the end of the literal and to catch an unclosed one; the value is
    // dropped, since the source text with its quotes and doublings is already valid in SQLite.
    quoted_body('\'');
    return {TokenKind::Quoted, std::string(s_.substr(start, i_ - start))};
  }

  Token number() {
    const size_t start = i_;
    while (i_ < s_.size() && is_digit(s_[i_])) ++i_;
    if (i_ < s_.size() && s_[i_] == '.') {
      ++i_;
      while (i_ < s_.size() && is_digit(s_[i_])) ++i_;
    }
    if (i_ + 1 < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      // j looks ahead and i_ moves only once a digit is found: "2E+3" is one number, while "2E+"
      // gives 2, the word E and the symbol "+".
      size_t j = i_ + 1;
      if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
      if (j < s_.size() && is_digit(s_[j])) {
        i_ = j;
        while (i_ < s_.size() && is_digit(s_[i_])) ++i_;
      }
    }
    return {TokenKind::Number, std::string(s_.substr(start, i_ - start))};
  }

  std::string_view s_;
  size_t i_ = 0;
};

bool has_high_byte(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// The text between quote characters, each quote character inside doubled.
std::string quoted(const std::string& text, char quote) {
  std::string out(1, quote);
  for (char c : text) {
    out += c;
    if (c == quote) out += quote;
  }
  return out + quote;
}

std::string string_literal(const std::string& value) {
  return quoted(value, '\'');
}

// The next token that is not blank, or nullptr.
const Token* next_solid(const std::vector<Token>& tokens, size_t i) {
  for (size_t j = i + 1; j < tokens.size(); ++j)
    if (tokens[j].kind != TokenKind::Space) return &tokens[j];
  return nullptr;
}

std::string resolved(const std::string& name, const NameResolver& resolve) {
  // SQLite matches ASCII names without regard to case by itself, so only names with other letters
  // are looked up. The resolver may be empty, and calling an empty std::function would throw.
  if (!resolve || !has_high_byte(name)) return name;
  return resolve(name).value_or(name);
}

std::string word_sql(const std::vector<Token>& tokens, size_t i, const NameResolver& resolve) {
  const std::string& w = tokens[i].text;
  const Token* next = next_solid(tokens, i);
  // A word before "(", even with blanks between, is written as it stands, so a function name is
  // never quoted or replaced.
  const bool call = next && next->kind == TokenKind::Symbol && next->text == "(";
  if (call) return w;
  const std::string key = upper(w);
  if (key == "DISTINCTROW") return "DISTINCT";
  if (key == "TRUE") return "-1";
  if (key == "FALSE") return "0";
  // A plain ASCII word may be a keyword such as SELECT, which quoting would turn into a name, so
  // it stays bare.
  if (!has_high_byte(w)) return w;
  return quote_identifier(resolved(w, resolve));
}

// Two symbols SQLite would read as the start of a comment ("--", "/*")
// stay two symbols.
bool starts_comment(const std::string& out, const std::string& symbol) {
  if (out.empty()) return false;
  // Looks at the text written so far, not at the previous token: "5--3" becomes "5- -3", while "5-
  // -3" already ends in a blank here and gets no second one.
  const char prev = out.back();
  return (prev == '-' && symbol == "-") || (prev == '/' && symbol == "*");
}

}  // namespace

std::string quote_identifier(const std::string& name) {
  return quoted(name, '"');
}

std::vector<Token> tokenize_jet_sql(std::string_view sql) {
  return Tokenizer(sql).run();
}

bool is_blank(const std::vector<Token>& tokens) {
  for (const Token& t : tokens)
    if (t.kind != TokenKind::Space) return false;
  return true;
}

std::vector<std::string> names_in(const std::vector<Token>& tokens) {
  std::vector<std::string> names;
  // Keywords are listed too, and [a].[b] gives both a and b, so callers must expect names that are
  // no table. Words inside text values are not listed.
  for (const Token& t : tokens)
    if (t.kind == TokenKind::Word || t.kind == TokenKind::Name) names.push_back(t.text);
  return names;
}

std::string to_sqlite_sql(const std::vector<Token>& tokens, const NameResolver& resolve) {
  std::string out;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    switch (t.kind) {
      case TokenKind::Word: out += word_sql(tokens, i, resolve); break;
      case TokenKind::Name: out += quote_identifier(resolved(t.text, resolve)); break;
      // The value was unescaped by the tokenizer and is escaped again for single quotes: "it's"
      // becomes 'it''s'.
      case TokenKind::Text: out += string_literal(t.text); break;
      case TokenKind::Symbol:
        if (t.text == "&") {
          out += "||";
          break;
        }
        if (starts_comment(out, t.text)) out += ' ';
        out += t.text;
        break;
      // Blanks, single-quoted values, numbers and "?" pass unchanged, so parameters keep their
      // order for binding.
      default: out += t.text; break;
    }
  }
  return out;
}

std::string translate_jet_sql(std::string_view sql, const NameResolver& resolve) {
  return to_sqlite_sql(tokenize_jet_sql(sql), resolve);
}

}  // namespace cv::db
