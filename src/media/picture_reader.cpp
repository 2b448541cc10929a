/*
 * Decodes a picture through the Windows Imaging Component and hands out its rows as 24-bit BGR.
 * Open reads the declared size from the file's own header, refuses what is over the limits, and
 * only then lets the component create a decoder. It leaves a Decoder holding a pixel source,
 * either the frame itself or a converter to BGRA. ReadRows pulls bands of rows from that source
 * into a reused buffer, and from there copies them or blends them onto white in the caller's
 * memory.
 */
#include "media/picture_reader.h"

#include <windows.h>
#include <objbase.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "media/media_file.h"
#include "media/picture_header.h"
#include "system/ansi_text.h"
#include "system/app_error.h"
#include "system/lazy_dll.h"

namespace efx {
namespace {

using Microsoft::WRL::ComPtr;

constexpr wchar_t kOle32[] = L"ole32.dll";
// Rows converted at a time, so that memory does not grow with the picture.
constexpr unsigned kBandRows = 64;
constexpr unsigned kBandPixels = 1 << 20;
constexpr unsigned kBgra = 4, kBgr = 3;

// The imaging component creates its decoders through COM.
class ComUse {
 public:
  // Success includes S_FALSE, COM being already initialized on this thread, which needs its own
  // CoUninitialize too. A failure, such as a thread already in the other threading model, must not
  // be balanced by one. The count is kept per thread, so the object has to be destroyed on the
  // thread that made it.
  ComUse() {
    static LazyDllFunction<decltype(&CoInitializeEx)> initialize{kOle32, "CoInitializeEx"};
    initialized_ = SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED));
  }
  ~ComUse() {
    static LazyDllFunction<decltype(&CoUninitialize)> uninitialize{kOle32, "CoUninitialize"};
    if (initialized_) uninitialize();
  }
  ComUse(const ComUse&) = delete;
  ComUse& operator=(const ComUse&) = delete;

 private:
  bool initialized_;
};

ComPtr<IWICImagingFactory> CreateFactory() {
  static LazyDllFunction<decltype(&CoCreateInstance)> create{kOle32, "CoCreateInstance"};
  ComPtr<IWICImagingFactory> factory;
  // The result code is not looked at: on failure the pointer stays null, which Open checks.
  create(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IWICImagingFactory),
         reinterpret_cast<void**>(factory.GetAddressOf()));
  return factory;
}

// Straight (not premultiplied) alpha over white.
unsigned char OnWhite(unsigned char colour, unsigned char alpha) {
  // Adding 127 rounds to the nearest value: black at alpha 128 gives (0 + 255 * 127 + 127) / 255 =
  // 127, and at alpha 0 it gives 255.
  return static_cast<unsigned char>((colour * alpha + 255 * (255 - alpha) + 127) / 255);
}

// One row of BGRA pixels as BGR ones on white; an opaque pixel as it is.
void PutOnWhite(const unsigned char* from, unsigned char* to, UINT width) {
  for (UINT x = 0; x < width; ++x, from += kBgra, to += kBgr) {
    // The blend would give the same bytes, as (c * 255 + 127) / 255 is c; this spares the
    // arithmetic.
    if (from[3] == 255) {
      std::copy_n(from, kBgr, to);
      continue;
    }
    for (unsigned c = 0; c < kBgr; ++c) to[c] = OnWhite(from[c], from[3]);
  }
}

// What the file declares; nothing readable when it cannot be read.
PictureHeader ReadHeader(const std::string& path) {
  InputFile file(path);
  return ReadPictureHeader(
      [&file](std::uint64_t offset, std::size_t count) { return file.At(offset, count); });
}

// Both sides can pass and the area still fail: 15000 x 15000 is 225000000 pixels, over the limit
// of 201326592.
bool WithinLimit(std::uint64_t width, std::uint64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}

// The first frame alone is not enough for a GIF: two frames of 11000 x 11000 pass one by one but
// hold 242000000 pixels together, so the file is refused.
bool WithinLimit(const PictureHeader& header) {
  return header.size && WithinLimit(header.size->width, header.size->height) &&
         header.longestSide <= kMaxPictureSide && header.heldPixels <= kMaxPicturePixels;
}

}  // namespace

// Members in this order: COM outlives the objects it made.
struct PictureReader::Decoder {
  ComUse com;
  // The frame itself where it gives BGR rows (a colour JPEG), else its
  // pixels converted to BGRA.
  ComPtr<IWICBitmapSource> pixels;
  // Has to match the format of pixels: ReadRows sizes its band by it and chooses between copying
  // and blending.
  unsigned pixelBytes = kBgr;
  UINT width = 0;
  UINT height = 0;
  int orientation = 1;
  std::vector<unsigned char> band;
};

PictureReader::PictureReader(std::unique_ptr<Decoder> decoder) : decoder_(std::move(decoder)) {}
// Defined here because unique_ptr can delete a Decoder only where the type is complete.
PictureReader::~PictureReader() = default;

std::unique_ptr<PictureReader> PictureReader::Open(const std::string& path) {
  try {
    // Some decoders decode every pixel as they open: the size is read first.
    const PictureHeader header = ReadHeader(path);
    if (!WithinLimit(header)) return nullptr;
    // Making the Decoder initializes COM, so this comes before CreateFactory. Being declared ahead
    // of the COM pointers below, it is also destroyed after them when Open returns early.
    auto decoder = std::make_unique<Decoder>();
    decoder->orientation = header.orientation;
    ComPtr<IWICImagingFactory> factory = CreateFactory();
    ComPtr<IWICBitmapDecoder> file;
    ComPtr<IWICBitmapFrameDecode> frame;
    WICPixelFormatGUID format{};
    // Each call relies on the pointer that the one before it filled, so the order matters. The
    // size is checked again as the decoder reports it, because ReadRows divides by this width and
    // computes its buffer from it.
    if (!factory ||
        FAILED(factory->CreateDecoderFromFilename(AnsiToWide(path).c_str(), nullptr, GENERIC_READ,
                                                  WICDecodeMetadataCacheOnDemand, &file)) ||
        FAILED(file->GetFrame(0, &frame)) ||
        FAILED(frame->GetSize(&decoder->width, &decoder->height)) ||
        !WithinLimit(decoder->width, decoder->height) || FAILED(frame->GetPixelFormat(&format))) {
      return nullptr;
    }
    // This format has no alpha, so its rows need neither conversion nor blending.
    if (format == GUID_WICPixelFormat24bppBGR) {
      decoder->pixels = frame;
      return std::unique_ptr<PictureReader>(new PictureReader(std::move(decoder)));
    }
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0,
                                     WICBitmapPaletteTypeCustom))) {
      return nullptr;
    }
    decoder->pixels = converter;
    decoder->pixelBytes = kBgra;
    return std::unique_ptr<PictureReader>(new PictureReader(std::move(decoder)));
  } catch (const AppError&) {
    return nullptr;  // the system has no imaging component
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

unsigned PictureReader::Width() const {
  return decoder_->width;
}

unsigned PictureReader::Height() const {
  return decoder_->height;
}

int PictureReader::Orientation() const {
  return decoder_->orientation;
}

// When a band fails, the rows of the bands before it have already been written to the caller's
// memory.
bool PictureReader::ReadRows(unsigned top, unsigned count, unsigned char* first,
                             std::ptrdiff_t stride) {
  const UINT width = decoder_->width, bandStride = width * decoder_->pixelBytes;
  // Wide pictures get fewer rows at a time: 4000 pixels across gives the full 64, 65535 gives 16.
  // A band thus stays within 1048576 pixels, 4 MB as BGRA.
  const unsigned bandRows = std::clamp(kBandPixels / width, 1u, kBandRows);
  try {
    // Sized for the first band, the largest of this call; a count of 0 skips the loop and
    // succeeds.
    decoder_->band.resize(std::size_t{bandStride} * std::min(count, bandRows));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (unsigned done = 0; done < count;) {
    const unsigned rows = std::min(count - done, bandRows);
    const WICRect rect{0, static_cast<INT>(top + done), static_cast<INT>(width),
                       static_cast<INT>(rows)};
    if (FAILED(decoder_->pixels->CopyPixels(&rect, bandStride, bandStride * rows,
                                            decoder_->band.data()))) {
      return false;
    }
    for (unsigned row = 0; row < rows; ++row, ++done) {
      const unsigned char* from = decoder_->band.data() + std::size_t{bandStride} * row;
      // The cast keeps the product signed, so a negative stride steps back from first: -12 puts
      // row 2 at 24 bytes before it. Only width * 3 bytes are written per row, leaving the
      // caller's padding as it was.
      unsigned char* to = first + stride * static_cast<std::ptrdiff_t>(done);
      if (decoder_->pixelBytes == kBgr) {
        std::copy_n(from, bandStride, to);
      } else {
        PutOnWhite(from, to, width);
      }
    }
  }
  return true;
}

}  // namespace efx
