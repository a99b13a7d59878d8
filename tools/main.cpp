// gaibu: read, count and rewrite the exchange files of the host CAD program
// from the command line.
#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

#include "tools/Commands.h"

int main(int argc, char** argv) {
    CLI::App app{"gaibu: inspect, count and rewrite host CAD exchange files"};
    app.require_subcommand(1);
    int status = 0;
    AddDumpCommand(app, status);
    AddCountCommand(app, status);
    AddRewriteCommand(app, status);
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);  // --help: the help text and status 0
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
