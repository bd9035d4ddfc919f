#pragma once
// The layout check: what the UI root shows, judged as a player would see it. Every visible
// touchable object (a button, an input, a combo box, anything with a click listener, an item
// of a list that listens to clicks) must take touches exactly where it is drawn, lie inside
// the design area, and be reached by the root's hit test at its centre and just inside its
// four corners, with nothing else drawn over its area; no visible text may show a markup tag; no text may be cut by its field unless
// the field clips on purpose.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace render {
class Renderer;
}

namespace ui {
class Component;
class Controller;
class Object;
class Root;
class TextField;
}  // namespace ui

namespace layoutcheck {

struct Breach {
  std::string path;   // names from the root down, "/"-separated ("name#index" among namesakes)
  std::string what;   // the rule broken, with the numbers
  std::string where;  // the controller pages it was seen on ("" for the pages as they were)
  bool operator==(const Breach&) const = default;
};

struct Options {
  engine::Vector2 area{1080, 2160};
  // Why a text is cut by its field, or nothing when it fits (the renderer's text fitting).
  // Without it texts are not measured.
  std::function<std::optional<std::string>(const ui::TextField&)> textCut;
  // The size of what a text draws (its lines), to tell what a text covers; without it the
  // whole field counts.
  std::function<engine::Vector2(const ui::TextField&)> textSize;
  // Edges of a drawn box and a touch area that differ by at most this are equal.
  float tolerance = 2;
};

// The breaches of what the root shows now.
std::vector<Breach> Check(const ui::Root& root, const Options& options);
// The same in every page of each controller of the components shown (one controller at a time,
// the others as they were), each breach once, with the first pages it was seen on; every page
// is put back afterwards.
std::vector<Breach> CheckEveryPage(ui::Root& root, const Options& options);

// Options whose texts are measured by the renderer's own fitting.
Options MeasuredBy(render::Renderer& renderer);

// One breach a line: "path: what [where]".
std::string Describe(const std::vector<Breach>& breaches);
// The object's path as the check names it.
std::string PathOf(const ui::Object& object);

}  // namespace layoutcheck
