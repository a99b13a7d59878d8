// Writes through the platform's console writer what the console test
// checks: whether standard output is a console (and, on Windows, the
// console's code page), then "日本語" with its last character cut between
// two writes, which must come out whole.
#include <string>

#include "util/platform/Console.h"

#if defined(_WIN32)
#include <windows.h>
#endif

int main() {
    using jww::platform::TStdStream;
    jww::platform::UseBinaryStandardStreams();
    const bool console = jww::platform::IsConsole(TStdStream::Out);
#if defined(_WIN32)
    const unsigned codePage = console ? ::GetConsoleOutputCP() : 0;
#else
    const unsigned codePage = 0;
#endif
    bool ok =
        jww::platform::WriteText(TStdStream::Out, "console=" + std::to_string(console) +
                                                      " cp=" + std::to_string(codePage) + "\n");
    // U+8A9E is E8 AA 9E: the first byte goes with the first write.
    ok = jww::platform::WriteText(TStdStream::Out, "\xE6\x97\xA5\xE6\x9C\xAC\xE8") && ok;
    ok = jww::platform::WriteText(TStdStream::Out, "\xAA\x9E\n") && ok;
    ok = jww::platform::FlushText(TStdStream::Out) && ok;
    return ok ? 0 : 1;
}
