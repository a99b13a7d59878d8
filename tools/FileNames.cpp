// What the tool says of the names it is given (see FileNames.h).
#include "tools/FileNames.h"

#include "util/CodePage.h"
#include "util/platform/Files.h"

namespace {

// Folds ASCII letters only, whatever the locale; the bytes of multi-byte UTF-8 characters pass
// unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWithCaseless(std::string_view s, std::string_view end) {
    // Without this test the unsigned subtraction below would wrap for a short name. For "plan.SVG"
    // and ".svg" the offset is 8 - 4 = 4, and the last four characters are compared.
    if (s.size() < end.size()) return false;
    for (std::size_t i = 0; i < end.size(); ++i)
        if (Lower(s[s.size() - end.size() + i]) != Lower(end[i])) return false;
    return true;
}

}  // namespace

std::optional<std::string> InputFault(const std::string& name) {
    const std::u16string n = FromUtf8(name);
    if (jww::platform::IsRegularFile(n)) return std::nullopt;
    if (jww::platform::IsFolder(n)) return name + ": a folder, not a file";
    // The name is neither a regular file nor a folder here. The output examination tells a name
    // with nothing behind it (File) from something else, such as a device.
    if (jww::platform::ExamineOutput(n).kind == jww::platform::TOutputKind::File)
        return name + ": no such file";
    return name + ": not a file";
}

std::optional<std::string> OutputFault(const std::string& name, std::string_view extension) {
    const std::u16string n = FromUtf8(name);
    // A stream returns before the extension is looked at; only names of the File kind go on to
    // that test.
    switch (jww::platform::ExamineOutput(n).kind) {
        case jww::platform::TOutputKind::Stream: return std::nullopt;
        case jww::platform::TOutputKind::Refused:
            // Both cases are refused; the folder test just picks the wording.
            if (jww::platform::IsFolder(n)) return name + ": a folder, not a file to write";
            return name + ": neither a file nor a device or a pipe, not written";
        case jww::platform::TOutputKind::File: break;
    }
    // An empty extension, the default, accepts any file name.
    if (!extension.empty() && !EndsWithCaseless(name, extension))
        return name + ": written as " + std::string(extension) + " only; give it the extension " +
               std::string(extension);
    return std::nullopt;
}
