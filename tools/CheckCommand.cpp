// gaibu check [--format text|csv|json] FILE: the drawing's faults, each with
// the number of entities that have it (JSON lists them too, by their place
// in the order list).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "count/Faults.h"
#include "gaibu/JwwGaibu.h"
#include "tools/Commands.h"
#include "tools/JsonOut.h"
#include "tools/Output.h"
#include "tools/TableText.h"
#include "util/CodePage.h"
#include "util/MyFunc.h"
#include "util/platform/Console.h"

namespace {

using namespace jww::tally;

// The defaults stand for options left off the command line. CLI11 writes parsed values straight
// into these fields, so the object has to live until parsing is over.
struct TCheckOptions {
    std::string file;
    std::string format = "text";
    bool noBom = false;
};

// Gives each fault a row, those with a count of zero too, so the table has kFaultCount rows for
// any drawing.
std::string Text(const TFaults& f) {
    std::vector<std::vector<std::u16string>> rows;
    for (int32_t i = 0; i < kFaultCount; ++i) {
        const auto k = static_cast<TFault>(i);
        rows.push_back({std::u16string(FaultCaption(k)), IntToText(f.Count(k))});
    }
    return TextTable(rows, 1);
}

// Lists the same rows as Text, zero counts included, but with the fault's fixed name beside its
// caption and each record ended in CR LF.
std::string Csv(const TFaults& f, bool bom) {
    std::string out = bom ? "\xEF\xBB\xBF" : "";
    out += "fault,name,count\r\n";
    for (int32_t i = 0; i < kFaultCount; ++i) {
        const auto k = static_cast<TFault>(i);
        out += CsvField(std::string(FaultName(k))) + "," + CsvField(ToUtf8(FaultCaption(k))) +
               "," + std::to_string(f.Count(k)) + "\r\n";
    }
    return out;
}

// {"EntN", "faults": [{"fault", "name", "count", "entities"}]}.
std::string Json(int32_t entN, const TFaults& f) {
    TJsonOut j;
    j.BeginObject();
    j.Int("EntN", entN);
    j.Key("faults");
    j.BeginArray();
    for (int32_t i = 0; i < kFaultCount; ++i) {
        const auto k = static_cast<TFault>(i);
        j.Newline();
        j.BeginObject();
        // The name is narrow text and the caption UTF-16. JSON strings are handed over as UTF-16,
        // so the name is converted here, where Csv converts the caption instead.
        j.String("fault", FromUtf8(std::string(FaultName(k))));
        j.String("name", FaultCaption(k));
        j.Int("count", f.Count(k));
        j.Key("entities");
        j.BeginArray();
        // With no members the loop adds nothing, and the fault keeps an empty "entities" array.
        for (int32_t m : f.Members(k)) j.Int(m);
        j.EndArray();
        j.EndObject();
    }
    j.EndArray();
    j.EndObject();
    j.LineEnd();
    return j.Text();
}

// Returns the process exit status. Faults found don't change it: 2 comes only from a missing or
// unreadable input or a failed output.
int RunCheck(const TCheckOptions& o) {
    const std::u16string path = FromUtf8(o.file);
    // Tested before the store is opened, so that a missing file gets its own message and not
    // "cannot be read".
    if (!ExistFile(path)) {
        Complain("gaibu check: " + o.file + ": no such file");
        return 2;
    }
    auto jg = std::make_unique<TJGdata>();
    if (!jg->OpenTempFile(path)) {
        Complain("gaibu check: " + o.file + ": cannot be read");
        return 2;
    }
    const TFaults f = TFaults::Find(*jg);
    std::string out;
    if (o.format == "json") {
        out = Json(jg->EntN, f);
    } else if (o.format == "csv") {
        // The mark is for redirected output. With --format csv, a file or pipe gets EF BB BF
        // first; a console, or any output under --no-bom, starts at "fault,name,count".
        out = Csv(f, !o.noBom && !jww::platform::IsConsole(jww::platform::TStdStream::Out));
    } else {
        out = Text(f);
    }
    // A failed Print skips the flush. The flush counts as well, since 0 must not be returned while
    // output could still fail to go out.
    if (!Print(out) || !FlushOutput()) {
        Complain("gaibu check: cannot write the output");
        return 2;
    }
    return 0;
}

}  // namespace

void AddCheckCommand(CLI::App& app, int& status) {
    auto* sub = app.add_subcommand(
        "check", "List the drawing's faults: entities on one another, overlapping lines, ...");
    // The callback runs after this function has returned. Its copy of the shared pointer keeps the
    // fields alive that the options below are bound to; `status` is held by reference, so the
    // caller's int must outlive the parse.
    auto o = std::make_shared<TCheckOptions>();
    // Any other format is rejected while parsing, so the last branch of RunCheck is reached for
    // "text" alone.
    sub->add_option("--format", o->format, "output format: text (default), csv or json")
        ->check(CLI::IsMember({"text", "csv", "json"}));
    sub->add_flag("--no-bom", o->noBom,
                  "csv: no UTF-8 byte-order mark before the first record (a file or a pipe "
                  "gets one)");
    sub->add_option("FILE", o->file, "exchange file (JWC_TEMP.TXT)")->required();
    sub->footer(
        "Faults: entities lying on one another, with the same attributes and with any;\n"
        "lines overlapping on one line; lines of no length; circles and arcs of no\n"
        "radius; blank texts; layer groups or layers outside 0 to 15. The exit status\n"
        "is 0 whatever was found, 2 when the file cannot be read or the output written.");
    sub->callback([&status, o] { status = RunCheck(*o); });
}
