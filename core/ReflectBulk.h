#pragma once
// Binding of large read-only JSON texts (the configuration tables) into records through their
// field descriptors, in one pass over the text: the same conversion rules as FillObject, with
// a per-class member map learnt from the first record (later records of the same member order
// find their fields without a lookup) and numbers converted from their own text.
#include <stdexcept>
#include <string_view>

#include "core/Reflect.h"

namespace reflect {

// The text is not JSON, nests too deeply, or is not the record shape. what() says which.
class BulkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Fills records of class cls from text: one object (single) or an array of objects. For each
// object, add(list) appends a new record and returns its address. Throws BulkError; records
// appended before a fault stay in the caller's list.
void BindRecords(std::string_view text, bool single, const ClassInfo& cls, void* (*add)(void* list), void* list);

}  // namespace reflect
