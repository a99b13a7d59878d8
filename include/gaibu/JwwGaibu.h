// JwwGaibu: the drawing data store of an external program of the host CAD
// program, its exchange-file reader, its command writer, re-emission of stored
// entities and the adders.
//
// Calling order for a program that writes results:
//   OpenTempFile(path); S_Init(); optional A_ setters and adders;
//   S_ attribute and entity commands or S_EntAll / S_EntAllp; SaveTempFile(out).
//
// Texts are UTF-16 code units (std::u16string). No operation throws for bad
// input or reports an error code: each answers with a defined value.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "gaibu/DynArray.h"
#include "gaibu/JwwRecords.h"
#include "gaibu/TextLines.h"

namespace jww::detail {
class TJwwReader;      // the exchange-file reader (gaibu/read/)
struct TJGdataAccess;  // the tests' access to the running state; not installed
}  // namespace jww::detail
namespace jww::rules {
struct TRunningState;  // the running state as the shared rules read it (gaibu/rules/)
}  // namespace jww::rules

class TJGdata {
public:
    // Create: every field zero-filled, then DataInit.
    TJGdata();
    // Destroy: DataFree, then release.
    virtual ~TJGdata();
    TJGdata(const TJGdata&) = delete;
    TJGdata& operator=(const TJGdata&) = delete;

    // ---- the store's own operations ----------------------------------------
    void DataInit();
    void DataFree();
    void SetEntNo(int32_t a_yn, int32_t a_no);
    void SetEntAttr(TJwwEntAttr& at);
    void CopyEntAttr(TJwwEntAttr& a1, const TJwwEntAttr& a2);
    void S_Init();
    // Reads the exchange file into the store; answers whether it was read.
    bool OpenTempFile(const std::u16string& fn);
    // Reads the exchange file as OpenTempFile does, but hands its entities
    // over part by part, for a program that needs each entity once
    // (counting, converting) and not the whole drawing at once: the store
    // then holds a part at a time, whatever the size of the file.
    //
    // Every line is applied as OpenTempFile applies it. After a line that
    // leaves at least `partEntities` entities in the store (a value below 1
    // counts as 1), onPart is called with the store; then the order list
    // and every kind's records are emptied (EntN and every Ent*N back to
    // 0), their memory kept for the next part. Everything else stays as a
    // whole read leaves it at that line: settings, tables, layer names,
    // current attributes and the running state (the pending dimension
    // line, the polyline number, the attribute bits), so the next line goes
    // on exactly as in a whole read. A part's order list names the part's
    // own records (the first record of each kind is 0); entities already in
    // the store belong to the first part. MojiCode is set before the first
    // call.
    //
    // After the last line onPart is called once more, always, with the rest,
    // which may hold no entity: only this call sees the settings and tables
    // of lines after the last part, and it tells the caller the file is
    // through. The store keeps this last part.
    //
    // Answers whether the file was read. A file that is missing or cannot
    // be opened answers false without a call. A read that fails later, or
    // runs out of memory, answers false at once, without the last call;
    // the parts handed over before stand. onPart should not throw; an
    // exception it throws ends the read the same way and goes no further.
    bool OpenTempFileInParts(const std::u16string& fn, int32_t partEntities,
                             const std::function<void(const TJGdata&)>& onPart);

    // ---- output buffer and result file --------------------------------------
    // Appends `s` as it is, a line of the buffer itself included.
    void SendMem(std::u16string_view s);
    void S_Comment(const std::u16string& s);
    void StopJwwGaibu();
    // Writes the result file whole or not at all; answers whether it was written.
    bool SaveTempFile(const std::u16string& fn);

    // ---- attribute commands --------------------------------------------------
    // Each writes its command only when the value differs from the one it
    // wrote last, or when S_Init has been called since.
    //
    // `mode` of S_Col, S_Ltp, S_Mjs and S_PCol (and of A_Col, A_Ltp, A_Mjs
    // and A_PCol): 1 gives the colour or line type as an index, which is
    // mapped to the host's number (colour index 1 .. 9 as they are, 10 on
    // as 101 on; line-type index 1 .. 9 as they are, 10 .. 18 as 11 .. 19,
    // 19 on as 31 on; an index of 0 or below is the exchange file's current
    // colour CurCol or line type CurLtp); any other value gives the host's
    // number itself, unchanged.
    void S_Area();
    void S_LGrp(int32_t lgrp);
    void S_Lay(int32_t lay);
    void S_Col(int32_t col, int32_t mode);
    void S_Ltp(int32_t ltp, int32_t mode);
    void S_Wid(int32_t wid);
    void S_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode);
    void S_Mbs(int32_t mbs);
    void S_Font(const std::u16string& fnt);
    void S_PCol(int32_t col, int32_t mode);
    void S_SCol(int32_t col);
    void S_SColRGB(int32_t r, int32_t g, int32_t b);
    void S_Attr(int32_t att);
    void S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5);
    void S_Attr(int32_t at1, int32_t at2, int32_t at3, int32_t at4, int32_t at5);

    // ---- entity commands -----------------------------------------------------
    void S_Line(double x1, double y1, double x2, double y2);
    void S_PLineStart();
    void S_PLineEnd();
    void S_PLineSet(double px1, double py1, double px2, double py2);
    void S_PLine();
    void S_PLineReset();
    void S_Ten(double x, double y);
    void S_Mark(double x, double y, double bai, double ang, int32_t cod);
    void S_Circle(double x, double y, double r);
    void S_Arc(double x, double y, double r, double sa, double ea, double h, double ka);
    void S_Text(int32_t no, double x1, double y1, double x2, double y2, const std::u16string& m);
    void S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
               double ty2, const std::u16string& m);
    void S_Solid2(double x1, double y1, double x2, double y2);
    void S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3);
    void S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                  double y4);
    void S_SolidC(double x, double y, double r, double h, double ka, double sa, double da,
                  int32_t cod);
    void S_SolidD(double x, double y, double r, double h, double ka, double sa, double da,
                  int32_t cod);
    void S_SolidO(double x, double y, double r, double h, double ka, double sa, double da,
                  double ri);
    void S_SolidG(double x, double y, double r, double h, double ka, double sa, double da,
                  double ri);

    // ---- re-emission of stored entities ---------------------------------------
    // Writes every stored entity in the order of the entity order list, each
    // with the attribute commands it needs ("bz" first when the exchange
    // file had it), then the file's current layer group and layer. Blocks
    // are not written, nor entities their command finds degenerate. The
    // Escape key is asked every 100 entities: held down, it empties the
    // output buffer (StopJwwGaibu) and ends the walk. S_EntAll writes every
    // line on its own; S_EntAllp writes the lines of each polyline of the
    // file (the same CrvNo above 0) together as one polyline block, "pl" to
    // "#", after every other entity.
    //
    // Each parameter forces one attribute on everything written, or keeps
    // what is stored:
    //   a1  layer group: forced when 0 .. 15, kept otherwise
    //   a2  layer: forced when 0 .. 15, kept otherwise
    //   a3  line colour of lines, circles, arcs and dimension lines, point
    //       colour of points and marks, colour of solids, written as given
    //       (mode 0); on a solid, 10 selects the RGB colour a8; -1 keeps
    //   a4  line type of lines, circles, arcs and dimension lines; -1 keeps
    //   a5  line width of lines, circles, arcs, points, marks, dimensions,
    //       two-corner solids and "se" solids; -1 keeps
    //   a6  text colour of texts and dimension texts, which then take the
    //       free style 0 with their stored sizes; -1 keeps the stored style
    //   a7  text base code of texts and dimension texts; -1 keeps
    //   a8  solid RGB colour r + g*256 + b*65536, read only when a3 is 10
    // The attribute commands limit the values as they always do (S_Wid takes
    // a width outside 0 .. 30000 as 0, S_Mbs a code outside 0 .. 8 as 0).
    void S_EntAll(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                  int32_t a7, int32_t a8);
    void S_EntAllp(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                   int32_t a7, int32_t a8);

    // ---- display colours, setters and adders -----------------------------------
    int32_t GetColorDisp(int32_t col) const;
    void A_LGrp(int32_t lgrp);
    void A_Lay(int32_t lay);
    void A_Col(int32_t col, int32_t mode);
    void A_Ltp(int32_t ltp, int32_t mode);
    void A_Wid(int32_t wid);
    void A_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode);
    void A_Mbs(int32_t mbs);
    void A_Font(const std::u16string& fnt);
    void A_PCol(int32_t col, int32_t mode);
    void A_SCol(int32_t col);
    void A_SColRGB(int32_t r, int32_t g, int32_t b);
    void A_Attr(int32_t att);

    void A_Line(double ax1, double ay1, double ax2, double ay2);
    void A_Line(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2);
    void A_Circle(double ax, double ay, double ar);
    void A_Circle(const TJwwEntAttr& at, double ax, double ay, double ar);
    void A_Arc(double ax, double ay, double ar, double asa, double aea, double ah, double aka);
    void A_Arc(const TJwwEntAttr& at, double ax, double ay, double ar, double asa, double aea,
               double ah, double aka);
    void A_Text(int32_t ano, double ax1, double ay1, double ax2, double ay2,
                const std::u16string& am);
    void A_Text(const TJwwEntAttr& at, int32_t ano, double ax1, double ay1, double ax2, double ay2,
                const std::u16string& am);
    void A_Ten(double ax, double ay);
    void A_Ten(const TJwwEntAttr& at, double ax, double ay);
    void A_Mark(double ax, double ay, double abai, double aang, int32_t acod);
    void A_Mark(const TJwwEntAttr& at, double ax, double ay, double abai, double aang,
                int32_t acod);
    void A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
               double ty2, const std::u16string& m);
    void A_Dim(const TJwwEntAttr& at, double lx1, double ly1, double lx2, double ly2, double tx1,
               double ty1, double tx2, double ty2, const std::u16string& m);
    void A_Solid2(double ax1, double ay1, double ax2, double ay2);
    void A_Solid2(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2);
    void A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3);
    void A_Solid3(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2, double ax3,
                  double ay3);
    void A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3,
                  double ax4, double ay4);
    void A_Solid4(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2, double ax3,
                  double ay3, double ax4, double ay4);
    void A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                  int32_t acod);
    void A_SolidC(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                  double asa, double ada, int32_t acod);
    void A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                  int32_t acod);
    void A_SolidD(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                  double asa, double ada, int32_t acod);
    void A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                  double ari);
    void A_SolidO(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                  double asa, double ada, double ari);
    void A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                  double ari);
    void A_SolidG(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                  double asa, double ada, double ari);

private:
    friend class jww::detail::TJwwReader;
    friend struct jww::detail::TJGdataAccess;
    friend struct jww::rules::TRunningState;

    // Running attribute state, shared by the reader (the attributes the next
    // entity receives; the first six flags: no command of the kind seen yet)
    // and the writer (what it wrote last; the ten flags force the next write).
    bool w_FlgLGrp = true;
    bool w_FlgLay = true;
    bool w_FlgCol = true;
    bool w_FlgLtp = true;
    bool w_FlgWid = true;
    bool w_FlgMjs = true;
    bool w_FlgMbs = true;
    bool w_FlgFont = true;
    bool w_FlgPCol = true;
    bool w_FlgSCol = true;
    int32_t w_IPNo = 0;
    int32_t w_LGrp = 0;
    int32_t w_Lay = 0;
    int32_t w_Col = 1;
    int32_t w_Ltp = 1;
    int32_t w_Wid = 0;
    int32_t w_Mjs = 1;
    double w_MjsW = 2.0;
    double w_MjsH = 2.0;
    double w_MjsD = 0.0;
    int32_t w_MjsC = 1;
    int32_t w_Mbs = 0;
    std::u16string w_Font;
    int32_t w_Attr = 0;
    int32_t w_CrvNo = 0;
    bool w_CrvFl = false;
    bool w_DimFl = false;
    int32_t w_PtCol = 1;
    int32_t w_SlCol = 0;

    // Applies one line of the exchange file (without its line end).
    void ReadTempLine(std::u16string_view s);

    // Re-emitters, one per written kind.
    void S_EntLine(int32_t a_no, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
    void S_EntLinep(int32_t a_no, int32_t a_pos, int32_t& a_crv, int32_t a1, int32_t a2, int32_t a3,
                    int32_t a4, int32_t a5);
    void S_EntCirc(int32_t a_no, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
    void S_EntArc(int32_t a_no, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);
    void S_EntText(int32_t a_no, int32_t a1, int32_t a2, int32_t a6, int32_t a7);
    void S_EntPnt(int32_t a_no, int32_t a1, int32_t a2, int32_t a3, int32_t a5);
    void S_EntMark(int32_t a_no, int32_t a1, int32_t a2, int32_t a3, int32_t a5);
    void S_EntDim(int32_t a_no, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                  int32_t a6, int32_t a7);
    void S_EntSld2(int32_t a_no, int32_t a1, int32_t a2, int32_t a3, int32_t a8, int32_t a5);
    void S_EntSld3(int32_t a_no, int32_t a1, int32_t a2, int32_t a3, int32_t a8);
    void S_EntSld4(int32_t a_no, int32_t a1, int32_t a2, int32_t a3, int32_t a8);
    void S_EntSldC(int32_t a_no, int32_t a1, int32_t a2, int32_t a3, int32_t a8);
    void S_EntSldE(int32_t a_no, int32_t a1, int32_t a2, int32_t a3, int32_t a8, int32_t a5);
    void S_EntSldO(int32_t a_no, int32_t a1, int32_t a2, int32_t a3, int32_t a8);
    void S_EntSldG(int32_t a_no, int32_t a1, int32_t a2, int32_t a3, int32_t a8);
    void ReemitEntity(const TJwwEntNo& e, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                      int32_t a5, int32_t a6, int32_t a7, int32_t a8);

public:
    // ---- drawing settings ---------------------------------------------------
    bool MojiCode = false;               // the exchange file was UTF-8 with a byte-order mark
    double Jikukaku = 0.0;               // axis angle ("hk")
    std::u16string ZumenFile;            // drawing file name ("file=")
    std::array<double, 16> LGrpScale{};  // entries 0..15 ("hs")
    double ZumenXsize = 1189.0;          // paper size ("hzs")
    double ZumenYsize = 841.0;
    std::array<TJwwMojisyu, 11> Mojisyu{};  // entries 1..10; entry 0 is unused
    std::array<int32_t, 357> RGB{};         // entries 1..356 ("hrgb"); entry 0 is unused
    bool Zusun = false;                     // "bz"
    double AreaX1 = 0.0, AreaY1 = 0.0, AreaX2 = 0.0, AreaY2 = 0.0;  // "hn"

    // ---- current attributes, from the first command of each kind -----------
    int32_t CurLGrp = 0;
    int32_t CurLay = 0;
    int32_t CurCol = 1;
    int32_t CurLtp = 1;
    int32_t CurWid = 0;
    int32_t CurMjs = 1;
    double CurMjsW = 2.0;
    double CurMjsH = 2.0;
    double CurMjsD = 0.0;
    int32_t CurMjsC = 1;
    std::u16string CurFont;

    // ---- index points, layer tables, entities, buffers ----------------------
    TDynArray<TJwwIndPoint> IPoints;  // length 100, entries 1..99 used
    int32_t IPointN = 0;
    bool WidF = false;                   // the file gave a line width
    TDynArray<int32_t> LGrpStat;         // 16
    TDynArray<std::u16string> LGrpName;  // 16
    TDynArray<int32_t> LayStat;          // 256: group * 16 + layer
    TDynArray<std::u16string> LayName;   // 256
    int32_t EntN = 0;
    TDynArray<TJwwEntNo> EntNo;  // entity order list
    int32_t EntLineN = 0;
    TDynArray<TJwwEntLine> EntLine;
    TJwwEntLine EntSunLine{};  // pending dimension line
    int32_t EntCircN = 0;
    TDynArray<TJwwEntCircle> EntCirc;
    int32_t EntArcN = 0;
    TDynArray<TJwwEntArc> EntArc;
    int32_t EntTextN = 0;
    TDynArray<TJwwEntText> EntText;
    int32_t EntPntN = 0;
    TDynArray<TJwwEntPnt> EntPnt;
    int32_t EntMarkN = 0;
    TDynArray<TJwwEntMark> EntMark;
    int32_t EntDimN = 0;
    TDynArray<TJwwEntDim> EntDim;
    int32_t EntBlkN = 0;
    TDynArray<TJwwEntBlk> EntBlk;
    int32_t EntSld2N = 0;
    TDynArray<TJwwEntSld2> EntSld2;
    int32_t EntSld3N = 0;
    TDynArray<TJwwEntSld3> EntSld3;
    int32_t EntSld4N = 0;
    TDynArray<TJwwEntSld4> EntSld4;
    int32_t EntSldCN = 0;
    TDynArray<TJwwEntSldC> EntSldC;
    int32_t EntSldEN = 0;
    TDynArray<TJwwEntSldC> EntSldE;
    int32_t EntSldON = 0;
    TDynArray<TJwwEntSldD> EntSldO;
    int32_t EntSldGN = 0;
    TDynArray<TJwwEntSldD> EntSldG;
    int32_t t_MemN = 0;
    TTextLines t_Mem;  // the writer's output lines
    int32_t t_PLineN = 0;
    TDynArray<TJwwPLine> t_PLine;  // the writer's pending polyline
    int32_t aCol = 0;              // display colour of the colour last given to an adder
    int32_t aSCol = 0;             // display colour of the solid colour last given

private:
    // Appends an empty record of a kind as every appender does (order list
    // entry, count + 1, growth in steps of 1000, att from SetEntAttr) and
    // answers its index. Only the reader and the adders append, each with
    // the record its command or adder fills in.
    int32_t AppendEnt(TJwwKind kind);
};
