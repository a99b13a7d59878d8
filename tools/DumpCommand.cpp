// gaibu dump FILE: reads an exchange file into a store and prints the store
// as one JSON object, so that a person writing a program on the library sees
// exactly what the host handed over.
//
// The output is streamed record by record; the store itself is the only
// thing of the drawing's size held in memory.
#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>

#include "gaibu/JwwGaibu.h"
#include "gaibu/JwwKinds.h"
#include "tools/Commands.h"
#include "tools/JsonOut.h"
#include "tools/Output.h"
#include "util/CodePage.h"
#include "util/MyFunc.h"

namespace {

// Reads one exchange file into a store and writes it to standard output as a single JSON object,
// with the settings and tables first and the entities last. DumpStore walks the store in a fixed
// order. For an entry of EntNo, Entity picks the record array by kind, Record checks the index,
// and the Fields overload for the record's type writes the members, starting with the attribute
// object made here. They all append to one TJsonOut, which passes blocks to Print as its buffer
// fills. A failed write stays noted in the writer until RunDump asks for it at the end.
void Att(TJsonOut& j, const TJwwEntAttr& a) {
    j.Key("att");
    j.BeginObject();
    j.Int("IPNo", a.IPNo);
    j.Int("LGrp", a.LGrp);
    j.Int("Lay", a.Lay);
    j.Int("Col", a.Col);
    j.Int("Ltp", a.Ltp);
    j.Int("Wid", a.Wid);
    j.Int("Attr", a.Attr);
    j.EndObject();
}

// The members of a record; the caller opens and closes its object.
void Fields(TJsonOut& j, const TJwwEntLine& e) {
    Att(j, e.att);
    j.Int("CrvNo", e.CrvNo);
    j.Real("x1", e.x1);
    j.Real("y1", e.y1);
    j.Real("x2", e.x2);
    j.Real("y2", e.y2);
}
void Fields(TJsonOut& j, const TJwwEntCircle& e) {
    Att(j, e.att);
    j.Real("cx", e.cx);
    j.Real("cy", e.cy);
    j.Real("cr", e.cr);
}
void Fields(TJsonOut& j, const TJwwEntArc& e) {
    Att(j, e.att);
    j.Real("cx", e.cx);
    j.Real("cy", e.cy);
    j.Real("cr", e.cr);
    j.Real("sa", e.sa);
    j.Real("ea", e.ea);
    j.Real("he", e.he);
    j.Real("ka", e.ka);
}
void Fields(TJsonOut& j, const TJwwEntText& e) {
    Att(j, e.att);
    j.Int("no", e.no);
    j.Int("cc", e.cc);
    j.Int("cn", e.cn);
    j.Real("mw", e.mw);
    j.Real("mh", e.mh);
    j.Real("md", e.md);
    j.Real("x1", e.x1);
    j.Real("y1", e.y1);
    j.Real("x2", e.x2);
    j.Real("y2", e.y2);
    j.String("fo", e.fo);
    j.String("st", e.st);
}
void Fields(TJsonOut& j, const TJwwEntPnt& e) {
    Att(j, e.att);
    j.Real("px", e.px);
    j.Real("py", e.py);
}
void Fields(TJsonOut& j, const TJwwEntMark& e) {
    Att(j, e.att);
    j.Real("px", e.px);
    j.Real("py", e.py);
    j.Real("bai", e.bai);
    j.Real("ang", e.ang);
    j.Int("cod", e.cod);
}
// Both parts go through the Fields overloads of their own types, so each nested object carries an
// att besides the outer one. As this is not a template, those overloads must be declared above it.
void Fields(TJsonOut& j, const TJwwEntDim& e) {
    Att(j, e.att);
    j.Key("lin");
    j.BeginObject();
    Fields(j, e.lin);
    j.EndObject();
    j.Key("txt");
    j.BeginObject();
    Fields(j, e.txt);
    j.EndObject();
}
void Fields(TJsonOut& j, const TJwwEntBlk& e) {
    Att(j, e.att);
    j.Real("px", e.px);
    j.Real("py", e.py);
    j.String("nam", e.nam);
}
void Fields(TJsonOut& j, const TJwwEntSld2& e) {
    Att(j, e.att);
    j.Int("Color", e.Color);
    j.Real("x1", e.x1);
    j.Real("y1", e.y1);
    j.Real("x2", e.x2);
    j.Real("y2", e.y2);
}
void Fields(TJsonOut& j, const TJwwEntSld3& e) {
    Att(j, e.att);
    j.Int("Color", e.Color);
    j.Real("x1", e.x1);
    j.Real("y1", e.y1);
    j.Real("x2", e.x2);
    j.Real("y2", e.y2);
    j.Real("x3", e.x3);
    j.Real("y3", e.y3);
}
void Fields(TJsonOut& j, const TJwwEntSld4& e) {
    Att(j, e.att);
    j.Int("Color", e.Color);
    j.Real("x1", e.x1);
    j.Real("y1", e.y1);
    j.Real("x2", e.x2);
    j.Real("y2", e.y2);
    j.Real("x3", e.x3);
    j.Real("y3", e.y3);
    j.Real("x4", e.x4);
    j.Real("y4", e.y4);
}
// The members both curved solids share, in the same order for both. The auto parameter makes this
// a template that takes either record type by its member names; each caller then adds its own last
// member, fl or ri.
void CurvedSolidHead(TJsonOut& j, const auto& e) {
    Att(j, e.att);
    j.Int("Color", e.Color);
    j.Real("cx", e.cx);
    j.Real("cy", e.cy);
    j.Real("cr", e.cr);
    j.Real("he", e.he);
    j.Real("ka", e.ka);
    j.Real("sa", e.sa);
    j.Real("da", e.da);
}
void Fields(TJsonOut& j, const TJwwEntSldC& e) {
    CurvedSolidHead(j, e);
    j.Int("fl", e.fl);
}
void Fields(TJsonOut& j, const TJwwEntSldD& e) {
    CurvedSolidHead(j, e);
    j.Real("ri", e.ri);
}

// The record `no` of one kind's array, when the order list names a valid
// one; an entry that names none (which a sound store never holds) keeps only
// its kind and index rather than reading outside the array.
template <class A>
void Record(TJsonOut& j, const A& arr, int32_t count, int32_t no) {
    // The sign is tested first because the cast would turn -1 into a huge index. Both limits
    // count: with count 5, index 5 is refused even if the array is longer, and a count larger than
    // the array cannot lead past its end. The Fields overloads must stay above this template,
    // since argument-dependent lookup does not search the unnamed namespace.
    if (no >= 0 && no < count && static_cast<std::size_t>(no) < arr.size())
        Fields(j, arr[static_cast<std::size_t>(no)]);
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

// Newline only sets a flag: the break comes out after the comma and before the next member, so
// these calls stand in front of what they move to a new line.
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
    // Entry 0 is left out, so the first element printed is Mojisyu[1]. The table is indexed
    // directly, not through At, and must hold at least 11 entries.
    for (std::size_t k = 1; k <= 10; ++k) {
        const TJwwMojisyu& m = d.Mojisyu[k];
        j.BeginObject();
        j.Real("W", m.W);
        j.Real("H", m.H);
        j.Real("D", m.D);
        j.Int("C", m.C);
        j.EndObject();
    }
    j.EndArray();
    j.Newline();
    j.Key("RGB");
    j.BeginArray();
    // Also counted from 1: element 0 of the printed array is RGB[1]. The table needs at least 357
    // entries.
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
    // The loop bound is fixed and At fills any gap, so the array has 100 elements whatever the
    // table's size, and the position in the output equals the index in the store.
    for (std::size_t k = 0; k < 100; ++k) {
        const TJwwIndPoint p = At(d.IPoints, k);
        j.BeginObject();
        j.Bool("flg", p.flg);
        j.Real("x", p.x);
        j.Real("y", p.y);
        j.Int("sta", p.sta);
        j.EndObject();
    }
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
    // Written as stored, even if the entity list below turns out shorter.
    j.Int("EntN", d.EntN);
    j.Newline();
    j.Key("counts");
    j.BeginObject();
    j.Int("EntLineN", d.EntLineN);
    j.Int("EntCircN", d.EntCircN);
    j.Int("EntArcN", d.EntArcN);
    j.Int("EntTextN", d.EntTextN);
    j.Int("EntPntN", d.EntPntN);
    j.Int("EntMarkN", d.EntMarkN);
    j.Int("EntDimN", d.EntDimN);
    j.Int("EntBlkN", d.EntBlkN);
    j.Int("EntSld2N", d.EntSld2N);
    j.Int("EntSld3N", d.EntSld3N);
    j.Int("EntSld4N", d.EntSld4N);
    j.Int("EntSldCN", d.EntSldCN);
    j.Int("EntSldEN", d.EntSldEN);
    j.Int("EntSldON", d.EntSldON);
    j.Int("EntSldGN", d.EntSldGN);
    j.EndObject();
    j.Newline();
    j.Key("EntSunLine");
    j.BeginObject();
    Fields(j, d.EntSunLine);
    j.EndObject();
    j.Newline();
    j.Key("entities");
    j.BeginArray();
    // The smaller of the stated count and the real length: EntN 7 with 5 entries gives 5. Zero or
    // a negative EntN gives 0, tested before the cast to an unsigned type.
    const std::size_t n =
        d.EntN > 0 ? std::min(static_cast<std::size_t>(d.EntN), d.EntNo.size()) : 0;
    for (std::size_t k = 0; k < n; ++k) Entity(j, d, d.EntNo[k]);
    // Puts the closing bracket on its own line, also when the list is empty.
    j.Newline();
    j.EndArray();
    j.Newline();
    j.EndObject();
    // Newline would wait for a next member that never comes, so the final break is appended at
    // once.
    j.LineEnd();
}

// Returns the exit status: 0 on success, 2 on any failure. The UTF-8 name is kept for the
// messages, the UTF-16 path for the file calls.
int RunDump(const std::string& file) {
    const std::u16string path = FromUtf8(file);
    if (!ExistFile(path)) {
        Complain("gaibu dump: " + file + ": no such file");
        return 2;
    }
    auto store = std::make_unique<TJGdata>();
    if (!store->OpenTempFile(path)) {
        Complain("gaibu dump: " + file + ": cannot be read");
        return 2;
    }
    TJsonOut j(Print);
    DumpStore(j, *store);
    // Two buffers are emptied in order, the writer's into Print and then the console's own. The
    // writer's destructor also flushes but drops the result, so a failure of the last block can
    // only be reported from here.
    if (!j.Flush() || !FlushOutput()) {
        Complain("gaibu dump: cannot write the output");
        return 2;
    }
    return 0;
}

}  // namespace

void AddDumpCommand(CLI::App& app, int& status) {
    auto* sub = app.add_subcommand("dump", "Print the store read from an exchange file as JSON");
    auto file = std::make_shared<std::string>();
    sub->add_option("FILE", *file, "exchange file (JWC_TEMP.TXT)")->required();
    // The callback runs after this function has returned, so it holds a share of the string the
    // option was bound to. The status is held by reference and must outlive the parsing.
    sub->callback([&status, file] { status = RunDump(*file); });
}
