// gaibu dump: not written yet.
#include "tools/Commands.h"

void AddDumpCommand(CLI::App& app, int& status) {
    auto* sub = app.add_subcommand("dump", "(not yet available)");
    sub->callback([&status] { status = 1; });
}
