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
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/text.h"

namespace cv {

// Hashing keys without regard to case, without making folded copies of
// them. The hash takes the folded bytes eight at a time: one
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

// The text of a list's keys, kept in blocks that never move (so an entry can
// point at its key) and that grow as the list does: a list of a few entries
// makes one small block, a list of hundreds a handful, instead of one
// allocation for every key. A removed key's bytes stay until the list is
// cleared or copied.
class KeyText {
 public:
  KeyText() = default;
  KeyText(KeyText&&) noexcept = default;
  KeyText& operator=(KeyText&&) noexcept = default;
  // Room for bytes of keys in one block, so that a copy of a list takes one.
  explicit KeyText(size_t bytes) {
    if (bytes > 0) new_block(bytes);
  }
  // A lasting copy of key's bytes.
  const char* keep(std::string_view key) {
    if (key.size() > room_) new_block(std::max(key.size(), next_block_));
    char* at = free_;
    if (!key.empty()) std::memcpy(at, key.data(), key.size());
    free_ += key.size();
    room_ -= key.size();
    return at;
  }

 private:
  void new_block(size_t bytes) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(bytes));
    free_ = blocks_.back().get();
    room_ = bytes;
    next_block_ = std::min<size_t>(2 * next_block_, 16384);
  }

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  size_t room_ = 0;
  size_t next_block_ = 256;
};

// A copy of a list shares its entries and keys until one of the two is
// changed, which then takes a copy of its own: lists are copied whole far
// more often than they are changed (every commit and every Cancel of a
// dialog copies its lists), and a copy then costs no copy of every key.
template <class T>
class KeyedList {
 public:
  // An entry's key lies in the list's key text (see KeyText).
  struct Entry {
    std::string_view key() const { return {key_, size_}; }
    const char* key_;
    size_t size_;
    std::shared_ptr<T> item;
  };

  // Appends item under key; throws HostError(457) when the key is present.
  void add(std::shared_ptr<T> item, std::string_view key) {
    insert_at(size(), std::move(item), key);
  }
  // Inserts item before position pos (pos == size() appends).
  void insert_at(size_t pos, std::shared_ptr<T> item, std::string_view key) {
    if (pos > size()) throw std::out_of_range("KeyedList::insert_at");
    Store& s = own();
    // Room first, so that nothing can fail once the key is in.
    if (s.entries.size() == s.entries.capacity())
      s.entries.reserve(std::max<size_t>(8, 2 * s.entries.capacity()));
    s.index.make_room(s.entries.size() + 1);
    const uint32_t hash = hash_of(key);
    const size_t slot = s.index.find(key, hash, s.entries);
    if (s.index.occupied(slot)) throw HostError(err::duplicate_key);
    const char* text = s.text.keep(key);
    if (pos < s.entries.size()) s.index.renumber_from(pos, true);
    s.index.set(slot, hash, pos);
    s.entries.insert(s.entries.begin() + static_cast<std::ptrdiff_t>(pos),
                     Entry{text, key.size(), std::move(item)});
  }
  // Room for n entries in all, so that a list built at once grows once.
  void reserve(size_t n) {
    Store& s = own();
    s.entries.reserve(n);
    s.index.make_room(n);
  }
  bool contains(std::string_view key) const {
    return store_ && store_->index.occupied(store_->index.find(key, hash_of(key), store_->entries));
  }
  void remove_at(size_t pos) {
    entries().at(pos);  // out of range throws before anything changes
    Store& s = own();
    const std::string_view key = s.entries[pos].key();
    s.index.erase(s.index.find(key, hash_of(key), s.entries));
    s.index.renumber_from(pos + 1, false);
    s.entries.erase(s.entries.begin() + static_cast<std::ptrdiff_t>(pos));
  }
  // Removes every item, last item first.
  void clear() {
    if (!store_) return;
    if (store_.use_count() > 1) {
      store_.reset();
      return;
    }
    store_->entries.clear();
    store_->index.clear();
    store_->text = KeyText();
  }

  size_t size() const { return entries().size(); }
  bool empty() const { return entries().empty(); }
  T& operator[](size_t pos) { return *entries().at(pos).item; }
  const T& operator[](size_t pos) const { return *entries().at(pos).item; }
  const std::shared_ptr<T>& ptr(size_t pos) const { return entries().at(pos).item; }
  std::string_view key(size_t pos) const { return entries().at(pos).key(); }
  const std::vector<Entry>& entries() const { return store_ ? store_->entries : no_entries(); }

 private:
  static uint32_t hash_of(std::string_view key) {
    const uint64_t h = FoldedKeyHash()(key);
    return static_cast<uint32_t>(h ^ (h >> 32));
  }

  // The entries by key: an open-addressed table, probed linearly, at most
  // half full. A slot holds the key's hash in its high half (compared before
  // any key is) and the entry's position plus one in its low half; zero is
  // an empty slot. Each key is hashed once to be added or looked up.
  class Index {
   public:
    bool occupied(size_t slot) const { return !slots_.empty() && slots_[slot] != 0; }
    // The slot of key, or the empty slot where it would go.
    size_t find(std::string_view key, uint32_t hash, const std::vector<Entry>& entries) const {
      if (slots_.empty()) return 0;
      const size_t mask = slots_.size() - 1;
      for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const uint64_t v = slots_[i];
        if (v == 0) return i;
        if (static_cast<uint32_t>(v >> 32) == hash) {
          const Entry& e = entries[position(v)];
          if (e.size_ == key.size() && iequals(e.key(), key)) return i;
        }
      }
    }
    void set(size_t slot, uint32_t hash, size_t pos) {
      slots_[slot] = (uint64_t{hash} << 32) | (pos + 1);
    }
    // Room for n entries, the table at most half full.
    void make_room(size_t n) {
      if (n > uint32_t{0xffffffff} - 1) throw std::length_error("KeyedList");
      if (2 * n <= slots_.size()) return;
      size_t size = 16;
      while (size < 2 * n) size *= 2;
      std::vector<uint64_t> old = std::exchange(slots_, std::vector<uint64_t>(size, 0));
      const size_t mask = size - 1;
      for (uint64_t v : old) {
        if (v == 0) continue;
        size_t i = static_cast<uint32_t>(v >> 32) & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = v;
      }
    }
    // Empties slot, moving back each later slot of its run that may go
    // earlier, so that no lookup stops short of its key.
    void erase(size_t slot) {
      const size_t mask = slots_.size() - 1;
      size_t hole = slot;
      for (size_t i = (slot + 1) & mask; slots_[i] != 0; i = (i + 1) & mask) {
        const size_t home = static_cast<uint32_t>(slots_[i] >> 32) & mask;
        // The slot may fill the hole unless its home lies after the hole,
        // up to the slot itself (cyclically).
        if (((i - home) & mask) >= ((i - hole) & mask)) {
          slots_[hole] = slots_[i];
          hole = i;
        }
      }
      slots_[hole] = 0;
    }
    // Each entry at or after position from moved one place later (up) or
    // earlier, as an entry is inserted or removed before it.
    void renumber_from(size_t from, bool up) {
      for (uint64_t& v : slots_)
        if (v != 0 && position(v) >= from) v = up ? v + 1 : v - 1;
    }
    void clear() { std::fill(slots_.begin(), slots_.end(), 0); }

   private:
    static size_t position(uint64_t v) { return static_cast<uint32_t>(v) - 1; }
    std::vector<uint64_t> slots_;  // empty, or a power of two in size
  };

  struct Store {
    std::vector<Entry> entries;
    Index index;
    KeyText text;
  };
  // A copy of a store: the same table, and entries pointing at the copy's
  // own key text, all in one block.
  static std::shared_ptr<Store> copy_of(const Store& from) {
    size_t bytes = 0;
    for (const Entry& e : from.entries) bytes += e.size_;
    auto to = std::make_shared<Store>();
    to->text = KeyText(bytes);
    to->index = from.index;
    to->entries.reserve(from.entries.size());
    for (const Entry& e : from.entries)
      to->entries.push_back(Entry{to->text.keep(e.key()), e.size_, e.item});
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
