// TopoJSON reading: a small JSON reader of its own (the data is one
// document of objects, arrays, numbers and short texts) and the decoding of
// the topology's lines (delta-encoded, quantised by the transform) and of
// its polygon and multipolygon shapes.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/us_map_topology.h"

namespace cv {
namespace {

// ------------------------------------------------------------------ JSON

struct Json {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  // For a Bool this holds 1 for true and 0 for false; for Null, String, Array and Object it stays
  // 0.
  double number = 0;
  std::string text;
  std::vector<Json> items;  // an array's
  // An object's members: names and values in the same order (a vector of
  // pairs would need Json complete here).
  std::vector<std::string> keys;
  // Runs parallel to keys: object() appends to both for each member, so values[i] belongs to
  // keys[i].
  std::vector<Json> values;

  // Searches the keys in document order, so the first of two equal names wins. A value that is not
  // an object has no keys and gives nullptr. The pointer leads into this Json and holds only while
  // it lives unchanged.
  const Json* member(std::string_view key) const {
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == key) return &values[i];
    return nullptr;
  }
  bool is(Kind k) const { return kind == k; }
};

// Recursive descent over a text that is viewed, not copied, so the text must outlive the reader.
// All methods share the one cursor pos_, which moves forward only; the Json values returned own
// their texts. Each error ends the reading with a MapDataError that names the byte reached.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : s_(text) {}

  // Reads exactly one value; only blanks may follow it. Meant to be called once, since the cursor
  // is not set back.
  Json document() {
    Json v = value(0);
    skip_blanks();
    if (pos_ != s_.size()) fail("text after the end of the document");
    return v;
  }

 private:
  // Deeper nesting than the data ever has is refused before the stack is.
  static constexpr int max_depth = 64;

  [[noreturn]] void fail(const std::string& what) const {
    throw MapDataError("map data: " + what + " at byte " + std::to_string(pos_));
  }
  void skip_blanks() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
      ++pos_;
  }
  char peek() {
    skip_blanks();
    if (pos_ >= s_.size()) fail("unexpected end");
    return s_[pos_];
  }
  void expect(char c) {
    if (peek() != c) fail(std::string("'") + c + "' expected");
    ++pos_;
  }
  // Compares at the cursor without skipping blanks; value() has already moved it to the word's
  // first letter through peek().
  void word(std::string_view w) {
    if (s_.substr(pos_, w.size()) != w) fail("unknown word");
    pos_ += w.size();
  }

  Json value(int depth) {
    // The outermost value has depth 0, so a value at depth 64 is still read and one at 65 is
    // refused.
    if (depth > max_depth) fail("nesting too deep");
    Json v;
    // The first character that is not blank decides the kind. peek() leaves the cursor on it,
    // which number() and word() rely on, as neither skips blanks.
    switch (peek()) {
      case '{': object(v, depth); break;
      case '[': array(v, depth); break;
      case '"':
        v.kind = Json::Kind::String;
        v.text = string();
        break;
      case 't':
        word("true");
        v.kind = Json::Kind::Bool;
        v.number = 1;
        break;
      case 'f':
        word("false");
        v.kind = Json::Kind::Bool;
        break;
      case 'n': word("null"); break;
      // Whatever starts no other kind lands here, so a stray character is reported as "number
      // expected".
      default: v.kind = Json::Kind::Number; v.number = number();
    }
    return v;
  }

  void object(Json& v, int depth) {
    v.kind = Json::Kind::Object;
    expect('{');
    // The empty object needs its own test because the loop below demands a member on each pass.
    // That is also why a comma directly before the closing brace is refused.
    if (peek() == '}') {
      ++pos_;
      return;
    }
    for (;;) {
      if (peek() != '"') fail("member name expected");
      std::string key = string();
      expect(':');
      v.keys.push_back(std::move(key));
      v.values.push_back(value(depth + 1));
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      expect('}');
      return;
    }
  }

  void array(Json& v, int depth) {
    v.kind = Json::Kind::Array;
    expect('[');
    // As with objects, the empty array is settled first; after a comma the loop insists on another
    // value, so "[1,]" fails in number().
    if (peek() == ']') {
      ++pos_;
      return;
    }
    for (;;) {
      v.items.push_back(value(depth + 1));
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      expect(']');
      return;
    }
  }

  double number() {
    const char* begin = s_.data() + pos_;
    const char* end = s_.data() + s_.size();
    double d = 0;
    // from_chars ignores the locale, so the decimal sign is a point whatever the user's settings.
    // It also takes the end of the range, which a string_view needs as it has no terminating zero.
    // A number too large for a double comes back as an error and is refused.
    auto [p, ec] = std::from_chars(begin, end, d);
    if (ec != std::errc() || p == begin) fail("number expected");
    pos_ += static_cast<size_t>(p - begin);
    return d;
  }

  unsigned hex4() {
    if (s_.size() - pos_ < 4) fail("short \\u escape");
    unsigned u = 0;
    for (int i = 0; i < 4; ++i) {
      char c = s_[pos_++];
      u <<= 4;
      if (c >= '0' && c <= '9')
        u |= unsigned(c - '0');
      else if (c >= 'a' && c <= 'f')
        u |= unsigned(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        u |= unsigned(c - 'A' + 10);
      else
        fail("bad \\u escape");
    }
    return u;
  }

  // Appends one code point as one to four bytes: the lead byte carries the top bits, each
  // following byte six more. 0xF1 (ñ) gives 0xC0 | 3 = 0xC3 and 0x80 | 0x31 = 0xB1. Code points
  // stay within 0x10FFFF, the most a surrogate pair can yield.
  static void append_utf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18));
      out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }

  // A string; the text is UTF-8 as the document is.
  std::string string() {
    // Blanks are skipped before the opening quote only; from here on the bytes are read singly, so
    // blanks inside the text are kept.
    expect('"');
    std::string out;
    for (;;) {
      if (pos_ >= s_.size()) fail("unterminated string");
      char c = s_[pos_++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= s_.size()) fail("unterminated string");
      char e = s_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned cp = hex4();
          if (cp >= 0xD800 && cp < 0xDC00 && s_.substr(pos_, 2) == "\\u") {
            pos_ += 2;
            unsigned low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) fail("bad surrogate pair");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(out, cp);
          break;
        }
        default: fail("bad escape");
      }
    }
  }

  std::string_view s_;
  size_t pos_ = 0;
};

// -------------------------------------------------------------- TopoJSON

[[noreturn]] void bad(const std::string& what) {
  throw MapDataError("map data: " + what);
}

// Returns a reference into the given value, so the document must outlive the result. A value that
// is not an object counts as lacking the member, which lets callers chain lookups without testing
// first.
const Json& need(const Json& object, std::string_view key, Json::Kind kind) {
  const Json* v = object.is(Json::Kind::Object) ? object.member(key) : nullptr;
  if (!v || !v->is(kind)) bad("\"" + std::string(key) + "\" missing or of the wrong type");
  return *v;
}

// Entries beyond those asked for are ignored, so a position may hold more than two numbers.
double number_at(const Json& array, size_t i) {
  if (!array.is(Json::Kind::Array) || i >= array.items.size() ||
      !array.items[i].is(Json::Kind::Number))
    bad("a position or transform lacks a number");
  return array.items[i].number;
}

struct Transform {
  // Decides whether positions are differences to be summed or plain coordinates; the scale and
  // shift below are applied only when it is set.
  bool quantised = false;
  double sx = 1, sy = 1, tx = 0, ty = 0;
};

Transform transform_of(const Json& doc) {
  Transform t;
  const Json* tr = doc.member("transform");
  // Without a transform the lines hold plain coordinates. One that is present must be complete, or
  // need() and number_at() throw.
  if (!tr || tr->is(Json::Kind::Null)) return t;
  const Json& scale = need(*tr, "scale", Json::Kind::Array);
  const Json& translate = need(*tr, "translate", Json::Kind::Array);
  t.quantised = true;
  t.sx = number_at(scale, 0);
  t.sy = number_at(scale, 1);
  t.tx = number_at(translate, 0);
  t.ty = number_at(translate, 1);
  return t;
}

// A quantised line holds the first position and then the differences to
// the one before; the transform maps the sums into the plane.
MapLine decode_arc(const Json& arc, const Transform& t) {
  if (!arc.is(Json::Kind::Array)) bad("a line is not an array");
  MapLine line;
  line.reserve(arc.items.size());
  // The sums start at zero for each line and are kept as double, so rounding to float touches
  // single points and does not build up along the line. With scale 0.5 and shift 10, the x values
  // 4 and 2 give 4 * 0.5 + 10 = 12 and 6 * 0.5 + 10 = 13.
  double x = 0, y = 0;
  for (const Json& position : arc.items) {
    double a = number_at(position, 0), b = number_at(position, 1);
    if (t.quantised) {
      x += a;
      y += b;
      line.push_back({float(x * t.sx + t.tx), float(y * t.sy + t.ty)});
    } else {
      line.push_back({float(a), float(b)});
    }
  }
  return line;
}

// A whole number within the range of int32_t (checked before the
// conversion, which would be undefined outside it).
bool whole_int32(double d) {
  return d >= -2147483648.0 && d <= 2147483647.0 && d == std::floor(d);
}

// Negative references are valid: they mean a line run backwards. Whether the line exists is not
// checked here but in Builder::check_references.
int32_t arc_reference(const Json& v) {
  if (!v.is(Json::Kind::Number) || !whole_int32(v.number))
    bad("a line reference is not a whole number");
  return int32_t(v.number);
}

// Keeps only the line references of each ring; the points are joined later by Builder::ring.
std::vector<std::vector<int32_t>> polygon_of(const Json& rings) {
  if (!rings.is(Json::Kind::Array)) bad("a polygon is not an array of rings");
  std::vector<std::vector<int32_t>> polygon;
  for (const Json& ring : rings.items) {
    if (!ring.is(Json::Kind::Array)) bad("a ring is not an array");
    std::vector<int32_t> refs;
    refs.reserve(ring.items.size());
    for (const Json& r : ring.items) refs.push_back(arc_reference(r));
    polygon.push_back(std::move(refs));
  }
  return polygon;
}

// A numeric id becomes its plain decimal digits, so leading zeros survive only in ids written as
// strings. A missing id, or one of another kind, gives an empty code and is no error.
std::string id_of(const Json& geometry) {
  const Json* id = geometry.member("id");
  if (!id) return {};
  if (id->is(Json::Kind::String)) return id->text;
  if (id->is(Json::Kind::Number) && whole_int32(id->number))
    return std::to_string(int32_t(id->number));
  return {};
}

std::string name_of(const Json& geometry) {
  const Json* props = geometry.member("properties");
  const Json* name = props && props->is(Json::Kind::Object) ? props->member("name") : nullptr;
  return name && name->is(Json::Kind::String) ? name->text : std::string();
}

// The shapes of one geometry collection. Geometries without area (null,
// points, lines) have no outline and are left out.
std::vector<MapTopology::Shape> shapes_of(const Json& objects, std::string_view name) {
  const Json& collection = need(objects, name, Json::Kind::Object);
  const Json& geometries = need(collection, "geometries", Json::Kind::Array);
  std::vector<MapTopology::Shape> shapes;
  for (const Json& g : geometries.items) {
    const Json* type = g.is(Json::Kind::Object) ? g.member("type") : nullptr;
    if (!type || !type->is(Json::Kind::String)) continue;  // a null geometry
    MapTopology::Shape shape{id_of(g), name_of(g), {}};
    // The "arcs" of a Polygon are its rings, those of a MultiPolygon are one level deeper, a list
    // of polygons. Both end up as a list of polygons in the shape.
    if (type->text == "Polygon") {
      shape.polygons.push_back(polygon_of(need(g, "arcs", Json::Kind::Array)));
    } else if (type->text == "MultiPolygon") {
      for (const Json& p : need(g, "arcs", Json::Kind::Array).items)
        shape.polygons.push_back(polygon_of(p));
    } else {
      continue;
    }
    shapes.push_back(std::move(shape));
  }
  return shapes;
}

}  // namespace

// Needs "type", "arcs" and "objects" with the collections "counties", "states" and "nation"; if
// one is missing it throws and nothing is returned. The transform is read before the lines because
// decode_arc() needs it.
MapTopology topology_from_topojson(std::string_view json) {
  const Json doc = JsonReader(json).document();
  if (need(doc, "type", Json::Kind::String).text != "Topology") bad("not a Topology");
  MapTopology t;
  const Transform tr = transform_of(doc);
  for (const Json& arc : need(doc, "arcs", Json::Kind::Array).items)
    t.arcs.push_back(decode_arc(arc, tr));
  // The box is optional and stays at its default when absent; if it is an array, it must have four
  // numbers.
  if (const Json* bbox = doc.member("bbox"); bbox && bbox->is(Json::Kind::Array))
    t.bbox = {float(number_at(*bbox, 0)), float(number_at(*bbox, 1)), float(number_at(*bbox, 2)),
              float(number_at(*bbox, 3))};
  const Json& objects = need(doc, "objects", Json::Kind::Object);
  t.counties = shapes_of(objects, "counties");
  t.states = shapes_of(objects, "states");
  t.nation = shapes_of(objects, "nation");
  return t;
}

}  // namespace cv
