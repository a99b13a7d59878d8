// gaibu: read, count and rewrite the exchange files of the host CAD program
// from the command line.
#include <CLI/CLI.hpp>

#include "tools/Commands.h"

int main(int argc, char** argv) {
    CLI::App app{"gaibu: inspect, count and rewrite host CAD exchange files"};
    app.require_subcommand(1);
    int status = 0;
    AddDumpCommand(app, status);
    AddCountCommand(app, status);
    AddRewriteCommand(app, status);
    CLI11_PARSE(app, argc, argv);
    return status;
}
