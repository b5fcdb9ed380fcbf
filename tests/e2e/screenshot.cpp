/*
 * Takes a window's picture off the screen and stores it as an uncompressed 24-bit BMP.
 * SaveWindowPicture repaints the window, gives it time to show, has CaptureWindow copy the pixels,
 * counts colours in that buffer and hands it to WriteBmp unchanged, so the row layout of the
 * capture is also that of the file. Because the source is the screen, whatever covers the window
 * lands in the picture too.
 */
#include "tests/e2e/screenshot.h"

#include <set>
#include <vector>

#include "tests/test_support.h"

namespace {

// The window's pixels as 24-bit rows, bottom-up, as a BMP stores them.
bool CaptureWindow(HWND window, int* width, int* height, std::vector<unsigned char>* pixels) {
  RECT rect;
  if (!::GetWindowRect(window, &rect)) return false;
  *width = rect.right - rect.left;
  *height = rect.bottom - rect.top;
  if (*width <= 0 || *height <= 0) return false;
  // The screen, not PrintWindow: another process's window cannot paint into
  // this process's device context.
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, *width, *height);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  const bool copied = ::BitBlt(memory, 0, 0, *width, *height, screen, rect.left, rect.top, SRCCOPY) != 0;
  ::SelectObject(memory, old);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = *width;
  info.bmiHeader.biHeight = *height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  // Each row is padded to a multiple of 4 bytes: 101 pixels take 303 bytes, rounded up to 304.
  const int stride = (*width * 3 + 3) & ~3;
  pixels->assign(static_cast<std::size_t>(stride) * *height, 0);
  // GetDIBits needs the bitmap out of any device context, hence the SelectObject back before it.
  // The positive biHeight asks for bottom-up rows; fewer rows than asked count as a failure.
  const bool read = copied && ::GetDIBits(memory, bitmap, 0, *height, pixels->data(), &info, DIB_RGB_COLORS) == *height;
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return read;
}

// pixels must hold height padded, bottom-up rows, as CaptureWindow leaves them; nothing here
// rearranges them.
bool WriteBmp(const std::wstring& path, int width, int height, const std::vector<unsigned char>& pixels) {
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  info.biSizeImage = static_cast<DWORD>(pixels.size());
  file.bfType = 0x4D42;  // "BM"
  // The pixels start right after both headers, 14 + 40 = 54 bytes in.
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + info.biSizeImage;
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
  bytes.append(reinterpret_cast<const char*>(pixels.data()), pixels.size());
  return WriteFileBytes(path, bytes);
}

}  // namespace

bool SaveWindowPicture(HWND window, const std::wstring& path, std::size_t* colours) {
  // Whatever was painted reaches the X server a moment later.
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  ::Sleep(300);
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
  if (!CaptureWindow(window, &width, &height, &pixels)) return false;
  if (colours) {
    std::set<unsigned> seen;
    for (std::size_t i = 0; i + 2 < pixels.size() && seen.size() < 16; i += 3)
      seen.insert(pixels[i] | pixels[i + 1] << 8 | pixels[i + 2] << 16);
    *colours = seen.size();
  }
  return WriteBmp(path, width, height, pixels);
}
