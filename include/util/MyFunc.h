// MyFunc: small free routines for converting between text and numbers,
// cutting and searching texts, classifying characters, two file operations,
// the Escape key and packing a colour.
//
// Texts are UTF-16 code units; lengths and 0-based positions count code
// units. No routine keeps state, raises an error or shows anything: where an
// input cannot be handled the answer is a fixed value (0, empty, false).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Integer syntax: blanks (U+0020 only), optional sign, then decimal digits or
// a hexadecimal number after "$", "x", "X", "0x" or "0X"; nothing after.
// Any text that is not such a number gives 0.
int32_t TextToInt(std::u16string_view s);
std::u16string IntToText(int32_t v);

// Real syntax: blanks, optional sign, digits with an optional "." fraction,
// optional exponent; the decimal point is always ".". Invalid text gives 0.
// Values beyond the double range give plus or minus infinity, or 0.
double TextToReal(std::u16string_view s);
// General format with 15 significant digits ("1", "-2.5", "1E-5", "1E15").
// Infinities give "1E309" and "-1E309", which read back as the same
// infinities (TextToReal takes a value beyond the doubles as one); NaN
// gives "NAN".
std::u16string RealToText(double v);

// Cut to `digits` decimal places: mode 0 truncates, 1 adds 0.9, others 0.5.
double RoundReal(double value, int32_t digits, int32_t mode);
double PointDistance(double x1, double y1, double x2, double y2);

int32_t TextLength(std::u16string_view s);
// The code unit at a 0-based index as a one-unit text. An index outside the
// text gives the empty text (the caller is expected to stay inside it).
std::u16string CharAt(std::u16string_view s, int32_t index);
// 0-based position of the first occurrence of part in s; -1 when there is
// none or either text is empty.
int32_t TextPos(std::u16string_view part, std::u16string_view s);
std::u16string TextFrom(std::u16string_view s, int32_t start);
std::u16string TextMid(std::u16string_view s, int32_t start, int32_t count);
// Drops U+3000, U+0020 and every code unit below U+0020.
std::u16string RemoveBlanks(std::u16string_view s);
bool IsHalfWidth(std::u16string_view s);
// 1 high surrogate, 2 low surrogate, 0 otherwise (from the first code unit).
int32_t SurrogateKind(std::u16string_view s);

// File name routines take UTF-16 names: Windows takes them as they are,
// other systems as UTF-8 paths.
bool ExistFile(std::u16string_view name);
bool RemoveFile(std::u16string_view name);

// True while the Escape key is held down at the moment of the call. Asks the
// key-state probe installed with SetEscProbe (util/KeyState.h); without one
// the platform's own reading: on Windows the key's state as the system
// reports it to any program, elsewhere false.
bool EscPressed();

int32_t MakeRGB(int32_t r, int32_t g, int32_t b);
