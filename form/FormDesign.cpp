#include "form/FormDesign.h"

// Adds the index to "1", so only 0 to 8 give a digit.
std::u16string PageCaption(int32_t index) {
    std::u16string caption = u"Page(&";
    caption += static_cast<char16_t>(u'1' + index);
    caption += u')';
    return caption;
}
