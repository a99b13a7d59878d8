// The store's own operations: construction, initial values, the entity order
// list and the appending of records, and the reset of the running attribute
// state before writing.
#include "gaibu/JwwGaibu.h"
#include "gaibu/JwwKinds.h"
#include "gaibu/rules/AttrRules.h"
#include "gaibu/store/StoreGrowth.h"

namespace {

// The font name S_Init puts into w_Font; the reader's CurFont starts empty instead.
const char16_t kDefaultFont[] = u"<ＭＳ ゴシック>";

using jww::detail::GrowFor;

}  // namespace

TJGdata::TJGdata() { DataInit(); }

TJGdata::~TJGdata() { DataFree(); }

void TJGdata::DataInit() {
    // The writer's state as S_Init leaves it, and the reader's own on top.
    S_Init();
    w_IPNo = 0;
    w_Attr = 0;
    w_CrvNo = 0;
    w_CrvFl = false;
    w_DimFl = false;

    MojiCode = false;
    Jikukaku = 0.0;
    ZumenFile.clear();
    LGrpScale.fill(1.0);
    ZumenXsize = 1189.0;
    ZumenYsize = 841.0;
    for (auto& m : Mojisyu) m = TJwwMojisyu{3.0, 3.0, 0.0, 2};
    Mojisyu[0] = TJwwMojisyu{};
    // RGB is left as it is.
    Zusun = false;
    AreaX1 = AreaY1 = AreaX2 = AreaY2 = 0.0;

    CurLGrp = 0;
    CurLay = 0;
    CurCol = 1;
    CurLtp = 1;
    CurWid = 0;
    CurMjs = 1;
    CurMjsW = 2.0;
    CurMjsH = 2.0;
    CurMjsD = 0.0;
    CurMjsC = 1;
    CurFont.clear();

    IPoints.clear();
    IPoints.SetLength(100);
    IPointN = 0;
    WidF = false;
    LGrpStat.clear();
    LGrpStat.SetLength(16);
    LGrpName.clear();
    LGrpName.SetLength(16);
    LayStat.clear();
    LayStat.SetLength(256);
    LayName.clear();
    LayName.SetLength(256);

    EntN = 0;
    EntNo.clear();
    jww::ForEachKind(*this, [](auto, auto& arr, int32_t& count) {
        count = 0;
        arr.clear();
    });
    EntSunLine = TJwwEntLine{};
    EntSunLine.att = TJwwEntAttr{0, 0, 0, 1, 1, 0, 0};
    EntSunLine.CrvNo = 0;
    EntSunLine.x1 = 0.0;
    EntSunLine.y1 = 0.0;
    EntSunLine.x2 = 1.0;
    EntSunLine.y2 = 0.0;
    t_MemN = 0;
    t_Mem.clear();
    t_PLineN = 0;
    t_PLine.clear();
    aCol = 0;
    aSCol = 0;
}

void TJGdata::DataFree() {
    LGrpStat.clear();
    LGrpName.clear();
    LayStat.clear();
    LayName.clear();
    IPoints.clear();
    EntNo.clear();
    // The counts stay as they are, EntN too.
    jww::ForEachKind(*this, [](auto, auto& arr, int32_t) { arr.clear(); });
    t_Mem.clear();
    t_PLine.clear();
}

void TJGdata::SetEntNo(int32_t a_yn, int32_t a_no) { jww::detail::AddToOrder(*this, a_yn, a_no); }

void TJGdata::SetEntAttr(TJwwEntAttr& at) { at = jww::rules::TRunningState::EntAttr(*this); }

void TJGdata::CopyEntAttr(TJwwEntAttr& a1, const TJwwEntAttr& a2) { a1 = a2; }

void TJGdata::S_Init() {
    w_FlgLGrp = w_FlgLay = w_FlgCol = w_FlgLtp = w_FlgWid = w_FlgMjs = true;
    w_FlgMbs = w_FlgFont = w_FlgPCol = w_FlgSCol = true;
    w_LGrp = 0;
    w_Lay = 0;
    w_Col = 1;
    w_Ltp = 1;
    w_Wid = 0;
    w_Mjs = 1;
    w_MjsW = 2.0;
    w_MjsH = 2.0;
    w_MjsD = 0.0;
    w_MjsC = 1;
    w_Mbs = 0;
    w_Font = kDefaultFont;
    w_PtCol = 1;
    w_SlCol = 0;
}

void jww::detail::EmptyEntities(TJGdata& d) noexcept {
    // Entries past a count were never written: only they and the ones
    // below it can hold anything.
    auto empty = [](auto& arr, int32_t& count) {
        // A negative count would turn into a huge size_t in the cast, so it is taken as 0.
        arr.ResetFirst(count > 0 ? static_cast<std::size_t>(count) : 0);
        count = 0;
    };
    empty(d.EntNo, d.EntN);
    ForEachKind(d, [&](auto, auto& arr, int32_t& count) { empty(arr, count); });
}

int32_t TJGdata::AppendEnt(TJwwKind kind) {
    int32_t idx = -1;
    jww::VisitKind(*this, static_cast<int32_t>(kind), [&](auto k, auto& arr, int32_t& count) {
        jww::detail::AppendOf(*this, k.value, arr, count);
        idx = count - 1;
    });
    return idx;
}
