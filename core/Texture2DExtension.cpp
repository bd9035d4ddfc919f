#include "core/Texture2DExtension.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

bool Visible(const Image::Pixel& p) { return p.a / 255.0 > 0.000001; }

uint32_t Be32(std::string_view b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

int Paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace

std::optional<Image> Texture2DExtension::ClipBlank(const Image& orgin) {
  if (orgin.width <= 0 || orgin.height <= 0 ||
      orgin.pixels.size() != static_cast<size_t>(orgin.width) * static_cast<size_t>(orgin.height))
    return std::nullopt;
  int left = orgin.width, right = -1, bottom = orgin.height, top = -1;
  for (int y = 0; y < orgin.height; ++y)
    for (int x = 0; x < orgin.width; ++x)
      if (Visible(orgin.at(x, y))) {
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
      }
  if (right < 0) {
    left = 0, bottom = 0, right = orgin.width - 1, top = orgin.height - 1;
  }
  Image out = Image::Blank(right - left + 1, top - bottom + 1);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.at(x, y) = orgin.at(left + x, bottom + y);
  return out;
}

std::optional<Image> Texture2DExtension::ClipBlank(std::string_view bytes, int, int) {
  auto image = DecodePng(bytes);
  if (!image) return std::nullopt;
  return ClipBlank(*image);
}

std::optional<Image> Texture2DExtension::DecodePng(std::string_view b) {
  static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  if (b.size() < 8 || b.substr(0, 8) != kSignature) return std::nullopt;
  uint32_t width = 0, height = 0;
  int depth = 0, colorType = -1, interlace = 0;
  std::string idat;
  std::vector<Image::Pixel> palette;
  for (size_t at = 8; at + 12 <= b.size();) {
    uint32_t len = Be32(b, at);
    if (len > b.size() - at - 12) return std::nullopt;
    std::string_view type = b.substr(at + 4, 4), data = b.substr(at + 8, len);
    if (type == "IHDR" && len >= 13) {
      width = Be32(data, 0);
      height = Be32(data, 4);
      depth = static_cast<unsigned char>(data[8]);
      colorType = static_cast<unsigned char>(data[9]);
      interlace = static_cast<unsigned char>(data[12]);
    } else if (type == "PLTE") {
      for (size_t i = 0; i + 2 < len; i += 3)
        palette.push_back({static_cast<uint8_t>(data[i]), static_cast<uint8_t>(data[i + 1]),
                           static_cast<uint8_t>(data[i + 2]), 255});
    } else if (type == "tRNS" && colorType == 3) {
      for (size_t i = 0; i < len && i < palette.size(); ++i) palette[i].a = static_cast<uint8_t>(data[i]);
    } else if (type == "IDAT") {
      idat.append(data);
    } else if (type == "IEND") {
      break;
    }
    at += 12 + len;
  }
  static const int kChannels[] = {1, 0, 3, 1, 2, 0, 4};
  if (depth != 8 || interlace != 0 || colorType < 0 || colorType > 6 || kChannels[colorType] == 0) return std::nullopt;
  if (width == 0 || height == 0 || width > 16384 || height > 16384) return std::nullopt;
  const size_t channels = static_cast<size_t>(kChannels[colorType]);
  const size_t stride = width * channels;
  std::vector<unsigned char> raw((stride + 1) * height);
  uLongf rawSize = static_cast<uLongf>(raw.size());
  if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(idat.data()), static_cast<uLong>(idat.size())) !=
          Z_OK ||
      rawSize != raw.size())
    return std::nullopt;
  std::vector<unsigned char> prev(stride, 0), cur(stride);
  Image img = Image::Blank(static_cast<int>(width), static_cast<int>(height));
  for (uint32_t row = 0; row < height; ++row) {
    const unsigned char* line = &raw[row * (stride + 1)];
    int filter = line[0];
    for (size_t i = 0; i < stride; ++i) {
      int x = line[1 + i], a = i >= channels ? cur[i - channels] : 0, up = prev[i],
          c = i >= channels ? prev[i - channels] : 0;
      switch (filter) {
        case 0: break;
        case 1: x += a; break;
        case 2: x += up; break;
        case 3: x += (a + up) / 2; break;
        case 4: x += Paeth(a, up, c); break;
        default: return std::nullopt;
      }
      cur[i] = static_cast<unsigned char>(x & 0xff);
    }
    for (uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = &cur[x * channels];
      Image::Pixel px;
      switch (colorType) {
        case 0: px = {p[0], p[0], p[0], 255}; break;
        case 2: px = {p[0], p[1], p[2], 255}; break;
        case 3:
          if (p[0] >= palette.size()) return std::nullopt;
          px = palette[p[0]];
          break;
        case 4: px = {p[0], p[0], p[0], p[1]}; break;
        default: px = {p[0], p[1], p[2], p[3]}; break;
      }
      img.at(static_cast<int>(x), static_cast<int>(height - 1 - row)) = px;  // rows bottom up
    }
    std::swap(prev, cur);
  }
  return img;
}

Image Texture2DExtension::ScaleTexture(const Image& source, int targetWidth, int targetHeight) {
  Image out = Image::Blank(std::max(0, targetWidth), std::max(0, targetHeight));
  if (source.width <= 0 || source.height <= 0) return out;
  auto sample = [&](float u, float v) {
    float fx = std::clamp(u * static_cast<float>(source.width) - 0.5f, 0.0f, static_cast<float>(source.width - 1));
    float fy = std::clamp(v * static_cast<float>(source.height) - 0.5f, 0.0f, static_cast<float>(source.height - 1));
    int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    int x1 = std::min(x0 + 1, source.width - 1), y1 = std::min(y0 + 1, source.height - 1);
    float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    auto mix = [&](uint8_t Image::Pixel::*ch) {
      float top = static_cast<float>(source.at(x0, y0).*ch) * (1 - tx) + static_cast<float>(source.at(x1, y0).*ch) * tx;
      float bot = static_cast<float>(source.at(x0, y1).*ch) * (1 - tx) + static_cast<float>(source.at(x1, y1).*ch) * tx;
      return static_cast<uint8_t>(std::lround(top * (1 - ty) + bot * ty));
    };
    return Image::Pixel{mix(&Image::Pixel::r), mix(&Image::Pixel::g), mix(&Image::Pixel::b), mix(&Image::Pixel::a)};
  };
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      out.at(x, y) = sample(static_cast<float>(x) / static_cast<float>(targetWidth),
                            static_cast<float>(y) / static_cast<float>(targetHeight));
  return out;
}

std::string ColorExtension::ToHex(const engine::Color& color) {
  auto ch = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  char buf[9];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", ch(color.r), ch(color.g), ch(color.b), ch(color.a));
  return buf;
}

std::optional<engine::Color> ColorExtension::ToColor(std::string_view hex) {
  if (hex.size() < 6) return std::nullopt;
  auto pair = [&](size_t at) -> std::optional<float> {
    int v = 0;
    for (size_t i = at; i < at + 2; ++i) {
      char c = hex[i];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return std::nullopt;
      v = v * 16 + d;
    }
    return static_cast<float>(v) / 255.0f;
  };
  auto r = pair(0), g = pair(2), b = pair(4);
  std::optional<float> a = hex.size() >= 8 ? pair(6) : std::optional<float>(1.0f);
  if (!r || !g || !b || !a) return std::nullopt;
  return engine::Color{*r, *g, *b, *a};
}

bool CameraExtension::IsInView(const Camera& camera, engine::Vector3 worldPos) {
  using engine::Vector3;
  Vector3 d = worldPos - camera.position;
  float dist = d.magnitude();
  if (dist <= 0) return false;
  Vector3 f = camera.forward * (1.0f / camera.forward.magnitude());
  if (Vector3::Dot(d * (1.0f / dist), f) <= 0) return false;
  // right = up x forward (left-handed), true up = forward x right
  Vector3 u0 = camera.up;
  Vector3 right{u0.y * f.z - u0.z * f.y, u0.z * f.x - u0.x * f.z, u0.x * f.y - u0.y * f.x};
  right = right * (1.0f / right.magnitude());
  Vector3 up{f.y * right.z - f.z * right.y, f.z * right.x - f.x * right.z, f.x * right.y - f.y * right.x};
  float depth = Vector3::Dot(d, f);
  float halfH = std::tan(camera.fieldOfView * 3.14159265f / 360.0f);
  float vx = 0.5f + Vector3::Dot(d, right) / depth / (2 * halfH * camera.aspect);
  float vy = 0.5f + Vector3::Dot(d, up) / depth / (2 * halfH);
  return vx >= 0 && vx <= 1 && vy >= 0 && vy <= 1;
}
