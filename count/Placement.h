// The window placement file and the placement applied from it: the rules
// that every window of q418 follows, whatever toolkit draws it.
//
// The file is the executable's path with the extension ".dat": four lines,
// left, top, width and height of the window's outer bounds in screen pixels,
// written as UTF-8 with a byte-order mark and CR LF after every line, read
// with byte-order-mark detection (the ANSI code page without one).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The window's outer bounds as the placement file keeps them.
struct TPlacement {
    int32_t left = 50;
    int32_t top = 50;
    int32_t width = 550;
    int32_t height = 320;
};

// A rectangle on the screen: a screen's available area, or the outer bounds
// to apply.
struct TScreenRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;

    friend bool operator==(const TScreenRect&, const TScreenRect&) = default;
};

// The folder of an executable with its trailing delimiter ("/a/q418" gives
// "/a/"; on Windows "C:\\Tools\\q.exe" gives "C:\\Tools\\" and "C:q.exe"
// gives "C:"); empty for a bare name.
std::u16string FolderOf(const std::u16string& exePath);

// The placement file of an executable: its path with the extension replaced
// by ".dat" ("/a/q418" gives "/a/q418.dat", "/a/q.exe" gives "/a/q.dat").
std::u16string DatFileOf(const std::u16string& exePath);

// The placement kept in `datFile`: the defaults (50, 50, 550, 320) when
// there is no such file or it cannot be read; otherwise line 0 .. 3 give
// left, top, width, height as TextToInt reads them (a line that is no
// number gives 0), a missing line keeps its default, later lines are ignored.
TPlacement ReadPlacement(const std::u16string& datFile);

// Writes `p` to `datFile`, replacing it whole or not at all. When it cannot
// be written (or the process is killed while it is), the file that was
// there stays as it was. Nothing is reported.
void WritePlacement(const std::u16string& datFile, const TPlacement& p);

// The smallest outer size that still shows the close button and a usable
// part of the tables.
inline constexpr int32_t kMinOuterWidth = 160;
inline constexpr int32_t kMinOuterHeight = 120;
// The largest outer size handed to a toolkit when no screen is known.
inline constexpr int32_t kMaxOuterSize = (1 << 24) - 1;

// The placement to apply for the outer bounds read from the placement file,
// given the available areas of the screens. Sizes below the minimum are
// raised to it, sizes far beyond the desktop cut to it; a window of which no
// minimum-size part would lie on any screen is moved, whole, onto the
// nearest screen. A placement that shows is kept as it is.
TScreenRect UsablePlacement(int64_t left, int64_t top, int64_t width, int64_t height,
                            const std::vector<TScreenRect>& screens);
