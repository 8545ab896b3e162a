#pragma once

// A set of weekdays held in seven bits: what a rule's days are. Iterates Monday to Sunday, like
// an ordered set of the days, and copies for free, which matters because rule settings are
// copied for every rule in every reading. A plain value; any thread.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <utility>

#include "PalewickCore/Weekday.h"

namespace palewick {

class WeekdaySet {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Weekday;
    using difference_type = std::ptrdiff_t;
    using pointer = const Weekday*;
    using reference = Weekday;

    constexpr const_iterator() = default;
    constexpr Weekday operator*() const { return static_cast<Weekday>(index_); }
    constexpr const_iterator& operator++() {
      index_ = next(bits_, index_ + 1);
      return *this;
    }
    constexpr const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    constexpr bool operator==(const const_iterator& other) const { return index_ == other.index_; }

   private:
    friend class WeekdaySet;
    constexpr const_iterator(std::uint8_t bits, int index)
        : bits_(bits), index_(next(bits, index)) {}
    static constexpr int next(std::uint8_t bits, int index) {
      while (index < 7 && (bits & (1u << index)) == 0) ++index;
      return index;
    }
    std::uint8_t bits_ = 0;
    int index_ = 7;
  };
  using iterator = const_iterator;
  using value_type = Weekday;
  using size_type = std::size_t;

  constexpr WeekdaySet() = default;
  constexpr WeekdaySet(std::initializer_list<Weekday> days) {
    for (Weekday day : days) insert(day);
  }
  template <typename Iterator>
  constexpr WeekdaySet(Iterator first, Iterator last) {
    for (; first != last; ++first) insert(*first);
  }

  constexpr const_iterator begin() const { return {bits_, 0}; }
  constexpr const_iterator end() const { return {bits_, 7}; }

  constexpr bool contains(Weekday day) const { return (bits_ & bit(day)) != 0; }
  constexpr std::size_t count(Weekday day) const { return contains(day) ? 1 : 0; }
  constexpr std::size_t size() const { return static_cast<std::size_t>(std::popcount(bits_)); }
  constexpr bool empty() const { return bits_ == 0; }

  constexpr std::pair<const_iterator, bool> insert(Weekday day) {
    const bool added = !contains(day);
    bits_ = static_cast<std::uint8_t>(bits_ | bit(day));
    return {const_iterator(bits_, static_cast<int>(day)), added};
  }
  constexpr std::size_t erase(Weekday day) {
    const std::size_t removed = count(day);
    bits_ = static_cast<std::uint8_t>(bits_ & ~bit(day));
    return removed;
  }
  constexpr void clear() { bits_ = 0; }

  constexpr bool operator==(const WeekdaySet&) const = default;

  friend std::ostream& operator<<(std::ostream& out, const WeekdaySet& days) {
    out << '{';
    const char* separator = "";
    for (Weekday day : days) {
      out << separator << rawValue(day);
      separator = ", ";
    }
    return out << '}';
  }

 private:
  static constexpr std::uint8_t bit(Weekday day) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(day));
  }
  std::uint8_t bits_ = 0;
};

// The set of all seven days.
WeekdaySet weekdayAll();

}  // namespace palewick
