#pragma once
// An ordered list of shared objects in which every object knows its place. One that leaves
// leaves a hole, so leaving costs the same wherever it stands; the holes are closed (and the
// places numbered again) when the list is read in order, or once they outnumber the objects.
// `Slot` names the place field: `static size_t& Of(const T&)`.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class T, class Slot>
class SlotList {
 public:
  using Ptr = std::shared_ptr<T>;
  static constexpr size_t npos = static_cast<size_t>(-1);

  size_t size() const { return items_.size() - holes_; }
  bool empty() const { return size() == 0; }

  // The objects in order, without holes.
  const std::vector<Ptr>& items() const {
    Close();
    return items_;
  }
  // The last object, or nullptr (no hole is ever last).
  T* back() const { return items_.empty() ? nullptr : items_.back().get(); }

  // Where `t` stands in the list with its holes, or npos; an index of items() once closed.
  size_t Find(const T& t) const {
    size_t& slot = Slot::Of(t);
    if (slot < items_.size() && items_[slot].get() == &t) return slot;
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].get() == &t) return slot = i;
    return npos;
  }
  // The index of `t` among the objects in order, or npos.
  size_t IndexOf(const T& t) const {
    Close();
    return Find(t);
  }

  void PushBack(Ptr p) {
    Slot::Of(*p) = items_.size();
    items_.push_back(std::move(p));
  }
  // Before the object at `index` of the objects in order (at the end when index is size()).
  void Insert(size_t index, Ptr p) {
    if (index >= size()) {
      PushBack(std::move(p));
      return;
    }
    Close();
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(p));
    Number(index, items_.size());
  }
  // The place of the object at `index` of the objects in order.
  size_t PlaceAt(size_t index) const {
    Close();
    return index;
  }
  // Takes the object at `place` (from Find or PlaceAt) out, leaving a hole.
  Ptr Take(size_t place) {
    Ptr p = std::move(items_[place]);
    if (place + 1 == items_.size()) {
      items_.pop_back();
      while (!items_.empty() && !items_.back()) {
        items_.pop_back();
        --holes_;
      }
    } else {
      ++holes_;
      if (holes_ > size()) Close();
    }
    return p;
  }
  // Takes the object at `place` out and puts the last one in its place (order is lost).
  Ptr TakeSwap(size_t place) {
    Ptr p = std::move(items_[place]);
    if (place + 1 != items_.size()) {
      items_[place] = std::move(items_.back());
      Slot::Of(*items_[place]) = place;
    }
    items_.pop_back();
    while (!items_.empty() && !items_.back()) {
      items_.pop_back();
      --holes_;
    }
    return p;
  }
  // Moves the object at `index` of the objects in order to `to`.
  void Move(size_t index, size_t to) {
    Close();
    if (index >= items_.size() || to >= items_.size() || index == to) return;
    Ptr p = std::move(items_[index]);
    if (index < to) {
      std::move(items_.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                items_.begin() + static_cast<std::ptrdiff_t>(to) + 1, items_.begin() + static_cast<std::ptrdiff_t>(index));
    } else {
      std::move_backward(items_.begin() + static_cast<std::ptrdiff_t>(to),
                         items_.begin() + static_cast<std::ptrdiff_t>(index),
                         items_.begin() + static_cast<std::ptrdiff_t>(index) + 1);
    }
    items_[to] = std::move(p);
    Number(std::min(index, to), std::max(index, to) + 1);
  }
  void clear() {
    items_.clear();
    holes_ = 0;
  }

 private:
  void Close() const {
    if (holes_ == 0) return;
    size_t out = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
      if (!items_[i]) continue;
      if (out != i) {
        items_[out] = std::move(items_[i]);
        Slot::Of(*items_[out]) = out;
      }
      ++out;
    }
    items_.resize(out);
    holes_ = 0;
  }
  void Number(size_t from, size_t to) const {
    for (size_t i = from; i < to; ++i) Slot::Of(*items_[i]) = i;
  }

  mutable std::vector<Ptr> items_;
  mutable size_t holes_ = 0;
};

}  // namespace engine
