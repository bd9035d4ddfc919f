#pragma once
// The UI toolkit: include this for everything.
#include <string>

#include "platform/ui/component.h"
#include "platform/ui/controller.h"
#include "platform/ui/list.h"
#include "platform/ui/object.h"
#include "platform/ui/package.h"
#include "platform/ui/root.h"
#include "platform/ui/transition.h"
#include "platform/ui/widgets.h"

namespace ui {

// The font texts use unless they name one.
const std::string& DefaultFont();
void SetDefaultFont(std::string font);

// The visible part of a tree, one object a line: kind, name, text, selection, controller
// pages and sorting orders, indented by depth; with boxes also each object's place and size
// in root coordinates (" at=X,Y size=WxH" after the name).
std::string DumpTree(const Object& root, bool boxes = false);
std::string DumpTree(bool boxes = false);  // of the root

// Restores the toolkit to its first state: every object disposed, packages removed, hooks
// and timelines dropped (tests).
void Reset();

}  // namespace ui
