// PNG files of RGBA pixels (screenshots), through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace client {

// Writes RGBA pixels (top row first); false with a message when it could not.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error = nullptr);
// Reads a PNG as RGBA; false when the file is missing or not a PNG.
bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba);

}  // namespace client
