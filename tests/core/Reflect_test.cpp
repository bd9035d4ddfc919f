// The field-descriptor walks that binders use: lookup by name, dynamic class, checked stores.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Reflect.h"
#include "core/ReflectFields.h"

// A named namespace: a bound root declared for a type of internal linkage is never emitted.
namespace reflect_test_widgets {

// The virtual destructor makes Widget polymorphic, so the run-time type behind a Widget pointer
// can be found. The pointer tests depend on this when they offer a Button or a Label as a Widget.
struct Widget {
  virtual ~Widget() = default;
};
struct Button : Widget {};
struct Label : Widget {};

}  // namespace reflect_test_widgets

TORVESSA_BIND_ROOT(reflect_test_widgets::Widget)

namespace {

using reflect_test_widgets::Button;
using reflect_test_widgets::Label;
using reflect_test_widgets::Widget;

// Inner has no reflected base (void) and is unrelated to Widget, so it serves both as a nested
// object and as the pointee that a Widget binder must not accept.
struct Inner {
  TORVESSA_REFLECT(Inner, void)
  int32_t a = 0;
};
TORVESSA_FIELDS(Inner, a)

class Base : public reflect::Reflected {
 public:
  TORVESSA_REFLECT(Base, void)
  int32_t shown = 1;
  // Panel declares a field of the same name with the value 20, so a lookup from a Panel has two
  // candidates.
  int32_t shadowed = 2;
  int32_t secretValue() const { return secret; }

 protected:
  // Protected, but listed below without the private mark, so the visible lookup still finds it
  // from a Panel.
  Button* guarded = nullptr;

 private:
  int32_t secret = 3;
};
// The order here is the order of the table and of the field walk. The private mark on secret is
// what hides it from a visible lookup that starts at a derived class.
TORVESSA_FIELDS(Base, shown, shadowed, guarded, TORVESSA_PRIVATE(secret))

class Panel : public Base {
 public:
  TORVESSA_REFLECT(Panel, Base)
  Button* ok = nullptr;
  Widget* any = nullptr;
  Label* title = nullptr;
  int32_t shadowed = 20;
  Inner inner;
  Inner* borrowed = nullptr;
  std::shared_ptr<Inner> shared;
  std::vector<Label*> labels;
  std::map<std::string, Inner> byName;
};
TORVESSA_FIELDS(Panel, ok, any, title, shadowed, inner, borrowed, shared, labels, byName)

}  // namespace

namespace reflect_test {
struct Thing {
  TORVESSA_REFLECT(Thing, void)
  int32_t x = 0;
};
}  // namespace reflect_test
// Listed from outside the namespace under its qualified name, while the recorded class name is the
// bare "Thing".
TORVESSA_FIELDS(reflect_test::Thing, x)

TEST(Reflect, TableHoldsNamesKindsAndPrivacyInListOrder) {
  const reflect::ClassInfo& panel = Panel::ReflectClass();
  EXPECT_EQ(panel.name, "Panel");
  // Compared by address: ReflectClass has to return the same ClassInfo object for a class each
  // time.
  EXPECT_EQ(panel.base, &Base::ReflectClass());
  struct Expect {
    const char* name;
    reflect::Kind kind;
  };
  const Expect expected[] = {
      {"ok", reflect::Kind::Pointer},     {"any", reflect::Kind::Pointer},
      {"title", reflect::Kind::Pointer},  {"shadowed", reflect::Kind::Int32},
      {"inner", reflect::Kind::Object},   {"borrowed", reflect::Kind::Pointer},
      {"shared", reflect::Kind::SharedPointer}, {"labels", reflect::Kind::List},
      {"byName", reflect::Kind::Map},
  };
  // An assertion and not an expectation, because the loop indexes expected by the table's size and
  // would read past its end if the table were longer.
  ASSERT_EQ(panel.fields.size(), std::size(expected));
  for (size_t i = 0; i < panel.fields.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(panel.fields[i].name, expected[i].name);
    EXPECT_EQ(panel.fields[i].type->kind, expected[i].kind);
    EXPECT_FALSE(panel.fields[i].isPrivate);
  }
  // For a list, element describes the items, here Label pointers. For a map it describes the
  // mapped value, so byName leads to Inner and not to the string key.
  EXPECT_EQ(panel.FindOwn("labels")->type->element->kind, reflect::Kind::Pointer);
  EXPECT_EQ(panel.FindOwn("byName")->type->element->Class(), &Inner::ReflectClass());
  EXPECT_TRUE(Base::ReflectClass().FindOwn("secret")->isPrivate);
  EXPECT_EQ(reflect_test::Thing::ReflectClass().name, "Thing");
}

TEST(Reflect, WalksStartAtTheRunTimeClass) {
  Panel panel;
  Base* asBase = &panel;
  // RefOf receives a Base pointer but must find the Panel behind it: cls is Panel's and self is
  // the address of the whole object.
  reflect::Ref ref = reflect::RefOf(asBase);
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref.cls->name, "Panel");
  EXPECT_EQ(ref.self, static_cast<void*>(&panel));
  EXPECT_EQ(ref.Base().cls->name, "Base");
  // Base has no reflected base, so one step further up gives an empty Ref, which tests false. A
  // null object pointer gives the same.
  EXPECT_FALSE(ref.Base().Base());
  EXPECT_FALSE(reflect::RefOf(static_cast<Panel*>(nullptr)));

  std::vector<std::string> seen;
  // The walk visits the run-time class first and then its base, each in list order: nine Panel
  // fields, then four from Base. Shadowed names are not merged, so "shadowed" comes twice, and the
  // private field is included.
  reflect::ForEachField(ref, [&](const reflect::FieldInfo& f, void*) { seen.emplace_back(f.name); });
  EXPECT_EQ(seen, (std::vector<std::string>{"ok", "any", "title", "shadowed", "inner", "borrowed", "shared",
                                            "labels", "byName", "shown", "shadowed", "guarded", "secret"}));
}

TEST(Reflect, FindFieldSeesEveryClassWhileVisibleLookupSkipsPrivateBaseFields) {
  Panel panel;
  reflect::Ref ref = reflect::RefOf(&panel);

  // FindField ignores privacy and returns the address of the member inside panel, so the write
  // below changes the object itself and secretValue() reads 30.
  reflect::FieldRef secret = reflect::FindField(ref, "secret");
  ASSERT_TRUE(secret);
  *static_cast<int32_t*>(secret.address) = 30;
  EXPECT_EQ(panel.secretValue(), 30);
  EXPECT_FALSE(reflect::FindVisibleField(ref, "secret"));
  EXPECT_EQ(reflect::FindVisibleField(ref.Base(), "secret").address, secret.address);  // its own class sees it

  // The run-time class's field wins over a base field of the same name.
  EXPECT_EQ(reflect::FindField(ref, "shadowed").address, &panel.shadowed);
  EXPECT_EQ(reflect::FindVisibleField(ref, "shadowed").address, &panel.shadowed);
  EXPECT_EQ(reflect::FindVisibleField(ref, "shown").address, &panel.shown);
  EXPECT_TRUE(reflect::FindVisibleField(ref, "guarded"));
  EXPECT_FALSE(reflect::FindField(ref, "Shown"));  // names are case-sensitive
  EXPECT_FALSE(reflect::FindField(ref, "missing"));
}

TEST(Reflect, PointerStoresAreCheckedAgainstTheFieldType) {
  Panel panel;
  Button button;
  Label label;
  reflect::Ref ref = reflect::RefOf(&panel);
  reflect::FieldRef ok = reflect::FindField(ref, "ok");
  reflect::FieldRef any = reflect::FindField(ref, "any");
  reflect::FieldRef guarded = reflect::FindField(ref, "guarded");

  // PointsInto asks whether the pointee belongs to the Widget hierarchy, PointsTo whether it is
  // exactly the named type. A Button* field therefore satisfies PointsInto<Widget> but not
  // PointsTo<Widget>.
  EXPECT_TRUE(ok.type().PointsInto<Widget>());
  EXPECT_TRUE(ok.type().PointsTo<Button>());
  EXPECT_FALSE(ok.type().PointsTo<Widget>());
  // The value arrives as a Widget pointer, and Store reports whether the object fits the field.
  // Load returns it as a Widget pointer again.
  EXPECT_TRUE(ok.type().Store<Widget>(ok.address, &button));
  EXPECT_EQ(panel.ok, &button);
  EXPECT_EQ(ok.type().Load<Widget>(ok.address), &button);

  EXPECT_FALSE(ok.type().Store<Widget>(ok.address, &label));  // a label is no button
  // A refused store leaves the earlier pointer in place and does not clear the field.
  EXPECT_EQ(panel.ok, &button);
  EXPECT_TRUE(any.type().Store<Widget>(any.address, &label));
  EXPECT_EQ(panel.any, &label);
  EXPECT_TRUE(guarded.type().Store<Widget>(guarded.address, &button));
  EXPECT_EQ(reflect::FindField(ref, "guarded").type().Load<Widget>(guarded.address), &button);
  // Null fits a pointer field of any pointee type and clears it. The cast only gives the null a
  // static type.
  EXPECT_TRUE(ok.type().Store<Widget>(ok.address, static_cast<Widget*>(nullptr)));
  EXPECT_EQ(panel.ok, nullptr);

  reflect::FieldRef shown = reflect::FindField(ref, "shown");
  // An int32 field answers false to both calls, so a binder can offer a widget without first
  // checking the kind.
  EXPECT_FALSE(shown.type().PointsInto<Widget>());
  EXPECT_FALSE(shown.type().Store<Widget>(shown.address, &button));
  EXPECT_FALSE(reflect::FindField(ref, "borrowed").type().PointsInto<Widget>());
}

TEST(Reflect, NestedObjectsAreReachedByValueAndThroughPointers) {
  Panel panel;
  reflect::Ref ref = reflect::RefOf(&panel);
  reflect::FieldRef inner = reflect::FindField(ref, "inner");
  reflect::FieldRef borrowed = reflect::FindField(ref, "borrowed");
  reflect::FieldRef shared = reflect::FindField(ref, "shared");

  // For a field held by value the object is the member itself, so self equals the member's
  // address.
  EXPECT_EQ(inner.type().Object(inner.address).self, &panel.inner);
  // Both pointers are still null, which gives an empty Ref and not one with a null self.
  EXPECT_FALSE(borrowed.type().Object(borrowed.address));
  EXPECT_FALSE(shared.type().Object(shared.address));
  Inner other;
  panel.borrowed = &other;
  panel.shared = std::make_shared<Inner>();
  // The FieldRefs were taken before the pointers were set. They hold the address of the member, so
  // Object reads the pointer's current value at each call.
  EXPECT_EQ(borrowed.type().Object(borrowed.address).self, &other);
  EXPECT_EQ(shared.type().Object(shared.address).self, panel.shared.get());
  EXPECT_EQ(borrowed.type().Object(borrowed.address).cls->name, "Inner");
  EXPECT_FALSE(reflect::FindField(ref, "shown").type().Object(reflect::FindField(ref, "shown").address));
}
