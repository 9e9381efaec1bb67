/*
 * Writes and reads RGBA pixel arrays as PNG files with libpng's simplified png_image interface.
 */
#include "app/client/png_file.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace client {

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error) {
  // libpng gets a bare pointer, so the size is checked here: a 2 by 2 picture needs 16 bytes. The
  // cast comes first so that the product is computed in size_t, not int.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
    if (error) *error = "no pixels";
    return false;
  }
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(width);
  img.height = static_cast<png_uint_32>(height);
  img.format = PNG_FORMAT_RGBA;
  // Written next to the target and renamed, so a reader never sees half a file.
  std::string tmp = path + ".part";
  if (!png_image_write_to_file(&img, tmp.c_str(), 0, rgba.data(), 0, nullptr)) {
    if (error) *error = img.message;
    png_image_free(&img);
    std::remove(tmp.c_str());
    return false;
  }
  std::error_code ec;
  // The temporary file lies in the target's directory, so the rename normally stays within one
  // file system and needs no copying.
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    if (error) *error = ec.message();
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  // The format must be set before PNG_IMAGE_SIZE, which derives the buffer size from it. width and
  // height are written on success only.
  img.format = PNG_FORMAT_RGBA;
  rgba.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&img);
    return false;
  }
  width = static_cast<int>(img.width);
  height = static_cast<int>(img.height);
  return true;
}

}  // namespace client
