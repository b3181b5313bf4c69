// The compact form of the map data: what the program reads at run time,
// made from the TopoJSON by cv-map-pack. All numbers little-endian:
//
//   "CVUSMAP" 0x01                       magic and version
//   f32 left, top, right, bottom        the data's box
//   u32 n, then n lines:                u32 points, then f32 x, f32 y each
//   three shape lists (counties, states, nation), each:
//     u32 shapes, then per shape:       text id, text name, u32 polygons,
//       per polygon u32 rings, per ring u32 references, then i32 each
//   text: u32 length and the bytes
//
// Reading checks every count against the bytes left, so a damaged file is
// refused instead of read past its end.
#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "state/us_map_topology.h"

namespace cv {

const char* const map_pack_name = "us-map.cvmap";

namespace {

constexpr std::string_view magic{"CVUSMAP\x01", 8};

static_assert(std::endian::native == std::endian::little,
              "the pack is written and read as little-endian memory");

class Writer {
 public:
  void u32(uint32_t v) { raw(&v, sizeof v); }
  void i32(int32_t v) { raw(&v, sizeof v); }
  void f32(float v) { raw(&v, sizeof v); }
  void text(const std::string& s) {
    u32(static_cast<uint32_t>(s.size()));
    out_ += s;
  }
  void raw(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

class Reader {
 public:
  explicit Reader(std::string_view bytes) : s_(bytes) {}

  uint32_t u32() { return scalar<uint32_t>(); }
  int32_t i32() { return scalar<int32_t>(); }
  float f32() { return scalar<float>(); }
  // A count of items of item_size bytes each that must still fit.
  uint32_t count(size_t item_size) {
    uint32_t n = u32();
    if (item_size && n > left() / item_size) fail("a count runs past the end");
    return n;
  }
  std::string text() {
    uint32_t n = count(1);
    std::string t(s_.substr(pos_, n));
    pos_ += n;
    return t;
  }
  void skip(size_t n) {
    if (n > left()) fail("short header");
    pos_ += n;
  }
  size_t left() const { return s_.size() - pos_; }
  [[noreturn]] void fail(const std::string& what) const {
    throw MapDataError("map pack: " + what + " at byte " + std::to_string(pos_));
  }

 private:
  template <class T>
  T scalar() {
    if (left() < sizeof(T)) fail("unexpected end");
    T v;
    std::memcpy(&v, s_.data() + pos_, sizeof v);
    pos_ += sizeof v;
    return v;
  }

  std::string_view s_;
  size_t pos_ = 0;
};

void write_shapes(Writer& w, const std::vector<MapTopology::Shape>& shapes) {
  w.u32(static_cast<uint32_t>(shapes.size()));
  for (const auto& shape : shapes) {
    w.text(shape.id);
    w.text(shape.name);
    w.u32(static_cast<uint32_t>(shape.polygons.size()));
    for (const auto& polygon : shape.polygons) {
      w.u32(static_cast<uint32_t>(polygon.size()));
      for (const auto& ring : polygon) {
        w.u32(static_cast<uint32_t>(ring.size()));
        for (int32_t ref : ring) w.i32(ref);
      }
    }
  }
}

// The smallest shape takes 16 bytes (two empty texts, no polygons), a
// polygon 4, a ring 4, a reference 4: what the counts are checked against.
std::vector<MapTopology::Shape> read_shapes(Reader& r) {
  std::vector<MapTopology::Shape> shapes(r.count(16));
  for (auto& shape : shapes) {
    shape.id = r.text();
    shape.name = r.text();
    shape.polygons.resize(r.count(4));
    for (auto& polygon : shape.polygons) {
      polygon.resize(r.count(4));
      for (auto& ring : polygon) {
        ring.resize(r.count(4));
        for (int32_t& ref : ring) ref = r.i32();
      }
    }
  }
  return shapes;
}

}  // namespace

bool looks_like_pack(std::string_view bytes) {
  return bytes.substr(0, magic.size()) == magic;
}

std::string pack_topology(const MapTopology& t) {
  Writer w;
  w.raw(magic.data(), magic.size());
  for (float v : {t.bbox.left, t.bbox.top, t.bbox.right, t.bbox.bottom}) w.f32(v);
  w.u32(static_cast<uint32_t>(t.arcs.size()));
  for (const MapLine& line : t.arcs) {
    w.u32(static_cast<uint32_t>(line.size()));
    for (const MapPoint& p : line) {
      w.f32(p.x);
      w.f32(p.y);
    }
  }
  write_shapes(w, t.counties);
  write_shapes(w, t.states);
  write_shapes(w, t.nation);
  return w.take();
}

MapTopology topology_from_pack(std::string_view bytes) {
  if (!looks_like_pack(bytes)) throw MapDataError("map pack: not a map pack of this version");
  Reader r(bytes);
  r.skip(magic.size());
  MapTopology t;
  t.bbox.left = r.f32();
  t.bbox.top = r.f32();
  t.bbox.right = r.f32();
  t.bbox.bottom = r.f32();
  t.arcs.resize(r.count(4));
  for (MapLine& line : t.arcs) {
    line.resize(r.count(8));
    for (MapPoint& p : line) {
      p.x = r.f32();
      p.y = r.f32();
    }
  }
  t.counties = read_shapes(r);
  t.states = read_shapes(r);
  t.nation = read_shapes(r);
  if (r.left() != 0) r.fail("bytes after the end");
  return t;
}

UsMap load_us_map(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw MapDataError(path + ": cannot be opened");
  std::string bytes;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size < 0 || !in) throw MapDataError(path + ": cannot be read");
  bytes.resize(static_cast<size_t>(size));
  if (!in.read(bytes.data(), size)) throw MapDataError(path + ": cannot be read");
  try {
    return UsMap::from_topology(looks_like_pack(bytes) ? topology_from_pack(bytes)
                                                       : topology_from_topojson(bytes));
  } catch (const MapDataError& e) {
    throw MapDataError(path + ": " + e.what());
  }
}

std::vector<std::string> map_data_candidates(const std::string& exe_dir, const char* env_value) {
  std::vector<std::string> paths;
  if (env_value && *env_value) paths.emplace_back(env_value);
  if (!exe_dir.empty()) {
    paths.push_back(exe_dir + "/../share/cv-gui/" + map_pack_name);
    paths.push_back(exe_dir + "/share/cv-gui/" + map_pack_name);
  }
  return paths;
}

}  // namespace cv
