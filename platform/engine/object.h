#pragma once
// Engine objects: assets and scene objects share an instance id, a name and liveness.
#include <memory>
#include <string>

namespace engine {

class Object : public std::enable_shared_from_this<Object> {
 public:
  explicit Object(std::string name = {});
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  int GetInstanceID() const { return instanceId_; }
  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  // False once the object has been destroyed; the memory stays valid while anyone holds it.
  bool alive() const { return !destroyed_; }

 protected:
  void MarkDestroyed() { destroyed_ = true; }

 private:
  int instanceId_;
  std::string name_;
  bool destroyed_ = false;
};

using ObjectPtr = std::shared_ptr<Object>;

inline bool IsAlive(const Object* o) { return o != nullptr && o->alive(); }
template <class T>
bool IsAlive(const std::shared_ptr<T>& o) { return o && o->alive(); }

// A text or binary asset.
class TextAsset : public Object {
 public:
  TextAsset(std::string name, std::string bytes) : Object(std::move(name)), bytes_(std::move(bytes)) {}
  const std::string& text() const { return bytes_; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// An image asset: size and raw file bytes (decoding is left to a renderer).
class Texture : public Object {
 public:
  Texture(std::string name, int width, int height, std::string bytes = {})
      : Object(std::move(name)), width_(width), height_(height), bytes_(std::move(bytes)) {}
  int width() const { return width_; }
  int height() const { return height_; }
  const std::string& bytes() const { return bytes_; }

 private:
  int width_, height_;
  std::string bytes_;
};

// A sound asset: only its length matters here; no sound is output.
class AudioClip : public Object {
 public:
  AudioClip(std::string name, float length) : Object(std::move(name)), length_(length) {}
  float length() const { return length_; }

 private:
  float length_;
};

}  // namespace engine
