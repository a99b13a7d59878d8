// gaibu rewrite: reads an exchange file, writes every entity back (blocks
// excepted) with optional forced attributes, and saves the result file.
#include <cstdint>
#include <memory>
#include <string>

#include "gaibu/JwwGaibu.h"
#include "tools/Commands.h"
#include "tools/FileNames.h"
#include "tools/Output.h"
#include "util/CodePage.h"
#include "util/MyFunc.h"

namespace {

// Turns a stored drawing into a result file: the command line parser fills the options, and
// RunRewrite checks both names, loads the input into one TJGdata, prepares it, has it write the
// entities with the forced attributes and saves the result. That one object carries the state from
// reading to saving, so the order of its calls matters. The exit status is 0, or 2 after a message
// on standard error.
struct TRewriteOptions {
    std::string in;
    std::string out;
    bool polylines = false;
    // -1 keeps what is stored; see the option texts.
    int32_t layerGroup = -1;
    int32_t layer = -1;
    int32_t colour = -1;
    int32_t lineType = -1;
    int32_t width = -1;
    int32_t textColour = -1;
    int32_t textBase = -1;
    int32_t solidRgb = -1;
};

int RunRewrite(const TRewriteOptions& o) {
    const std::u16string in = FromUtf8(o.in);
    const std::u16string out = FromUtf8(o.out);
    // Names first: a mistake there costs no reading, and a kill while
    // reading leaves an old result as it was.
    for (const auto& fault : {InputFault(o.in), OutputFault(o.out)}) {
        // Both checks have already run when the loop starts, because the list is built first. With
        // two bad names only the input's fault is reported.
        if (fault) {
            Complain("gaibu rewrite: " + *fault);
            return 2;
        }
    }
    auto d = std::make_unique<TJGdata>();
    d->OpenTempFile(in);
    d->S_Init();
    // Both calls take the same eight int32_t values in the same order, so a swapped pair would
    // still compile. A -1 is passed on like any other value; nothing here filters it.
    if (o.polylines)
        d->S_EntAllp(o.layerGroup, o.layer, o.colour, o.lineType, o.width, o.textColour, o.textBase,
                     o.solidRgb);
    else
        d->S_EntAll(o.layerGroup, o.layer, o.colour, o.lineType, o.width, o.textColour, o.textBase,
                    o.solidRgb);
    if (!d->SaveTempFile(out)) {
        Complain("gaibu rewrite: cannot write " + o.out);
        return 2;
    }
    return 0;
}

}  // namespace

void AddRewriteCommand(CLI::App& app, int& status) {
    // Shared, because the callback holds its own copy of the pointer and runs during parsing,
    // after this function has returned. status is held by reference, so the caller's variable must
    // live until then.
    auto opt = std::make_shared<TRewriteOptions>();
    auto* sub = app.add_subcommand(
        "rewrite", "Write every entity of IN back as commands into the result file OUT");
    sub->add_option("IN", opt->in, "exchange file to read")->required();
    sub->add_option("OUT", opt->out, "result file to write, or a device or a pipe")->required();
    sub->add_flag("--polylines", opt->polylines,
                  "write the lines of each polyline together as one polyline block");
    sub->add_option("--layer-group", opt->layerGroup,
                    "force this layer group (0..15; other values keep the stored one)")
        ->capture_default_str();
    sub->add_option("--layer", opt->layer,
                    "force this layer (0..15; other values keep the stored one)")
        ->capture_default_str();
    sub->add_option("--colour", opt->colour,
                    "force this line, point or solid colour (-1 keeps; 10 on solids selects "
                    "--solid-rgb)")
        ->capture_default_str();
    sub->add_option("--line-type", opt->lineType, "force this line type (-1 keeps)")
        ->capture_default_str();
    sub->add_option("--width", opt->width, "force this line width (-1 keeps)")
        ->capture_default_str();
    sub->add_option("--text-colour", opt->textColour,
                    "force this text colour, with the free text style (-1 keeps)")
        ->capture_default_str();
    sub->add_option("--text-base", opt->textBase, "force this text base code (-1 keeps)")
        ->capture_default_str();
    // Red sits in the lowest byte: r 255, g 128, b 0 is 255 + 128*256 = 33023.
    sub->add_option("--solid-rgb", opt->solidRgb,
                    "solid RGB colour r + g*256 + b*65536, used with --colour 10")
        ->capture_default_str();
    sub->footer(std::string(kOutputNamesNote) +
                "\nA file of OUT's name goes when the save begins, so that the host never\n"
                "takes an old result for the new one; stopped while it still reads IN,\n"
                "rewrite leaves the old result as it was.");
    sub->callback([opt, &status] { status = RunRewrite(*opt); });
}
