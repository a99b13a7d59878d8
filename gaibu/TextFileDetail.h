// Internal to the library and its tests: the text-file reader with a chosen
// read size, so that lines and marks crossing a read boundary can be tested
// with small files.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "gaibu/TextFile.h"

// ReadTextLines with reads of `chunkSize` bytes (at least 1).
bool ReadTextLinesChunked(const std::u16string& path,
                          const std::function<void(std::u16string_view)>& onLine,
                          TTextEncoding* enc, std::size_t chunkSize);
