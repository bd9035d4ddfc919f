#pragma once
// A list of items laid out in a column, a row or rows that wrap, with a scroll position.
// numItems makes that many items through the item renderer. A virtual list makes only the
// items in view and renders an item again whenever it scrolls into view; items that leave
// the view are reused for the ones that enter.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/component.h"

namespace ui {

enum class ListLayout { SingleColumn, SingleRow, FlowHorizontal };
enum class SelectionMode { Single, Multiple, None };

class List;

// The scroll position of a list, in pixels of its content.
class ScrollPane {
 public:
  float posX() const { return posX_; }
  float posY() const { return posY_; }
  // Moves the view (clamped to the content); ani is accepted and applied at once.
  void SetPosX(float x, bool ani = false);
  void SetPosY(float y, bool ani = false);
  void ScrollTop(bool ani = false) { SetPosY(0, ani); }
  void ScrollBottom(bool ani = false);
  float contentWidth() const;
  float contentHeight() const;
  float viewWidth() const;
  float viewHeight() const;

  Event<ScrollPane&> onScroll;

 private:
  friend class List;
  explicit ScrollPane(List& owner) : owner_(owner) {}
  List& owner_;
  float posX_ = 0, posY_ = 0;
};

class List : public Component {
 public:
  using ItemRenderer = std::function<void(int index, const Ptr& item)>;
  using ItemProvider = std::function<std::string(int index)>;

  List();
  ~List() override;

  // The item url ("ui://Package/Component") used when no provider is set or it gives "".
  const std::string& defaultItem() const { return defaultItem_; }
  void SetDefaultItem(std::string url) { defaultItem_ = std::move(url); }
  ItemRenderer itemRenderer;
  ItemProvider itemProvider;

  ListLayout layout() const { return layout_; }
  void SetLayout(ListLayout layout);
  float lineGap() const { return lineGap_; }
  float columnGap() const { return columnGap_; }
  void SetGaps(float lineGap, float columnGap);
  // Items per row of a wrapping layout (0: as many as fit the width).
  void SetColumnCount(int count);

  bool isVirtual() const { return virtual_; }
  void SetVirtual();

  // Virtual: the count set; otherwise the items present (children).
  int numItems() const { return virtual_ ? numItems_ : static_cast<int>(numChildren()); }
  void SetNumItems(int count);
  // Renders every item in view again.
  void RefreshVirtualList();

  // Child index of an item in view (-1 when not made) and the other way round.
  int ItemIndexToChildIndex(int index) const;
  int ChildIndexToItemIndex(int childIndex) const;

  SelectionMode selectionMode() const { return selectionMode_; }
  void SetSelectionMode(SelectionMode mode) { selectionMode_ = mode; }
  int selectedIndex() const;  // the first selected item, -1 for none
  void SetSelectedIndex(int index);
  std::vector<int> GetSelection() const;
  void AddSelection(int index, bool scrollItToView = false);
  void RemoveSelection(int index);
  void ClearSelection();

  // Scrolls the least distance that shows the item whole; setFirst puts it at the top (left).
  void ScrollToView(int index, bool ani = false, bool setFirst = false);
  ScrollPane& scrollPane() { return scroll_; }
  const ScrollPane& scrollPane() const { return scroll_; }

  // Items kept for reuse by url.
  Ptr GetFromPool(const std::string& url = {});
  void ReturnToPool(const Ptr& item);
  Ptr AddItemFromPool(const std::string& url = {});
  void RemoveChildToPool(const Object& item);
  void RemoveChildrenToPool();

  // An item was clicked (after the list's selection changed).
  Event<const Ptr&> onClickItem;

 protected:
  void OnSizeChanged() override;
  void OnDispose() override;
  void OnChildrenChanged() override;
  bool opaqueToTouch() const override { return true; }

 private:
  friend class ScrollPane;
  friend class Root;
  struct Slot {
    Ptr item;
    int index;
  };
  std::string UrlOf(int index) const;
  engine::Vector2 ItemSize() const;
  int Columns() const;
  engine::Vector2 ItemPosition(int index) const;
  engine::Vector2 ContentSize() const;
  void Render(int index, const Ptr& item);
  void ApplySelection(int index, const Ptr& item);
  void OnItemClick(Object& item);
  int ItemIndexOf(const Object& item) const;
  void Layout();
  void UpdateVirtual(bool forceRender);
  void ClampScroll();

  ScrollPane scroll_{*this};
  std::string defaultItem_;
  ListLayout layout_ = ListLayout::SingleColumn;
  SelectionMode selectionMode_ = SelectionMode::Single;
  float lineGap_ = 0, columnGap_ = 0;
  int columnCount_ = 0;
  bool virtual_ = false;
  int numItems_ = 0;
  std::vector<int> selection_;
  std::vector<Slot> slots_;  // virtual: the items in view by item index
  std::unordered_map<std::string, std::vector<Ptr>> pool_;
  std::unordered_map<const Object*, std::string> itemUrl_;
  engine::Vector2 content_;  // content size found by the last layout
  bool arranging_ = false;
  mutable engine::Vector2 itemSize_{-1, -1};
};

}  // namespace ui
