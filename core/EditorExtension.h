#pragma once
// Build-platform flags, constants of the build: the device build is Android; the editor
// flavour (TORVESSA_EDITOR) runs the same Android code with its editor-only paths.

class EditorExtension {
 public:
#ifdef TORVESSA_EDITOR
  static constexpr bool isEditor = true;
#else
  static constexpr bool isEditor = false;
#endif
  static constexpr bool isPC = false;
  static constexpr bool isAndroid = true;
  static constexpr bool isIOS = false;
};
