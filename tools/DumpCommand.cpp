// gaibu dump FILE: reads an exchange file into a store and prints the store
// as one JSON object, so that a person writing a program on the library sees
// exactly what the host handed over.
//
// The output is streamed record by record; the store itself is the only
// thing of the drawing's size held in memory.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "gaibu/JwwFields.h"
#include "gaibu/JwwGaibu.h"
#include "gaibu/JwwKinds.h"
#include "tools/Commands.h"
#include "tools/FileNames.h"
#include "tools/JsonOut.h"
#include "tools/Output.h"
#include "util/CodePage.h"
#include "util/MyFunc.h"

namespace {

// Writes each member f is given as a member of the open object, a record as
// an object of its own members, in the order and with the names of
// JwwFields.h.
struct TJsonMembers {
    TJsonOut& j;

    void operator()(std::string_view k, int32_t v) const { j.Int(k, v); }
    void operator()(std::string_view k, double v) const { j.Real(k, v); }
    void operator()(std::string_view k, bool v) const { j.Bool(k, v); }
    void operator()(std::string_view k, const std::u16string& v) const { j.String(k, v); }
    template <jww::FieldRecord R>
    void operator()(std::string_view k, const R& r) const {
        j.Key(k);
        Object(r);
    }
    // A record as an object that is not a member (an element of an array).
    template <jww::FieldRecord R>
    void Object(const R& r) const {
        j.BeginObject();
        jww::VisitFields(*this, r);
        j.EndObject();
    }
};

// The record `no` of one kind's array, when the order list names a valid
// one; an entry that names none (which a sound store never holds) keeps only
// its kind and index rather than reading outside the array.
template <class A>
void Record(TJsonOut& j, const A& arr, int32_t count, int32_t no) {
    if (no >= 0 && no < count && static_cast<std::size_t>(no) < arr.size())
        jww::VisitFields(TJsonMembers{j}, arr[static_cast<std::size_t>(no)]);
}

// The requested line break puts each entity on a line of its own. Kind and index are written
// before the lookup, so they appear even when Record adds nothing.
void Entity(TJsonOut& j, const TJGdata& d, const TJwwEntNo& e) {
    j.Newline();
    j.BeginObject();
    j.Int("kind", e.yn);
    j.Int("index", e.no);
    // The generic lambda is instantiated for each array type VisitKind passes it, and the element
    // type then selects the Fields overload at compile time. A new kind therefore needs an
    // overload of its own.
    jww::VisitKind(d, e.yn,
                   [&](auto, const auto& arr, int32_t count) { Record(j, arr, count, e.no); });
    j.EndObject();
}

// Entry i of a table the store sizes itself, or the cleared value when the
// table is shorter than it should be.
template <class A>
auto At(const A& arr, std::size_t i) {
    using T = std::remove_cvref_t<decltype(arr[0])>;
    // The result is a copy, because one branch is a temporary; a reference to it would dangle.
    // With 3 entries, index 2 gives the stored value and index 3 a value-initialised one.
    return i < arr.size() ? arr[i] : T{};
}

void DumpStore(TJsonOut& j, const TJGdata& d) {
    j.BeginObject();
    j.Newline();
    j.Bool("MojiCode", d.MojiCode);
    j.Newline();
    j.Real("Jikukaku", d.Jikukaku);
    j.Newline();
    j.String("ZumenFile", d.ZumenFile);
    j.Newline();
    j.Key("LGrpScale");
    j.BeginArray();
    for (double v : d.LGrpScale) j.Real(v);
    j.EndArray();
    j.Newline();
    j.Real("ZumenXsize", d.ZumenXsize);
    j.Newline();
    j.Real("ZumenYsize", d.ZumenYsize);
    j.Newline();
    j.Key("Mojisyu");
    j.BeginArray();
    for (std::size_t k = 1; k <= 10; ++k) TJsonMembers{j}.Object(d.Mojisyu[k]);
    j.EndArray();
    j.Newline();
    j.Key("RGB");
    j.BeginArray();
    for (std::size_t k = 1; k <= 356; ++k) j.Int(d.RGB[k]);
    j.EndArray();
    j.Newline();
    j.Bool("Zusun", d.Zusun);
    j.Newline();
    j.Real("AreaX1", d.AreaX1);
    j.Real("AreaY1", d.AreaY1);
    j.Real("AreaX2", d.AreaX2);
    j.Real("AreaY2", d.AreaY2);
    j.Newline();
    j.Int("CurLGrp", d.CurLGrp);
    j.Int("CurLay", d.CurLay);
    j.Int("CurCol", d.CurCol);
    j.Int("CurLtp", d.CurLtp);
    j.Int("CurWid", d.CurWid);
    j.Int("CurMjs", d.CurMjs);
    j.Real("CurMjsW", d.CurMjsW);
    j.Real("CurMjsH", d.CurMjsH);
    j.Real("CurMjsD", d.CurMjsD);
    j.Int("CurMjsC", d.CurMjsC);
    j.String("CurFont", d.CurFont);
    j.Newline();
    j.Key("IPoints");
    j.BeginArray();
    for (std::size_t k = 0; k < 100; ++k) TJsonMembers{j}.Object(At(d.IPoints, k));
    j.EndArray();
    j.Newline();
    j.Int("IPointN", d.IPointN);
    j.Bool("WidF", d.WidF);
    j.Newline();
    j.Key("LGrpStat");
    j.BeginArray();
    for (std::size_t k = 0; k < 16; ++k) j.Int(At(d.LGrpStat, k));
    j.EndArray();
    j.Newline();
    j.Key("LGrpName");
    j.BeginArray();
    for (std::size_t k = 0; k < 16; ++k) j.String(At(d.LGrpName, k));
    j.EndArray();
    j.Newline();
    j.Key("LayStat");
    j.BeginArray();
    for (std::size_t k = 0; k < 256; ++k) j.Int(At(d.LayStat, k));
    j.EndArray();
    j.Newline();
    j.Key("LayName");
    j.BeginArray();
    for (std::size_t k = 0; k < 256; ++k) j.String(At(d.LayName, k));
    j.EndArray();
    j.Newline();
    j.Int("EntN", d.EntN);
    j.Newline();
    j.Key("counts");
    j.BeginObject();
    jww::ForEachKind(d, [&](auto kind, const auto&, int32_t count) {
        j.Int(std::string(jww::KindArrayName(static_cast<int32_t>(kind.value))) + "N", count);
    });
    j.EndObject();
    j.Newline();
    TJsonMembers{j}("EntSunLine", d.EntSunLine);
    j.Newline();
    j.Key("entities");
    j.BeginArray();
    const std::size_t n =
        d.EntN > 0 ? std::min(static_cast<std::size_t>(d.EntN), d.EntNo.size()) : 0;
    for (std::size_t k = 0; k < n; ++k) Entity(j, d, d.EntNo[k]);
    j.Newline();
    j.EndArray();
    j.Newline();
    j.EndObject();
    j.LineEnd();
}

int RunDump(const std::string& file, const std::string& output) {
    const std::u16string path = FromUtf8(file);
    for (const auto& fault :
         {InputFault(file), output.empty() ? std::nullopt : OutputFault(output)}) {
        if (fault) {
            Complain("gaibu dump: " + *fault);
            return 2;
        }
    }
    auto store = std::make_unique<TJGdata>();
    if (!store->OpenTempFile(path)) {
        Complain("gaibu dump: " + file + ": cannot be read");
        return 2;
    }
    TCommandOutput sink(output);
    TJsonOut j([&sink](std::string_view block) { return sink.Write(block); });
    DumpStore(j, *store);
    if (!j.Flush() || !sink.Finish()) {
        Complain("gaibu dump: cannot write " + (sink.ToFile() ? output : "the output"));
        return 2;
    }
    return 0;
}

}  // namespace

void AddDumpCommand(CLI::App& app, int& status) {
    auto* sub = app.add_subcommand("dump", "Print the store read from an exchange file as JSON");
    auto file = std::make_shared<std::string>();
    auto output = std::make_shared<std::string>();
    sub->add_option("-o,--output", *output,
                    "write the JSON to this file, whole or not at all, instead of to standard "
                    "output");
    sub->add_option("FILE", *file, "exchange file (JWC_TEMP.TXT)")->required();
    sub->footer(std::string(kOutputOptionNote) + "\n" + kOutputNamesNote);
    sub->callback([&status, file, output] { status = RunDump(*file, *output); });
}
