/*
 * Arranges items in a plain or a virtual list and keeps scrolling, selection and item reuse in
 * step. A plain list has a child for each item and places them in Layout; a virtual one computes
 * the range in view from a single item size and fills it in UpdateVirtual. Both take objects from
 * a pool keyed by url and pass them through Render, which applies the selection before the item
 * renderer runs. While arranging_ is set, child changes made by the list itself do not start
 * another layout.
 */
#include "platform/ui/list.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/ui/package.h"
#include "platform/ui/widgets.h"

namespace ui {

// ---- ScrollPane ----

void ScrollPane::SetPosX(float x, bool) {
  // The comparison comes after clamping, so pushing against an end neither lays out nor calls
  // onScroll. With content 500 wide and a view of 200, moving to 500 gives 300, and doing so again
  // changes nothing.
  float before = posX_;
  posX_ = x;
  owner_.ClampScroll();
  if (posX_ == before) return;
  owner_.virtual_ ? owner_.UpdateVirtual(false) : owner_.Layout();
  onScroll.Call(*this);
}

void ScrollPane::SetPosY(float y, bool) {
  float before = posY_;
  posY_ = y;
  owner_.ClampScroll();
  if (posY_ == before) return;
  owner_.virtual_ ? owner_.UpdateVirtual(false) : owner_.Layout();
  onScroll.Call(*this);
}

// The content height is past the last valid position; clamping brings it back to the content
// height less the view height.
void ScrollPane::ScrollBottom(bool ani) { SetPosY(contentHeight(), ani); }
float ScrollPane::contentWidth() const { return owner_.ContentSize().x; }
float ScrollPane::contentHeight() const { return owner_.ContentSize().y; }
float ScrollPane::viewWidth() const { return owner_.width(); }
float ScrollPane::viewHeight() const { return owner_.height(); }

// ---- List ----

List::List() : Component(Kind::List) {}

List::~List() {
  // Pooled items are not children, so the list has to dispose them itself. After OnDispose the
  // pool is already empty.
  for (auto& [url, items] : pool_)
    for (auto& item : items) item->Dispose();
}

void List::SetLayout(ListLayout layout) {
  layout_ = layout;
  // Forces ItemSize to measure again.
  itemSize_ = {-1, -1};
  virtual_ ? UpdateVirtual(true) : Layout();
}

void List::SetGaps(float lineGap, float columnGap) {
  lineGap_ = lineGap;
  columnGap_ = columnGap;
  virtual_ ? UpdateVirtual(false) : Layout();
}

void List::SetColumnCount(int count) {
  columnCount_ = std::max(0, count);
  virtual_ ? UpdateVirtual(false) : Layout();
}

void List::SetVirtual() {
  if (virtual_) return;
  // Set before the children go, so that the rebuild below uses the virtual path. The count from an
  // earlier SetNumItems still holds.
  virtual_ = true;
  RemoveChildrenToPool();
  UpdateVirtual(true);
}

std::string List::UrlOf(int index) const {
  std::string url;
  // A provider that throws leaves url empty, which selects the default item.
  if (itemProvider) engine::Guarded("list item provider", [&] { url = itemProvider(index); });
  return url.empty() ? defaultItem_ : url;
}

// Hands out the item returned last for this url, or makes a new one; null when that fails. The
// caller adds it to the list.
Object::Ptr List::GetFromPool(const std::string& url) {
  const std::string& u = url.empty() ? defaultItem_ : url;
  auto& free = pool_[u];
  Ptr item;
  if (!free.empty()) {
    item = std::move(free.back());
    free.pop_back();
  } else {
    item = Package::CreateObjectFromURL(u);
    if (!item) return nullptr;
  }
  // Remembers the url the item was made from, so ReturnToPool files it under the same key and
  // updates can tell whether it fits another index.
  itemUrl_[item.get()] = u;
  return item;
}

void List::ReturnToPool(const Ptr& item) {
  if (!item) return;
  auto it = itemUrl_.find(item.get());
  // An item the list did not hand out has no entry and is filed under the default item.
  std::string url = it == itemUrl_.end() ? defaultItem_ : it->second;
  if (item->parent() == this) RemoveChild(*item);
  pool_[url].push_back(item);
}

Object::Ptr List::AddItemFromPool(const std::string& url) {
  Ptr item = GetFromPool(url);
  if (item) AddChild(item);
  return item;
}

void List::RemoveChildToPool(const Object& item) {
  if (Ptr p = item.parent() == this ? item.self() : nullptr) ReturnToPool(p);
}

void List::RemoveChildrenToPool() {
  // Without the flag each removal from a plain list would lay out the remaining children again.
  arranging_ = true;
  while (numChildren() > 0) ReturnToPool(GetChildAt(numChildren() - 1));
  arranging_ = false;
  slots_.clear();
  content_ = {};
}

void List::OnChildrenChanged() {
  // A virtual list places its children in UpdateVirtual, and batch changes end with one layout of
  // their own.
  if (!arranging_ && !virtual_) Layout();
}

void List::OnSizeChanged() {
  Component::OnSizeChanged();
  virtual_ ? UpdateVirtual(false) : Layout();
}

void List::OnDispose() {
  // Listeners and callbacks go first, so none of them runs during the rest of the teardown.
  onClickItem.Clear();
  scroll_.onScroll.Clear();
  itemRenderer = nullptr;
  itemProvider = nullptr;
  slots_.clear();
  for (auto& [url, items] : pool_)
    for (auto& item : items) item->Dispose();
  pool_.clear();
  itemUrl_.clear();
  Component::OnDispose();
}

// Gives the one size that a virtual list assumes for all its items, measured on first use and kept
// until SetLayout resets it; a negative x means not measured yet.
engine::Vector2 List::ItemSize() const {
  if (itemSize_.x >= 0) return itemSize_;
  Ptr probe;
  if (!slots_.empty()) probe = slots_.front().item;
  if (!probe) {
    auto& free = const_cast<List*>(this)->pool_[defaultItem_];
    if (free.empty()) {
      if (Ptr made = Package::CreateObjectFromURL(defaultItem_)) {
        const_cast<List*>(this)->itemUrl_[made.get()] = defaultItem_;
        // The object made for measuring goes into the pool, where the first item that needs it
        // picks it up.
        free.push_back(std::move(made));
      }
    }
    if (!free.empty()) probe = free.back();
  }
  itemSize_ = probe ? probe->size() : engine::Vector2{0, 0};
  return itemSize_;
}

int List::Columns() const {
  if (layout_ == ListLayout::SingleColumn) return 1;
  // One column per item puts every index in row 0.
  if (layout_ == ListLayout::SingleRow) return std::max(1, numItems_);
  if (columnCount_ > 0) return columnCount_;
  float w = ItemSize().x + columnGap_;
  // The last column needs no gap after it, so one gap is added to the width. With width 320, items
  // of 100 and a gap of 10, 330 / 110 gives 3 columns; 320 / 110 would give only 2.
  return w > 0 ? std::max(1, static_cast<int>(std::floor((width() + columnGap_) / w))) : 1;
}

engine::Vector2 List::ItemPosition(int index) const {
  engine::Vector2 s = ItemSize();
  int cols = Columns();
  // With 3 columns, index 7 lands in row 2, column 1.
  int row = index / cols, col = index % cols;
  return {col * (s.x + columnGap_), row * (s.y + lineGap_)};
}

engine::Vector2 List::ContentSize() const {
  if (!virtual_) return content_;
  if (numItems_ <= 0) return {0, 0};
  engine::Vector2 s = ItemSize();
  int cols = Columns();
  // Rounds up so a part-filled last row counts: 7 items in 3 columns give (7 + 2) / 3 = 3 rows.
  int rows = (numItems_ + cols - 1) / cols;
  int usedCols = std::min(cols, numItems_);
  return {usedCols * s.x + (usedCols - 1) * columnGap_, rows * s.y + (rows - 1) * lineGap_};
}

void List::ClampScroll() {
  engine::Vector2 c = ContentSize();
  // The inner max keeps the upper bound from falling below 0 when the content is smaller than the
  // view; the position is then 0.
  scroll_.posX_ = std::clamp(scroll_.posX_, 0.0f, std::max(0.0f, c.x - width()));
  scroll_.posY_ = std::clamp(scroll_.posY_, 0.0f, std::max(0.0f, c.y - height()));
}

// Places the visible children of a plain list from their own sizes. x and y run in content
// coordinates, and the scroll position is subtracted only when a child is placed, so the measured
// content size does not depend on scrolling.
void List::Layout() {
  if (virtual_ || arranging_) return;
  // Children in order; each row or column takes its items' own sizes.
  float x = 0, y = 0, lineSize = 0, maxX = 0, maxY = 0;
  int inRow = 0;
  for (auto& c : children()) {
    if (!c->internalVisible()) continue;
    // An item wraps at the column count or, without one, when it would cross the right edge. In a
    // width of 200 with a gap of 10, items 90 wide start at 0 and 100, and the third would end at
    // 290, so it wraps. inRow > 0 lets an item wider than the list still have a row.
    if (layout_ == ListLayout::FlowHorizontal && inRow > 0 &&
        ((columnCount_ > 0 && inRow >= columnCount_) || (columnCount_ == 0 && x + c->width() > width()))) {
      x = 0;
      y += lineSize + lineGap_;
      lineSize = 0;
      inRow = 0;
    }
    c->SetXY(x - scroll_.posX_, y - scroll_.posY_);
    maxX = std::max(maxX, x + c->width());
    maxY = std::max(maxY, y + c->height());
    if (layout_ == ListLayout::SingleColumn) {
      y += c->height() + lineGap_;
    } else {
      x += c->width() + columnGap_;
      lineSize = std::max(lineSize, c->height());
      ++inRow;
    }
  }
  content_ = {maxX, maxY};
  float before[2] = {scroll_.posX_, scroll_.posY_};
  ClampScroll();
  // The children were placed with the old scroll position, so they are placed again. The content
  // size stays the same, so the second pass finds nothing to clamp.
  if (before[0] != scroll_.posX_ || before[1] != scroll_.posY_) Layout();
}

// Negative counts become 0. A virtual list only refills its view; a plain one adds or pools
// children until they match, then renders them all.
void List::SetNumItems(int count) {
  count = std::max(0, count);
  numItems_ = count;
  if (virtual_) {
    UpdateVirtual(true);
    return;
  }
  arranging_ = true;
  while (static_cast<int>(numChildren()) > count) ReturnToPool(GetChildAt(numChildren() - 1));
  for (int i = 0; i < count; ++i) {
    std::string url = UrlOf(i);
    Ptr child = GetChildAt(static_cast<size_t>(i));
    if (child) {
      auto it = itemUrl_.find(child.get());
      // A child made from the right url stays in place and is only rendered again.
      if (it != itemUrl_.end() && it->second == url) continue;
      // Taking the child out and inserting its replacement at i leaves the later children at their
      // indexes.
      ReturnToPool(child);
    }
    if (Ptr item = GetFromPool(url)) {
      AddChildAt(item, i);
    } else {
      numItems_ = i;  // the item cannot be made (logged by the package)
      break;
    }
  }
  arranging_ = false;
  Layout();
  // Rendering waits until the children are placed and arranging_ is off. The count and child are
  // looked up afresh each time, as a renderer may change the list.
  for (int i = 0; i < numItems_; ++i)
    if (Ptr child = GetChildAt(static_cast<size_t>(i))) Render(i, child);
}

void List::Render(int index, const Ptr& item) {
  ApplySelection(index, item);
  if (itemRenderer) engine::Guarded("list item renderer", [&] { itemRenderer(index, item); });
}

void List::RefreshVirtualList() {
  if (virtual_) {
    UpdateVirtual(true);
  } else {
    for (int i = 0; i < static_cast<int>(numChildren()); ++i) Render(i, GetChildAt(static_cast<size_t>(i)));
  }
}

// Fills a virtual list's view: finds the index range, keeps the slots inside it, reuses or fetches
// items for the rest, then places and renders. Without forceRender only items that enter are
// rendered.
void List::UpdateVirtual(bool forceRender) {
  if (!virtual_ || arranging_) return;
  arranging_ = true;
  ClampScroll();
  // This empty range stays when there are no items, so every slot is freed below.
  int first = 0, last = -1;
  engine::Vector2 s = ItemSize();
  if (numItems_ > 0) {
    int cols = Columns();
    if (layout_ == ListLayout::SingleRow) {
      float step = std::max(1.0f, s.x + columnGap_);
      first = static_cast<int>(std::floor(scroll_.posX_ / step));
      last = static_cast<int>(std::ceil((scroll_.posX_ + width()) / step)) - 1;
    } else {
      // The lower limit of 1 avoids dividing by zero when items have no size.
      float step = std::max(1.0f, s.y + lineGap_);
      int firstRow = static_cast<int>(std::floor(scroll_.posY_ / step));
      // With a step of 50, a height of 200 and posY 120, rows 2 to 6 are in view. At posY 100 the
      // view ends at 300, exactly where row 6 starts, so row 5 is the last.
      int lastRow = static_cast<int>(std::ceil((scroll_.posY_ + height()) / step)) - 1;
      first = firstRow * cols;
      last = (lastRow + 1) * cols - 1;
    }
    first = std::clamp(first, 0, numItems_ - 1);
    // first - 1 allows an empty range, as for a list of height 0.
    last = std::clamp(last, first - 1, numItems_ - 1);
  }
  // Items that left the view wait for the ones that enter.
  std::vector<Slot> kept, freed;
  for (auto& slot : slots_)
    (slot.index >= first && slot.index <= last ? kept : freed).push_back(slot);
  std::vector<std::pair<int, Ptr>> toRender;
  std::vector<Slot> next;
  for (int index = first; index <= last; ++index) {
    auto it = std::find_if(kept.begin(), kept.end(), [&](const Slot& k) { return k.index == index; });
    if (it != kept.end()) {
      next.push_back(*it);
      if (forceRender) toRender.emplace_back(index, it->item);
      continue;
    }
    std::string url = UrlOf(index);
    Ptr item;
    // Only an item made from the same url can stand in for this index.
    auto reuse = std::find_if(freed.begin(), freed.end(), [&](const Slot& f) {
      auto u = itemUrl_.find(f.item.get());
      return u != itemUrl_.end() && u->second == url;
    });
    if (reuse != freed.end()) {
      item = reuse->item;
      freed.erase(reuse);
    } else {
      item = GetFromPool(url);
      // An item that cannot be made leaves a gap; the later indexes are still filled.
      if (!item) continue;
    }
    next.push_back({item, index});
    toRender.emplace_back(index, item);
  }
  for (auto& f : freed) ReturnToPool(f.item);
  slots_ = std::move(next);
  // Slots are in index order, so giving each child its slot's position keeps the children in item
  // order too.
  for (size_t k = 0; k < slots_.size(); ++k) {
    const Ptr& item = slots_[k].item;
    if (item->parent() != this) AddChildAt(item, static_cast<int>(k));
    else SetChildIndex(*item, static_cast<int>(k));
    engine::Vector2 p = ItemPosition(slots_[k].index);
    item->SetXY(p.x - scroll_.posX_, p.y - scroll_.posY_);
  }
  arranging_ = false;
  // Runs after slots_ and arranging_ are settled, so a renderer may call back into the list.
  // toRender holds its own references to the items.
  for (auto& [index, item] : toRender) Render(index, item);
}

int List::ItemIndexToChildIndex(int index) const {
  if (!virtual_) return index >= 0 && index < static_cast<int>(numChildren()) ? index : -1;
  for (auto& slot : slots_)
    if (slot.index == index) return GetChildIndex(*slot.item);
  return -1;
}

int List::ChildIndexToItemIndex(int childIndex) const {
  // Raising a negative index to 0 keeps the cast from turning it into a huge number; the next line
  // still rejects it.
  Ptr child = GetChildAt(static_cast<size_t>(std::max(0, childIndex)));
  if (childIndex < 0 || !child) return -1;
  return virtual_ ? ItemIndexOf(*child) : childIndex;
}

int List::ItemIndexOf(const Object& item) const {
  if (!virtual_) return GetChildIndex(item);
  for (auto& slot : slots_)
    if (slot.item.get() == &item) return slot.index;
  return -1;
}

// Selection belongs to item indexes, not objects, so a reused button is set or unset for the item
// it now shows. Items that are not buttons are left alone.
void List::ApplySelection(int index, const Ptr& item) {
  if (auto* b = dynamic_cast<Button*>(item.get()))
    b->SetSelected(std::find(selection_.begin(), selection_.end(), index) != selection_.end());
}

int List::selectedIndex() const {
  return selection_.empty() ? -1 : *std::min_element(selection_.begin(), selection_.end());
}

// Replaces the selection whatever the mode; a negative index clears it. The index may lie out of
// view, as its button is set when it is rendered.
void List::SetSelectedIndex(int index) {
  selection_.clear();
  if (index >= 0) selection_.push_back(index);
  for (int i = 0; i < static_cast<int>(numChildren()); ++i) {
    Ptr child = GetChildAt(static_cast<size_t>(i));
    ApplySelection(ItemIndexOf(*child), child);
  }
}

std::vector<int> List::GetSelection() const {
  auto out = selection_;
  std::sort(out.begin(), out.end());
  return out;
}

void List::AddSelection(int index, bool scrollItToView) {
  if (index < 0 || selectionMode_ == SelectionMode::None) return;
  if (selectionMode_ == SelectionMode::Single) {
    SetSelectedIndex(index);
  } else if (std::find(selection_.begin(), selection_.end(), index) == selection_.end()) {
    selection_.push_back(index);
    int child = ItemIndexToChildIndex(index);
    // An item out of view has no child and gets its state from Render when it scrolls in.
    if (child >= 0) ApplySelection(index, GetChildAt(static_cast<size_t>(child)));
  }
  if (scrollItToView) ScrollToView(index);
}

void List::RemoveSelection(int index) {
  selection_.erase(std::remove(selection_.begin(), selection_.end(), index), selection_.end());
  int child = ItemIndexToChildIndex(index);
  if (child >= 0) ApplySelection(index, GetChildAt(static_cast<size_t>(child)));
}

void List::ClearSelection() { SetSelectedIndex(-1); }

void List::OnItemClick(Object& item) {
  // Keeps the item alive while listeners run, even if they remove it.
  Ptr keep = item.self();
  int index = ItemIndexOf(item);
  if (index < 0) return;
  // Only multiple selection toggles. In single mode a second click leaves the item selected, and
  // in None mode the selection stays but the click is still reported.
  if (selectionMode_ == SelectionMode::Multiple &&
      std::find(selection_.begin(), selection_.end(), index) != selection_.end()) {
    RemoveSelection(index);
  } else {
    AddSelection(index);
  }
  onClickItem.Call(keep);
}

void List::ScrollToView(int index, bool ani, bool setFirst) {
  if (index < 0 || index >= numItems()) return;
  engine::Vector2 pos, size;
  if (virtual_) {
    pos = ItemPosition(index);
    size = ItemSize();
  } else {
    Ptr child = GetChildAt(static_cast<size_t>(index));
    if (!child) return;
    // Children sit at their content position less the scroll, so adding the scroll gives the
    // content position back.
    pos = {child->x() + scroll_.posX_, child->y() + scroll_.posY_};
    size = child->size();
  }
  if (layout_ == ListLayout::SingleRow) {
    float x = scroll_.posX_;
    if (setFirst || pos.x < x) x = pos.x;
    else if (pos.x + size.x > x + width()) x = pos.x + size.x - width();
    scroll_.SetPosX(x, ani);
  } else {
    float y = scroll_.posY_;
    // With posY 100 and a height of 200, an item from 280 to 330 moves the view to 130 and one at
    // 80 moves it to 80. SetPosY clamps, so near the end setFirst may stop short of the top.
    if (setFirst || pos.y < y) y = pos.y;
    else if (pos.y + size.y > y + height()) y = pos.y + size.y - height();
    scroll_.SetPosY(y, ani);
  }
}

}  // namespace ui
