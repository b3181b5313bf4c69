// An ordered list of objects with a text key per entry. Keys compare without
// regard to case; adding an existing key fails with the duplicate-key error
// (457). Entries are shared objects: copying a list shares them, as the
// program's collections do.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/errors.h"
#include "base/text.h"

namespace cv {

// Hashing and comparing keys without regard to case, without making folded
// copies of them. The hash takes the folded bytes eight at a time: one
// multiplication mixes a whole word, where a byte at a time would wait on a
// multiplication per byte (keys are paths).
struct FoldedKeyHash {
  // Eight bytes folded: at once where all are ASCII (each of a-z loses its
  // 0x20 bit; no byte carries into the next), else each by the table.
  static uint64_t folded(uint64_t word) {
    constexpr uint64_t ones = 0x0101010101010101ull, high = 0x80 * ones;
    if ((word & high) == 0) {
      const uint64_t from_a = word + (0x80 - 'a') * ones;      // high bit: byte >= 'a'
      const uint64_t past_z = word + (0x80 - 'z' - 1) * ones;  // high bit: byte > 'z'
      return word - (((from_a & ~past_z) & high) >> 2);
    }
    unsigned char bytes[8];
    std::memcpy(bytes, &word, 8);
    for (unsigned char& b : bytes) b = cp1252_upper_table[b];
    std::memcpy(&word, bytes, 8);
    return word;
  }
  size_t operator()(std::string_view s) const {
    const char* p = s.data();
    size_t n = s.size();
    uint64_t h = 0x9e3779b97f4a7c15ull ^ n;
    const auto mix = [&h](uint64_t word) {
      h = (h ^ folded(word)) * 0xbf58476d1ce4e5b9ull;
      h ^= h >> 31;
    };
    for (; n >= 8; p += 8, n -= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      mix(word);
    }
    if (n > 0) {
      uint64_t word = 0;  // a zero byte folds to itself
      std::memcpy(&word, p, n);
      mix(word);
    }
    return static_cast<size_t>(h);
  }
};
struct FoldedKeyEqual {
  bool operator()(std::string_view a, std::string_view b) const noexcept { return iequals(a, b); }
};

// A copy of a list shares its entries and keys until one of the two is
// changed, which then takes a copy of its own: lists are copied whole far
// more often than they are changed (every commit and every Cancel of a
// dialog copies its lists), and a copy then costs no copy of every key.
template <class T>
class KeyedList {
 public:
  // An entry's key is the one copy held by the list's set of keys (whose
  // elements stay where they are as the set grows), so each key is stored
  // once.
  struct Entry {
    const std::string& key() const { return *key_; }
    const std::string* key_;
    std::shared_ptr<T> item;
  };

  // Appends item under key; throws HostError(457) when the key is present.
  void add(std::shared_ptr<T> item, const std::string& key) {
    insert_at(size(), std::move(item), key);
  }
  // Inserts item before position pos (pos == size() appends).
  void insert_at(size_t pos, std::shared_ptr<T> item, const std::string& key) {
    Store& s = own();
    // Room first, so that nothing can fail once the key is in.
    if (s.entries.size() == s.entries.capacity())
      s.entries.reserve(std::max<size_t>(8, 2 * s.entries.capacity()));
    const auto [it, added] = s.keys.insert(key);
    if (!added) throw HostError(err::duplicate_key);
    s.entries.insert(s.entries.begin() + static_cast<std::ptrdiff_t>(pos),
                     Entry{&*it, std::move(item)});
  }
  // Room for n entries in all, so that a list built at once grows once.
  void reserve(size_t n) {
    Store& s = own();
    s.entries.reserve(n);
    s.keys.reserve(n);
  }
  bool contains(const std::string& key) const { return store_ && store_->keys.count(key) != 0; }
  void remove_at(size_t pos) {
    entries().at(pos);  // out of range throws before anything changes
    Store& s = own();
    const auto it = s.keys.find(s.entries[pos].key());
    s.entries.erase(s.entries.begin() + static_cast<std::ptrdiff_t>(pos));
    s.keys.erase(it);
  }
  // Removes every item, last item first.
  void clear() {
    if (!store_) return;
    if (store_.use_count() > 1) {
      store_.reset();
      return;
    }
    store_->entries.clear();
    store_->keys.clear();
  }

  size_t size() const { return entries().size(); }
  bool empty() const { return entries().empty(); }
  T& operator[](size_t pos) { return *entries().at(pos).item; }
  const T& operator[](size_t pos) const { return *entries().at(pos).item; }
  const std::shared_ptr<T>& ptr(size_t pos) const { return entries().at(pos).item; }
  const std::string& key(size_t pos) const { return entries().at(pos).key(); }
  const std::vector<Entry>& entries() const { return store_ ? store_->entries : no_entries(); }

 private:
  struct Store {
    std::vector<Entry> entries;
    std::unordered_set<std::string, FoldedKeyHash, FoldedKeyEqual> keys;  // as added
  };
  // A copy of a store whose entries point at the copy's own keys.
  static std::shared_ptr<Store> copy_of(const Store& from) {
    auto to = std::make_shared<Store>();
    to->entries.reserve(from.entries.size());
    to->keys.reserve(from.keys.size());
    for (const Entry& e : from.entries)
      to->entries.push_back(Entry{&*to->keys.insert(e.key()).first, e.item});
    return to;
  }
  // The store, made this list's own before a change.
  Store& own() {
    if (!store_)
      store_ = std::make_shared<Store>();
    else if (store_.use_count() > 1)
      store_ = copy_of(*store_);
    return *store_;
  }
  static const std::vector<Entry>& no_entries() {
    static const std::vector<Entry> none;
    return none;
  }

  std::shared_ptr<Store> store_;
};

template <class T>
void clear_list(KeyedList<T>& list) {
  list.clear();
}

}  // namespace cv
