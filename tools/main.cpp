// gaibu: read, count and rewrite the exchange files of the host CAD program
// from the command line.
#include <CLI/CLI.hpp>

#include <iostream>
#include <string>
#include <vector>

#include "tools/Commands.h"
#include "util/platform/Console.h"

int main(int argc, char** argv) {
    // Output is bytes in the file's own encoding, and names of any script
    // reach the commands as UTF-8, on every platform.
    jww::platform::UseBinaryStandardStreams();
    std::vector<std::string> args = jww::platform::Utf8Arguments(argc, argv);
    std::vector<char*> argp;
    for (std::string& a : args) argp.push_back(a.data());
    CLI::App app{"gaibu: inspect, count and rewrite host CAD exchange files"};
    app.require_subcommand(1);
    // "/path" is a file, never an option, on Windows as elsewhere.
    app.allow_windows_style_options(false);
    int status = 0;
    AddDumpCommand(app, status);
    AddCountCommand(app, status);
    AddRewriteCommand(app, status);
    try {
        app.parse(static_cast<int>(argp.size()), argp.data());
    } catch (const CLI::Success& e) {
        // --help: the help text and status 0, if it could be written.
        const int code = app.exit(e);
        if (!std::cout.flush()) {
            std::cerr << "gaibu: cannot write the output\n";
            return 2;
        }
        return code;
    } catch (const CLI::ParseError& e) {
        // A usage error is one line and status 2, as every other error of
        // the tool, whatever code the parser gives it.
        std::string what = e.what();
        what = what.substr(0, what.find('\n'));
        std::cerr << "gaibu: " << what << " (--help lists the commands and options)\n";
        return 2;
    }
    return status;
}
