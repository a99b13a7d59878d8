// gaibu: read, count and rewrite the exchange files of the host CAD program
// from the command line.
#include <CLI/CLI.hpp>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/Commands.h"
#include "tools/Output.h"
#include "util/platform/Console.h"

namespace {

// What --help says of the output, which people meet in a console and
// spreadsheets in a file.
constexpr const char* kOutputNote =
    "Output goes to a console as characters, readable whatever its code page,\n"
    "and to a file or a pipe as UTF-8 bytes. CSV (count --format csv) to a file\n"
    "begins with a UTF-8 byte-order mark, so that a spreadsheet shows its\n"
    "Japanese headers; --no-bom leaves the mark out.";

// "dump, count, rewrite, render, tally, check": the commands in the order
// --help lists them.
std::string CommandList(CLI::App& app) {
    std::string list;
    for (const CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) {
        if (!list.empty()) list += ", ";
        list += sub->get_name();
    }
    return list;
}

// For a word that is no command, or an option before any command, the
// parser says only that a command is required. Such a command line is
// answered here: what is wrong, and the commands there are.
std::optional<std::string> CommandLineFault(CLI::App& app, const std::vector<std::string>& args) {
    std::string fault;
    if (args.size() < 2) {
        fault = "no command given";
    } else {
        const std::string& first = args[1];
        if (first == "-h" || first == "--help" || first == "--version" || first == "--") return {};
        if (first.starts_with("-")) {
            fault = "unknown option '" + first + "'";
        } else if (app.get_subcommands([&](CLI::App* sub) { return sub->check_name(first); })
                       .empty()) {
            fault = "unknown command '" + first + "'";
        } else {
            return {};
        }
    }
    return fault + " (commands: " + CommandList(app) + "; --help tells more)";
}

}  // namespace

int main(int argc, char** argv) {
    // Output is bytes in the file's own encoding, and names of any script
    // reach the commands as UTF-8, on every platform.
    jww::platform::UseBinaryStandardStreams();
    std::vector<std::string> args = jww::platform::Utf8Arguments(argc, argv);
    std::vector<char*> argp;
    for (std::string& a : args) argp.push_back(a.data());
    // Named "gaibu" in the help, not by the path it was started with.
    CLI::App app{"gaibu: inspect, count and rewrite host CAD exchange files", "gaibu"};
    app.require_subcommand(1);
    // "/path" is a file, never an option, on Windows as elsewhere.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", "gaibu " JWW_VERSION, "Print the version and exit");
    app.footer(kOutputNote);
    int status = 0;
    AddDumpCommand(app, status);
    AddCountCommand(app, status);
    AddRewriteCommand(app, status);
    AddRenderCommand(app, status);
    AddTallyCommand(app, status);
    AddCheckCommand(app, status);
    if (const auto fault = CommandLineFault(app, args)) {
        Complain("gaibu: " + *fault);
        return 2;
    }
    try {
        app.parse(static_cast<int>(argp.size()), argp.data());
    } catch (const CLI::Success& e) {
        // --help and --version: the text and status 0, if it could be
        // written.
        std::ostringstream out, err;
        const int code = app.exit(e, out, err);
        if (!Print(out.str()) || !FlushOutput()) {
            Complain("gaibu: cannot write the output");
            return 2;
        }
        return code;
    } catch (const CLI::ParseError& e) {
        // A usage error is one line and status 2, as every other error of
        // the tool, whatever code the parser gives it.
        std::string what = e.what();
        what = what.substr(0, what.find('\n'));
        Complain("gaibu: " + what + " (--help lists the commands and options)");
        return 2;
    }
    return status;
}
