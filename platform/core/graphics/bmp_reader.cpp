#include "platform/core/graphics/bmp_reader.h"

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/core/escape_controls.h"
#include "platform/core/exceptions.h"
#include "platform/core/glib_ptr.h"

namespace {

constexpr std::uint64_t kFileHeaderSize = 14;
// The longest prefix the header, the masks after a 40-byte header and a 256-entry palette can
// take; reading a file starts with this much, so the header is judged before the rest is read.
constexpr std::uint64_t kLongestHead = kFileHeaderSize + 124 + 12 + 256 * 4;

std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::int32_t I32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int32_t>(U32(b, at));
}

EInvalidGraphic Invalid(const std::string& name, const std::string& why) {
  return EInvalidGraphic("\"" + EscapeControls(name) +
                         "\" is not a valid bitmap: " + EscapeControls(why));
}

bool KnownHeaderSize(std::uint32_t size) {
  return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool ValidCompression(int bitCount, std::uint32_t compression) {
  switch (compression) {
    case biRgb:
      return true;
    case biRle8:
      return bitCount == 8;
    case biRle4:
      return bitCount == 4;
    case biBitfields:
      return bitCount == 16 || bitCount == 32;
    default:
      return false;
  }
}

// A mask must be one unbroken run of bits within the pixel.
bool ValidMask(std::uint32_t mask, int bitCount) {
  if (bitCount < 32 && (mask >> bitCount) != 0) return false;
  if (mask == 0) return true;
  const std::uint32_t shifted = mask >> std::countr_zero(mask);
  return (shifted & (shifted + 1)) == 0;
}

std::uint64_t RowStride(int width, int bitCount) {
  return (static_cast<std::uint64_t>(width) * bitCount + 31) / 32 * 4;
}

// Walks an RLE stream without writing anything, so a cut-off stream, or one that writes below the
// last row, is refused before a decoder allocates for it. A run past the end of its row is clipped,
// not refused: encoders such as ImageMagick's write the row's padding pixels as well.
void CheckRle(std::span<const std::uint8_t> data, const TBmpHeader& h, const std::string& name) {
  const bool four = h.Compression == biRle4;
  // Only rows matter: a run past the end of its row is clipped by the decoder.
  std::uint64_t i = 0, y = 0;
  const auto need = [&](std::uint64_t n) {
    if (data.size() - i < n) throw Invalid(name, "the compressed pixel data is cut off");
  };
  const auto put = [&] {
    if (y >= static_cast<std::uint64_t>(h.Height))
      throw Invalid(name, "the compressed pixel data runs past the last row");
  };
  for (;;) {
    if (i == data.size()) {
      // Some writers end after the last row's end-of-line instead of writing end-of-bitmap.
      if (y >= static_cast<std::uint64_t>(h.Height)) return;
      need(2);
    }
    need(2);
    const std::uint8_t count = data[i], code = data[i + 1];
    i += 2;
    if (count > 0) {
      put();
    } else if (code == 0) {
      ++y;
    } else if (code == 1) {
      return;
    } else if (code == 2) {
      need(2);
      y += data[i + 1];
      i += 2;
      if (y > static_cast<std::uint64_t>(h.Height))
        throw Invalid(name, "a compressed delta moves outside the image");
    } else {
      put();
      const std::uint64_t bytes = four ? (code + 1u) / 2 : code;
      need(bytes + (bytes & 1));
      i += bytes + (bytes & 1);
    }
  }
}

std::uint32_t PremultipliedArgb(std::uint32_t r, std::uint32_t g, std::uint32_t b,
                                std::uint32_t a) {
  if (a == 255) return 0xFF000000u | r << 16 | g << 8 | b;
  const auto pm = [a](std::uint32_t c) { return (c * a + 127) / 255; };
  return a << 24 | pm(r) << 16 | pm(g) << 8 | pm(b);
}

std::uint32_t* SurfaceRow(cairo_surface_t* s, int y) {
  return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) +
                                          std::ptrdiff_t{y} * cairo_image_surface_get_stride(s));
}

// Writers of X8R8G8B8 data often declare an alpha mask and leave every alpha byte 0; such an
// image is meant opaque, as browsers show it, not invisible.
bool AllClear(const std::uint8_t* pixels, std::ptrdiff_t stride, const TBmpHeader& h,
              int channels) {
  for (int y = 0; y < h.Height; ++y) {
    const std::uint8_t* p = pixels + y * stride;
    for (int x = 0; x < h.Width; ++x, p += channels)
      if (p[3] != 0) return false;
  }
  return true;
}

// gdk-pixbuf takes the pixels of bit-field and RLE images to start right after the masks or the
// colour table, whatever the pixel offset says; writers that align the pixels leave a gap there.
// Such a file is handed over with the gap closed, so every form is read from the declared offset.
std::vector<std::uint8_t> WithoutGap(std::span<const std::uint8_t> bytes, const TBmpHeader& h) {
  std::vector<std::uint8_t> joined(bytes.begin(), bytes.begin() + h.HeadBytes);
  joined.insert(joined.end(), bytes.begin() + h.PixelOffset, bytes.end());
  const auto put32 = [&](std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 4; ++i) joined[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put32(2, joined.size());
  put32(10, h.HeadBytes);
  return joined;
}

CairoSurfacePtr DecodeWithPixbuf(std::span<const std::uint8_t> bytes, const TBmpHeader& h,
                                 const std::string& name) {
  std::vector<std::uint8_t> joined;
  if (h.PixelOffset != h.HeadBytes) {
    joined = WithoutGap(bytes, h);
    bytes = joined;
  }
  GErrorPtr error;
  const GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("bmp", Out(error)));
  if (!loader) throw Invalid(name, error ? error->message : "no BMP decoder is installed");
  const bool written =
      gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), Out(error));
  // Closing is needed on every path, also after a failed write, to release the decoder's state;
  // after a failed write its own complaint adds nothing.
  const bool closed = written ? gdk_pixbuf_loader_close(loader.get(), Out(error))
                              : gdk_pixbuf_loader_close(loader.get(), nullptr);
  const bool ok = written && closed;
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!ok || !pixbuf) throw Invalid(name, error ? error->message : "the decoder gave no image");
  if (gdk_pixbuf_get_width(pixbuf) != h.Width || gdk_pixbuf_get_height(pixbuf) != h.Height ||
      gdk_pixbuf_get_bits_per_sample(pixbuf) != 8)
    throw Invalid(name, "the decoder's image does not match the header");

  CairoSurfacePtr surface = NewImageSurface(h.Width, h.Height);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf) && !AllClear(pixels, stride, h, channels);
  cairo_surface_flush(surface.get());
  for (int y = 0; y < h.Height; ++y) {
    const guchar* p = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    std::uint32_t* row = SurfaceRow(surface.get(), y);
    for (int x = 0; x < h.Width; ++x, p += channels)
      row[x] = PremultipliedArgb(p[0], p[1], p[2], alpha ? p[3] : 255);
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

// Scales a masked channel to 8 bits by bit replication, the expansion gdk-pixbuf uses for its
// own bit-field images, so the two decoders agree on every colour.
std::uint8_t Channel(std::uint32_t pixel, std::uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  std::uint32_t v = (pixel & mask) >> shift;
  if (bits >= 8) return static_cast<std::uint8_t>(v >> (bits - 8));
  std::uint32_t out = 0;
  for (int filled = 0; filled < 8; filled += bits) out = out << bits | v;
  // Drop the bits of the last copy that overshoot eight.
  const int total = (8 + bits - 1) / bits * bits;
  return static_cast<std::uint8_t>(out >> (total - 8));
}

// gdk-pixbuf drops the alpha mask of 16-bit bit-field images (ARGB1555, ARGB4444) and shows them
// opaque, so those are decoded here.
CairoSurfacePtr DecodeBitfields(std::span<const std::uint8_t> bytes, const TBmpHeader& h) {
  CairoSurfacePtr surface = NewImageSurface(h.Width, h.Height);
  const std::uint64_t stride = RowStride(h.Width, h.BitCount);
  const auto pixel = [&](int row, int x) -> std::uint32_t {
    const std::uint64_t at = h.PixelOffset + row * stride;
    return h.BitCount == 16 ? U16(bytes, at + 2 * x) : U32(bytes, at + 4 * x);
  };
  bool anyAlpha = false;
  for (int row = 0; row < h.Height && !anyAlpha; ++row)
    for (int x = 0; x < h.Width && !anyAlpha; ++x) anyAlpha = (pixel(row, x) & h.AlphaMask) != 0;
  cairo_surface_flush(surface.get());
  for (int row = 0; row < h.Height; ++row) {
    const int y = h.TopDown ? row : h.Height - 1 - row;
    std::uint32_t* out = SurfaceRow(surface.get(), y);
    for (int x = 0; x < h.Width; ++x) {
      const std::uint32_t px = pixel(row, x);
      const std::uint8_t a = anyAlpha ? Channel(px, h.AlphaMask) : 255;
      out[x] = PremultipliedArgb(Channel(px, h.RedMask), Channel(px, h.GreenMask),
                                 Channel(px, h.BlueMask), a);
    }
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

// Uncompressed palette images are the common case (the skin's state pictures are read again at
// every pointer move), and decoding them is a table lookup; doing it here skips the pixbuf
// loader's set-up, which costs several times the lookup for small pictures.
CairoSurfacePtr DecodePaletted(std::span<const std::uint8_t> bytes, const TBmpHeader& h) {
  CairoSurfacePtr surface = NewImageSurface(h.Width, h.Height);
  std::uint32_t colours[256];
  for (std::size_t i = 0; i < 256; ++i) {
    // An index past the declared table shows black, as other readers show it.
    const TPaletteEntry e = i < h.Palette.size() ? h.Palette[i] : TPaletteEntry{};
    colours[i] = 0xFF000000u | std::uint32_t{e.Red} << 16 | std::uint32_t{e.Green} << 8 | e.Blue;
  }
  const std::uint64_t stride = RowStride(h.Width, h.BitCount);
  const int bpp = h.BitCount;
  const unsigned mask = (1u << bpp) - 1;
  cairo_surface_flush(surface.get());
  for (int row = 0; row < h.Height; ++row) {
    const std::uint8_t* in = bytes.data() + h.PixelOffset + row * stride;
    std::uint32_t* out = SurfaceRow(surface.get(), h.TopDown ? row : h.Height - 1 - row);
    for (int x = 0; x < h.Width; ++x) {
      const unsigned bit = static_cast<unsigned>(x) * bpp;
      const unsigned index = (in[bit / 8] >> (8 - bpp - bit % 8)) & mask;
      out[x] = colours[index];
    }
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

}  // namespace

TBmpHeader ReadBmpHeader(std::span<const std::uint8_t> head, std::uint64_t fileSize,
                         const std::string& name) {
  if (head.size() > fileSize) head = head.first(fileSize);
  if (head.size() < kFileHeaderSize + 4) throw Invalid(name, "the file is too short");
  if (head[0] != 'B' || head[1] != 'M') throw Invalid(name, "the file does not start with \"BM\"");

  TBmpHeader h;
  h.HeaderSize = U32(head, 14);
  if (!KnownHeaderSize(h.HeaderSize))
    throw Invalid(name, "unknown header size " + std::to_string(h.HeaderSize));
  const std::uint64_t headerEnd = kFileHeaderSize + h.HeaderSize;
  if (head.size() < headerEnd) throw Invalid(name, "the header is cut off");
  h.PixelOffset = U32(head, 10);

  std::int64_t width, height;
  unsigned planes;
  std::uint32_t colorsUsed = 0;
  if (h.HeaderSize == 12) {
    width = U16(head, 18);
    height = U16(head, 20);
    planes = U16(head, 22);
    h.BitCount = U16(head, 24);
  } else {
    width = I32(head, 18);
    height = I32(head, 22);
    planes = U16(head, 26);
    h.BitCount = U16(head, 28);
    h.Compression = U32(head, 30);
    colorsUsed = U32(head, 46);
  }
  if (planes != 1) throw Invalid(name, "the header names " + std::to_string(planes) + " planes");
  if (width <= 0 || height == 0)
    throw Invalid(name, "the size " + std::to_string(width) + " x " + std::to_string(height) +
                            " is not an image");
  h.TopDown = height < 0;
  if (height < 0) height = -height;
  const int bpp = h.BitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    throw Invalid(name, std::to_string(bpp) + " bits per pixel is not a BMP depth");
  if (!ValidCompression(bpp, h.Compression))
    throw Invalid(name, "compression " + std::to_string(h.Compression) + " does not fit " +
                            std::to_string(bpp) + " bits per pixel");
  const bool rle = h.Compression == biRle8 || h.Compression == biRle4;
  if (rle && h.TopDown) throw Invalid(name, "compressed rows cannot be top-down");
  if (width > kBmpMaxSide || height > kBmpMaxSide || width * height > kBmpMaxPixels)
    throw Invalid(name, std::to_string(width) + " x " + std::to_string(height) +
                            " pixels is more than the viewer opens (at most " +
                            std::to_string(kBmpMaxSide) + " a side and " +
                            std::to_string(kBmpMaxPixels) + " pixels)");
  h.Width = static_cast<int>(width);
  h.Height = static_cast<int>(height);

  std::uint64_t tableStart = headerEnd;
  if (h.Compression == biBitfields) {
    // A 40-byte header keeps its three masks after itself; the longer ones hold them inside.
    const std::uint64_t maskAt = kFileHeaderSize + 40;
    if (h.HeaderSize == 40) tableStart += 12;
    if (head.size() < maskAt + 12) throw Invalid(name, "the colour masks are cut off");
    h.RedMask = U32(head, maskAt);
    h.GreenMask = U32(head, maskAt + 4);
    h.BlueMask = U32(head, maskAt + 8);
    if (h.HeaderSize >= 56) h.AlphaMask = U32(head, maskAt + 12);
    if (!h.RedMask || !h.GreenMask || !h.BlueMask || !ValidMask(h.RedMask, bpp) ||
        !ValidMask(h.GreenMask, bpp) || !ValidMask(h.BlueMask, bpp) ||
        !ValidMask(h.AlphaMask, bpp) ||
        ((h.RedMask & h.GreenMask) | (h.RedMask & h.BlueMask) | (h.GreenMask & h.BlueMask) |
         (h.AlphaMask & (h.RedMask | h.GreenMask | h.BlueMask))))
      throw Invalid(name, "the colour masks are not usable");
  } else if (bpp == 16) {
    h.RedMask = 0x7C00, h.GreenMask = 0x03E0, h.BlueMask = 0x001F;
  } else if (bpp >= 24) {
    h.RedMask = 0xFF0000, h.GreenMask = 0x00FF00, h.BlueMask = 0x0000FF;
  }

  std::uint64_t tableEnd = tableStart;
  if (bpp <= 8) {
    const std::uint32_t most = 1u << bpp;
    if (colorsUsed > most)
      throw Invalid(name, "the palette declares " + std::to_string(colorsUsed) + " colours for a " +
                              std::to_string(bpp) + "-bit image");
    const std::uint32_t count = colorsUsed ? colorsUsed : most;
    const unsigned entry = h.HeaderSize == 12 ? 3 : 4;
    tableEnd = tableStart + std::uint64_t{count} * entry;
    if (tableEnd > fileSize) throw Invalid(name, "the palette runs past the end of the file");
    if (tableEnd > head.size()) throw Invalid(name, "the palette is cut off");
    h.Palette.reserve(count);
    for (std::uint64_t at = tableStart; at < tableEnd; at += entry)
      h.Palette.push_back({head[at + 2], head[at + 1], head[at]});
  }
  h.HeadBytes = static_cast<std::uint32_t>(tableEnd);
  if (h.PixelOffset < tableEnd)
    throw Invalid(
        name, "the pixel data offset " + std::to_string(h.PixelOffset) + " lies inside the header");
  if (h.PixelOffset >= fileSize)
    throw Invalid(name, "the pixel data offset " + std::to_string(h.PixelOffset) +
                            " lies past the end of the file (" + std::to_string(fileSize) +
                            " bytes)");
  const std::uint64_t available = fileSize - h.PixelOffset;
  if (rle) {
    // Even a wasteful stream, a two-byte run for every pixel and padding pixel and an end-of-line
    // for every row, needs less than twice this; anything after it is not read.
    const std::uint64_t longest = 4 * (static_cast<std::uint64_t>(h.Width) + 8) * h.Height + 1024;
    h.PixelBytes = std::min(available, longest);
  } else {
    h.PixelBytes = RowStride(h.Width, bpp) * h.Height;
    if (h.PixelBytes > available)
      throw Invalid(name, "the pixel data is cut off (" + std::to_string(available) + " of " +
                              std::to_string(h.PixelBytes) + " bytes)");
  }
  return h;
}

TBmpImage ReadBmp(std::span<const std::uint8_t> bytes, const std::string& name) {
  TBmpImage image;
  image.Header = ReadBmpHeader(bytes, bytes.size(), name);
  const TBmpHeader& h = image.Header;
  const auto used = bytes.first(h.PixelOffset + h.PixelBytes);
  if (h.Compression == biRle4 || h.Compression == biRle8)
    CheckRle(used.subspan(h.PixelOffset), h, name);
  if (h.BitCount == 16 && h.AlphaMask != 0)
    image.Pixels = DecodeBitfields(used, h);
  else if (h.BitCount <= 8 && h.Compression == biRgb)
    image.Pixels = DecodePaletted(used, h);
  else
    image.Pixels = DecodeWithPixbuf(used, h, name);
  return image;
}

TBmpImage ReadBmpFile(const std::string& path) {
  const auto fail = [&](int err) {
    return EFOpenError("Cannot open file \"" + path + "\". " +
                       (err ? std::strerror(err) : "The file cannot be read"));
  };
  const auto notRegular = [&](const struct stat& st) {
    return S_ISDIR(st.st_mode)
               ? fail(EISDIR)
               : EFOpenError("Cannot open file \"" + path + "\". It is not a regular file");
  };
  // Only a regular file is opened. Opening a FIFO for reading waits for a writer and opening a
  // device can act on it, so the type is judged first without opening; the open does not wait,
  // and the type is judged again on what was opened, in case the name changed in between.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw fail(errno);
  if (!S_ISREG(st.st_mode)) throw notRegular(st);
  // Plain descriptors rather than streams: the state pictures are read at every pointer move,
  // and a stream's set-up costs as much as reading a small file.
  struct Fd {
    int fd;
    ~Fd() {
      if (fd >= 0) ::close(fd);
    }
  } file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) throw fail(errno);
  if (::fstat(file.fd, &st) != 0) throw fail(errno);
  if (!S_ISREG(st.st_mode)) throw notRegular(st);
  const auto fileSize = static_cast<std::uint64_t>(st.st_size);

  std::vector<std::uint8_t> bytes;
  const auto readUpTo = [&](std::uint64_t size) {
    const std::size_t have = bytes.size();
    bytes.resize(size);
    std::size_t done = have;
    while (done < size) {
      const ssize_t n =
          ::pread(file.fd, bytes.data() + done, size - done, static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw fail(errno);
      if (n == 0) throw fail(0);  // the file shrank while it was read
      done += static_cast<std::size_t>(n);
    }
  };
  // A small file is read whole at once; of a large one only the head, until it has been judged.
  constexpr std::uint64_t kSmallFile = 64 * 1024;
  readUpTo(std::min(fileSize, std::max(kLongestHead, kSmallFile)));
  const TBmpHeader h = ReadBmpHeader(bytes, fileSize, path);

  // Only what the header says the image needs is read, never a whole oversized file.
  const std::uint64_t needed = h.PixelOffset + h.PixelBytes;
  if (needed > bytes.size()) readUpTo(needed);
  return ReadBmp(bytes, path);
}
