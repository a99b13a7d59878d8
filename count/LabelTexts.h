// The texts of Label1 .. Label13 once the pass has run: each label's
// caption followed by its number. The one place they are formed, for every
// window and for `gaibu count`.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "count/CountPass.h"

// LabelCaptions()[i] followed by IntToText(numbers[i]), for example
// "線データ数：12".
std::array<std::u16string, kLabelCount> LabelTexts(const std::array<int32_t, kLabelCount>& numbers);
