#pragma once
// Tests of the list screens: answers made of change entries, every request body sent to a
// path, and the cells of a list in view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TimeExtenstion.h"
#include "screens/MainView.h"
#include "tests/screens/screen_fixture.h"

namespace screentest {

class ListScreenTest : public ScreenTest {
 protected:
  // The player the fixture logs in.
  static constexpr const char* kPlayer = "p1";

  static web::Response Changes(std::initializer_list<Json> entries) {
    return testsupport::OkAnswer(Json{{"statusCode", 200}, {"data", Json(entries)}}.dump());
  }
  static web::Response Refused(const std::string& message = "拒绝", int code = 500) {
    return testsupport::OkAnswer(Json{{"statusCode", code}, {"message", message}}.dump());
  }

  // The main screen, shown as after login once its first mail poll is answered; no daily reset
  // or balloon is due.
  MainView* ShowMain() {
    const int64_t hour = 3600 * 1000;
    Change(GameEvent::roleChange, {{"lastWeeTime", TimeExtenstion::GetNowTime(true) + hour},
                                   {"lastBalloonTime", TimeExtenstion::GetNowTime(true) + hour}});
    transport->SetFallback(testsupport::OkAnswer(R"({"statusCode":200})"));
    MainView* main = MainView::ShowView();
    Settle();
    return main;
  }

  // Frames of 0.1 s: enough for a scripted answer and the screen's reaction.
  static void Settle(int frames = 5) { Frames(frames, 0.1f); }

  // The bodies of the requests sent to a path, in order.
  std::vector<Json> Bodies(const std::string& path) const {
    std::vector<Json> bodies;
    for (const web::Request& r : transport->requests())
      if (testsupport::PathOf(r.url) == path) bodies.push_back(Json::parse(r.body.empty() ? "{}" : r.body));
    return bodies;
  }
  size_t AllSent() const { return transport->requests().size(); }

  // A click delivered to the listeners whether or not the object can be reached.
  static void Press(ui::Object* object) {
    ui::InputEvent event;
    event.target = object;
    object->onClick.Call(event);
  }
  static ui::Controller* Ctr(ui::Component* component, const std::string& name) {
    return component != nullptr ? component->GetController(name).get() : nullptr;
  }
  template <class T = ui::TextField>
  static T* Child(ui::Component* component, const std::string& name) {
    return component != nullptr ? component->GetChild<T>(name).get() : nullptr;
  }
  // The items of a list that are in view, in item order.
  static std::vector<ui::Component*> Cells(ui::List* list) {
    std::vector<ui::Component*> cells;
    for (int i = 0; list != nullptr && i < list->numItems(); ++i) {
      const int child = list->ItemIndexToChildIndex(i);
      if (child >= 0) cells.push_back(dynamic_cast<ui::Component*>(list->GetChildAt(static_cast<size_t>(child)).get()));
    }
    return cells;
  }
};

}  // namespace screentest
