/*
 * Joins captions and numbers by index, so entry i of both must belong to the same label.
 */
#include "count/LabelTexts.h"

#include "util/MyFunc.h"

std::array<std::u16string, kLabelCount> LabelTexts(
    const std::array<int32_t, kLabelCount>& numbers) {
    std::array<std::u16string, kLabelCount> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i] = std::u16string(LabelCaptions()[i]) + IntToText(numbers[i]);
    }
    return texts;
}
