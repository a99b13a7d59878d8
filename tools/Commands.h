// The subcommands of gaibu. Each Add...Command registers its subcommand on
// the application; when the subcommand runs, its callback stores the process
// exit status in `status` (0 success, 2 input or output file problem).
#pragma once

#include <CLI/CLI.hpp>

void AddDumpCommand(CLI::App& app, int& status);
void AddCountCommand(CLI::App& app, int& status);
void AddRewriteCommand(CLI::App& app, int& status);
void AddRenderCommand(CLI::App& app, int& status);
void AddTallyCommand(CLI::App& app, int& status);
void AddCheckCommand(CLI::App& app, int& status);
