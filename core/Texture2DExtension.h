#pragma once
// Image, colour and camera helpers on small plain types of our own.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

// An RGBA image, rows from the bottom up, 8 bits per channel.
struct Image {
  struct Pixel {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel&) const = default;
  };
  int width = 0;
  int height = 0;
  std::vector<Pixel> pixels;
  Pixel& at(int x, int y) { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
  const Pixel& at(int x, int y) const {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
  static Image Blank(int w, int h) { return Image{w, h, std::vector<Pixel>(static_cast<size_t>(w) * static_cast<size_t>(h))}; }
};

struct Texture2DExtension {
  // The smallest rectangle holding every visible pixel; the whole image when none is visible.
  static std::optional<Image> ClipBlank(const Image& orgin);
  // Decodes PNG or JPEG file bytes (the image's own size replaces w x h), then clips it;
  // nothing for other or damaged files.
  static std::optional<Image> ClipBlank(std::string_view bytes, int w, int h);
  static Image ScaleTexture(const Image& source, int targetWidth, int targetHeight);
  // PNG (any depth, colour type or interlacing) or JPEG file bytes as 8-bit RGBA; nothing for
  // other or damaged files, with the reason in the engine's error log.
  static std::optional<Image> DecodeImage(std::string_view bytes);
};

struct ColorExtension {
  static std::string ToHex(const engine::Color& color);
  // Six or eight hex digits, no "#"; nothing for malformed text.
  static std::optional<engine::Color> ToColor(std::string_view hex);
};

// A perspective camera: position, forward and up directions, vertical field of view in degrees.
struct Camera {
  engine::Vector3 position;
  engine::Vector3 forward{0, 0, 1};
  engine::Vector3 up{0, 1, 0};
  float fieldOfView = 60;
  float aspect = 0.5f;  // width / height
};

struct CameraExtension {
  static bool IsInView(const Camera& camera, engine::Vector3 worldPos);
};
