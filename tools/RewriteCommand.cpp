// gaibu rewrite: not written yet.
#include "tools/Commands.h"

void AddRewriteCommand(CLI::App& app, int& status) {
    auto* sub = app.add_subcommand("rewrite", "(not yet available)");
    sub->callback([&status] { status = 1; });
}
