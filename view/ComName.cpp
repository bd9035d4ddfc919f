/*
 * Turns each row of the header's two name lists into one string definition.
 */
#include "view/ComName.h"

#define TORVESSA_COM_NAME_(id, text) const std::string ComName::id = text;
TORVESSA_COM_NAMES(TORVESSA_COM_NAME_)
#undef TORVESSA_COM_NAME_

#define TORVESSA_PKG_NAME_(id) const std::string PkgName::id = #id;
TORVESSA_PKG_NAMES(TORVESSA_PKG_NAME_)
#undef TORVESSA_PKG_NAME_
