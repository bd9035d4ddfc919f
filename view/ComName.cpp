#include "view/ComName.h"
#define TORVESSA_COM_NAME_(id, text) const std::string ComName::id = text;
TORVESSA_COM_NAMES(TORVESSA_COM_NAME_)
#undef TORVESSA_COM_NAME_
const std::string PkgName::Common = "Common";
const std::string PkgName::Login = "Login";
const std::string PkgName::Role = "Role";
const std::string PkgName::Game = "Game";
const std::string PkgName::Main = "Main";
const std::string PkgName::Hero = "Hero";
