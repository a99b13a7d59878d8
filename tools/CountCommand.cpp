// gaibu count: not written yet.
#include "tools/Commands.h"

void AddCountCommand(CLI::App& app, int& status) {
    auto* sub = app.add_subcommand("count", "(not yet available)");
    sub->callback([&status] { status = 1; });
}
