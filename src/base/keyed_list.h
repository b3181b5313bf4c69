// An ordered list of objects with a text key per entry. Keys compare without
// regard to case; adding an existing key fails with the duplicate-key error
// (457). Entries are shared objects: copying a list shares them, as the
// program's collections do.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/errors.h"
#include "base/text.h"

namespace cv {

// Hashing and comparing keys without regard to case, without making folded
// copies of them. (The hash may throw, as far as the set knows, so the set
// keeps each key's hash and a copy of the list needs not hash again.)
struct FoldedKeyHash {
  size_t operator()(std::string_view s) const {
    size_t h = 14695981039346656037ull;
    for (char c : s) h = (h ^ static_cast<unsigned char>(cp1252_upper(c))) * 1099511628211ull;
    return h;
  }
};
struct FoldedKeyEqual {
  bool operator()(std::string_view a, std::string_view b) const noexcept { return iequals(a, b); }
};

template <class T>
class KeyedList {
 public:
  struct Entry {
    std::string key;
    std::shared_ptr<T> item;
  };

  // Appends item under key; throws HostError(457) when the key is present.
  void add(std::shared_ptr<T> item, const std::string& key) {
    insert_at(entries_.size(), std::move(item), key);
  }
  // Inserts item before position pos (pos == size() appends).
  void insert_at(size_t pos, std::shared_ptr<T> item, const std::string& key) {
    if (!keys_.insert(key).second) throw HostError(err::duplicate_key);
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(pos),
                    Entry{key, std::move(item)});
  }
  bool contains(const std::string& key) const { return keys_.count(key) != 0; }
  void remove_at(size_t pos) {
    keys_.erase(entries_.at(pos).key);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
  }
  // Removes every item, last item first.
  void clear() {
    entries_.clear();
    keys_.clear();
  }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  T& operator[](size_t pos) { return *entries_.at(pos).item; }
  const T& operator[](size_t pos) const { return *entries_.at(pos).item; }
  const std::shared_ptr<T>& ptr(size_t pos) const { return entries_.at(pos).item; }
  const std::string& key(size_t pos) const { return entries_.at(pos).key; }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
  std::unordered_set<std::string, FoldedKeyHash, FoldedKeyEqual> keys_;  // as added
};

template <class T>
void clear_list(KeyedList<T>& list) {
  list.clear();
}

}  // namespace cv
