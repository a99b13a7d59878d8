// Test access to the private running state of TJGdata.
// Tests read and set the running attribute state and feed single lines to
// the line reader through these accessors.
#pragma once

#include <cstdint>
#include <string_view>

#include "gaibu/JwwGaibu.h"

namespace jww::detail {

struct TJGdataAccess {
    static auto& w_FlgLGrp(TJGdata& d) { return d.w_FlgLGrp; }
    static auto& w_FlgLay(TJGdata& d) { return d.w_FlgLay; }
    static auto& w_FlgCol(TJGdata& d) { return d.w_FlgCol; }
    static auto& w_FlgLtp(TJGdata& d) { return d.w_FlgLtp; }
    static auto& w_FlgWid(TJGdata& d) { return d.w_FlgWid; }
    static auto& w_FlgMjs(TJGdata& d) { return d.w_FlgMjs; }
    static auto& w_FlgMbs(TJGdata& d) { return d.w_FlgMbs; }
    static auto& w_FlgFont(TJGdata& d) { return d.w_FlgFont; }
    static auto& w_FlgPCol(TJGdata& d) { return d.w_FlgPCol; }
    static auto& w_FlgSCol(TJGdata& d) { return d.w_FlgSCol; }
    static auto& w_IPNo(TJGdata& d) { return d.w_IPNo; }
    static auto& w_LGrp(TJGdata& d) { return d.w_LGrp; }
    static auto& w_Lay(TJGdata& d) { return d.w_Lay; }
    static auto& w_Col(TJGdata& d) { return d.w_Col; }
    static auto& w_Ltp(TJGdata& d) { return d.w_Ltp; }
    static auto& w_Wid(TJGdata& d) { return d.w_Wid; }
    static auto& w_Mjs(TJGdata& d) { return d.w_Mjs; }
    static auto& w_MjsW(TJGdata& d) { return d.w_MjsW; }
    static auto& w_MjsH(TJGdata& d) { return d.w_MjsH; }
    static auto& w_MjsD(TJGdata& d) { return d.w_MjsD; }
    static auto& w_MjsC(TJGdata& d) { return d.w_MjsC; }
    static auto& w_Mbs(TJGdata& d) { return d.w_Mbs; }
    static auto& w_Font(TJGdata& d) { return d.w_Font; }
    static auto& w_Attr(TJGdata& d) { return d.w_Attr; }
    static auto& w_CrvNo(TJGdata& d) { return d.w_CrvNo; }
    static auto& w_CrvFl(TJGdata& d) { return d.w_CrvFl; }
    static auto& w_DimFl(TJGdata& d) { return d.w_DimFl; }
    static auto& w_PtCol(TJGdata& d) { return d.w_PtCol; }
    static auto& w_SlCol(TJGdata& d) { return d.w_SlCol; }

    static void ReadTempLine(TJGdata& d, std::u16string_view s) { d.ReadTempLine(s); }
    // An empty record of kind 1..15, as the reader and the adders append
    // one; -1 for any other number.
    static int32_t AppendEnt(TJGdata& d, int32_t kind) {
        return d.AppendEnt(static_cast<TJwwKind>(kind));
    }
};

}  // namespace jww::detail

using jww::detail::TJGdataAccess;
