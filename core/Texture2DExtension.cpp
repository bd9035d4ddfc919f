/*
 * Decodes PNG and JPEG bytes into an Image, crops transparent margins, rescales pictures, converts
 * colours to and from hex and tests whether a point lies in a camera's view. DecodeImage picks the
 * decoder by the leading signature bytes. Either decoder reads the header, allocates the pixels
 * and then reads the rows, handing a failure reason back for DecodeImage to log. Row 0 of an Image
 * is the bottom one, so both decoders flip the file's rows. The colour and camera helpers stand
 * alone and keep no state.
 */
#include "core/Texture2DExtension.h"

#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>

#include "platform/engine/log.h"

namespace {

// Alpha 1 already counts: 1 / 255 is about 0.0039, so just alpha 0 is blank.
bool Visible(const Image::Pixel& p) { return p.a / 255.0 > 0.000001; }

static_assert(sizeof(Image::Pixel) == 4, "decoders write RGBA rows straight into the pixels");

// Larger images are refused before their pixels are allocated.
constexpr unsigned kMaxSide = 16384;

// Both libraries report errors by a long jump back into the function that set it, so each
// step that may fail runs in a function of its own that holds no object with a destructor.

struct PngReader {
  std::string_view bytes;
  size_t at = 0;
  char reason[200] = "";
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
};

// The library requires that this does not return. The text is copied first so that DecodePng can
// report it after the jump.
void PngFail(png_structp png, png_const_charp message) {
  auto* r = static_cast<PngReader*>(png_get_error_ptr(png));
  std::snprintf(r->reason, sizeof r->reason, "%s", message);
  png_longjmp(png, 1);
}

void PngIgnore(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep out, size_t n) {
  auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
  if (n > r->bytes.size() - r->at) png_error(png, "the file ends early");
  std::memcpy(out, r->bytes.data() + r->at, n);
  r->at += n;
}

// Reads the header and asks for 8-bit RGBA rows, whatever the file holds.
bool PngHeader(PngReader& r, png_uint_32& width, png_uint_32& height) {
  // Control returns here with a nonzero value when PngFail jumps. PngRows sets its own target,
  // since this one dies with this call.
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_set_user_limits(r.png, kMaxSide, kMaxSide);
  png_set_read_fn(r.png, &r, PngRead);
  png_read_info(r.png, r.info);
  const int depth = png_get_bit_depth(r.png, r.info), type = png_get_color_type(r.png, r.info);
  const bool keyed = png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0;
  if (depth == 16) png_set_scale_16(r.png);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(r.png);
  if (keyed) png_set_tRNS_to_alpha(r.png);
  if (!(type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(r.png);
  // Opaque alpha is added just where the file has neither an alpha channel nor a transparency
  // chunk; otherwise alpha is there already.
  if (!(type & PNG_COLOR_MASK_ALPHA) && !keyed) png_set_filler(r.png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  width = png_get_image_width(r.png, r.info);
  height = png_get_image_height(r.png, r.info);
  // The row size reflects the conversions since the update call above. PngRows lets the library
  // write into 4-byte pixels, so any other size would overrun them or leave gaps.
  if (png_get_rowbytes(r.png, r.info) != static_cast<size_t>(width) * 4) png_error(r.png, "unexpected row layout");
  return true;
}

bool PngRows(PngReader& r, png_bytepp rows) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_read_image(r.png, rows);
  // Also reads what follows the pixels, so a file cut off there is refused.
  png_read_end(r.png, nullptr);
  return true;
}

std::optional<Image> DecodePng(std::string_view bytes, std::string& reason) {
  PngReader r;
  r.bytes = bytes;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, PngFail, PngIgnore);
  if (r.png) r.info = png_create_info_struct(r.png);
  if (!r.png || !r.info) {
    reason = "out of memory";
    return std::nullopt;
  }
  png_uint_32 width = 0, height = 0;
  if (!PngHeader(r, width, height)) {
    reason = r.reason;
    return std::nullopt;
  }
  Image image = Image::Blank(static_cast<int>(width), static_cast<int>(height));
  std::vector<png_bytep> rows(height);
  for (png_uint_32 row = 0; row < height; ++row)  // file rows run top down, ours bottom up
    rows[row] = reinterpret_cast<png_bytep>(&image.at(0, static_cast<int>(height - 1 - row)));
  if (!PngRows(r, rows.data())) {
    reason = r.reason;
    return std::nullopt;
  }
  return image;
}

// info points to err and, through client_data, back to this object, so it must stay where it is
// while in use.
struct JpegReader {
  jpeg_decompress_struct info{};
  jpeg_error_mgr err{};
  std::jmp_buf jump{};
  char reason[JMSG_LENGTH_MAX] = "";
  bool created = false;
  ~JpegReader() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

[[noreturn]] void JpegFail(j_common_ptr info) {
  auto* r = reinterpret_cast<JpegReader*>(info->client_data);
  info->err->format_message(info, r->reason);
  std::longjmp(r->jump, 1);
}

// Damaged data is only a warning to the library, which then fills in the missing pixels: we
// refuse the file instead.
void JpegMessage(j_common_ptr info, int level) {
  // Negative levels are warnings; trace messages have level 0 or more and are dropped.
  if (level < 0) JpegFail(info);
}

bool JpegHeader(JpegReader& r, std::string_view bytes) {
  if (setjmp(r.jump)) return false;
  // Clears info but keeps err and client_data, which DecodeJpeg must have set by then because an
  // error here already needs them.
  jpeg_create_decompress(&r.info);
  r.created = true;
  jpeg_mem_src(&r.info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&r.info, TRUE);
  if (r.info.image_width > kMaxSide || r.info.image_height > kMaxSide) {
    std::snprintf(r.reason, sizeof r.reason, "image too large");
    return false;
  }
  // Has to be set between reading the header and starting; greyscale files are converted as well,
  // so the rows have three bytes a pixel.
  r.info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&r.info);
  if (r.info.output_components != 3) {
    std::snprintf(r.reason, sizeof r.reason, "unexpected colour layout");
    return false;
  }
  return true;
}

bool JpegRows(JpegReader& r, unsigned char* rgb) {
  if (setjmp(r.jump)) return false;
  const size_t stride = static_cast<size_t>(r.info.output_width) * 3;
  while (r.info.output_scanline < r.info.output_height) {
    // The library advances output_scanline with every row read, which both moves the target and
    // ends the loop.
    JSAMPROW row = rgb + stride * r.info.output_scanline;
    jpeg_read_scanlines(&r.info, &row, 1);
  }
  jpeg_finish_decompress(&r.info);
  return true;
}

std::optional<Image> DecodeJpeg(std::string_view bytes, std::string& reason) {
  JpegReader r;
  r.info.err = jpeg_std_error(&r.err);
  r.err.error_exit = JpegFail;
  r.err.emit_message = JpegMessage;
  r.info.client_data = &r;
  if (!JpegHeader(r, bytes)) {
    reason = r.reason;
    return std::nullopt;
  }
  const int width = static_cast<int>(r.info.output_width), height = static_cast<int>(r.info.output_height);
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  if (!JpegRows(r, rgb.data())) {
    reason = r.reason;
    return std::nullopt;
  }
  Image image = Image::Blank(width, height);
  for (int row = 0; row < height; ++row)  // file rows run top down, ours bottom up
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = &rgb[(static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
      image.at(x, height - 1 - row) = {p[0], p[1], p[2], 255};
    }
  return image;
}

}  // namespace

std::optional<Image> Texture2DExtension::ClipBlank(const Image& orgin) {
  // The scans below index by width and height, so the pixel count has to match them.
  if (orgin.width <= 0 || orgin.height <= 0 ||
      orgin.pixels.size() != static_cast<size_t>(orgin.width) * static_cast<size_t>(orgin.height))
    return std::nullopt;
  // An inverted box that the first visible pixel turns into a real one; right stays -1 if there is
  // none, and the whole image is kept.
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
  auto image = DecodeImage(bytes);
  if (!image) return std::nullopt;
  return ClipBlank(*image);
}

std::optional<Image> Texture2DExtension::DecodeImage(std::string_view bytes) {
  std::string reason;
  std::optional<Image> image;
  if (bytes.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) == 0)
    image = DecodePng(bytes, reason);
  else if (bytes.size() >= 3 && bytes.substr(0, 3) == std::string_view("\xff\xd8\xff", 3))
    image = DecodeJpeg(bytes, reason);
  else
    reason = "neither a PNG nor a JPEG file";
  if (!image) engine::Log::Error("Texture2DExtension: the image cannot be decoded: " + reason);
  return image;
}

Image Texture2DExtension::ScaleTexture(const Image& source, int targetWidth, int targetHeight) {
  // A zero or negative target gives an empty image, so the loops do not run and no division by
  // zero occurs.
  Image out = Image::Blank(std::max(0, targetWidth), std::max(0, targetHeight));
  if (source.width <= 0 || source.height <= 0) return out;
  auto sample = [&](float u, float v) {
    // The half pixel shifts to pixel centres, and the clamp repeats the border pixels: from width
    // 4 to 2, x = 1 gives 0.5 * 4 - 0.5 = 1.5, an even mix of columns 1 and 2.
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
  // The clamp keeps a channel to two digits, so eight digits and the terminator fill buf: 0.5
  // gives 127.5, rounded to 128, hex 80.
  auto ch = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  char buf[9];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", ch(color.r), ch(color.g), ch(color.b), ch(color.a));
  return buf;
}

// Needs bare digits: a leading '#' fails in pair. Alpha is read from 8 characters up and is 1
// otherwise; what follows the eighth is ignored.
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

// Projects the point to viewport coordinates, where 0 to 1 on both axes is visible. Near and far
// limits and objects in between play no part.
bool CameraExtension::IsInView(const Camera& camera, engine::Vector3 worldPos) {
  using engine::Vector3;
  Vector3 d = worldPos - camera.position;
  float dist = d.magnitude();
  if (dist <= 0) return false;
  Vector3 f = camera.forward * (1.0f / camera.forward.magnitude());
  // Refuses points behind or level with the camera, which keeps depth positive for the divisions
  // below.
  if (Vector3::Dot(d * (1.0f / dist), f) <= 0) return false;
  // right = up x forward (left-handed), true up = forward x right
  Vector3 u0 = camera.up;
  Vector3 right{u0.y * f.z - u0.z * f.y, u0.z * f.x - u0.x * f.z, u0.x * f.y - u0.y * f.x};
  // Needed because camera.up may lean towards forward, which shortens the product; the true up,
  // made from two perpendicular unit vectors, needs no such step.
  right = right * (1.0f / right.magnitude());
  Vector3 up{f.y * right.z - f.z * right.y, f.z * right.x - f.x * right.z, f.x * right.y - f.y * right.x};
  float depth = Vector3::Dot(d, f);
  // fieldOfView is the full vertical angle in degrees; dividing by 360 halves it as well: 90 gives
  // the tangent of 45 degrees, 1.
  float halfH = std::tan(camera.fieldOfView * 3.14159265f / 360.0f);
  // With 90 degrees and aspect 1, a point 10 ahead and 5 to the right gives 0.5 + 0.5 / 2 = 0.75,
  // in view; 11 to the right gives 1.05, out.
  float vx = 0.5f + Vector3::Dot(d, right) / depth / (2 * halfH * camera.aspect);
  float vy = 0.5f + Vector3::Dot(d, up) / depth / (2 * halfH);
  return vx >= 0 && vx <= 1 && vy >= 0 && vy <= 1;
}
