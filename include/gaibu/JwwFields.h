// Each record's fields, listed once: its members' names and the members
// themselves, for a program that handles every field alike (printing them,
// comparing two stores) and should not list them again.
//
//   VisitFields(f, r)      calls f(name, r.member) for every member of r
//   VisitFields(f, a, b)   calls f(name, a.member, b.member), and so on for
//                          any number of records of one type
//
// in the order the record declares them; `name` is the member's own name, a
// string literal. A record inside a record (att, a dimension's lin and txt)
// is handed over whole, as one member: f goes into it, with VisitFields
// again, where it wants its fields (the concept FieldRecord tells one).
// Const and non-const records alike; f may change the members it is given.
//
// A member added to a record in JwwRecords.h is added to its list here; the
// library's build fails until it is (gaibu/store/FieldListCheck.cpp).
#pragma once

#include <type_traits>

#include "gaibu/JwwRecords.h"

namespace jww {

// The records r..., at least one, are all of type T (const or not).
template <class T, class... R>
concept RecordsOf = sizeof...(R) > 0 && (std::is_same_v<std::remove_const_t<R>, T> && ...);

template <class F, class... R>
requires RecordsOf<TJwwEntAttr, R...>
constexpr void VisitFields(F&& f, R&... r) {
    f("IPNo", r.IPNo...);
    f("LGrp", r.LGrp...);
    f("Lay", r.Lay...);
    f("Col", r.Col...);
    f("Ltp", r.Ltp...);
    f("Wid", r.Wid...);
    f("Attr", r.Attr...);
}

template <class F, class... R>
requires RecordsOf<TJwwEntLine, R...>
constexpr void VisitFields(F&& f, R&... r) {
    f("att", r.att...);
    f("CrvNo", r.CrvNo...);
    f("x1", r.x1...);
    f("y1", r.y1...);
    f("x2", r.x2...);
    f("y2", r.y2...);
}

template <class F, class... R>
requires RecordsOf<TJwwEntCircle, R...>
constexpr void VisitFields(F&& f, R&... r) {
    f("att", r.att...);
    f("cx", r.cx...);
    f("cy", r.cy...);
    f("cr", r.cr...);
}

template <class F, class... R>
requires RecordsOf<TJwwEntArc, R...>
constexpr void VisitFields(F&& f, R&... r) {
    f("att", r.att...);
    f("cx", r.cx...);
    f("cy", r.cy...);
    f("cr", r.cr...);
    f("sa", r.sa...);
    f("ea", r.ea...);
    f("he", r.he...);
    f("ka", r.ka...);
}

template <class F, class... R>
requires RecordsOf<TJwwEntText, R...>
constexpr void VisitFields(F&& f, R&... r) {
    f("att", r.att...);
    f("no", r.no...);
    f("cc", r.cc...);
    f("cn", r.cn...);
    f("mw", r.mw...);
    f("mh", r.mh...);
    f("md", r.md...);
    f("x1", r.x1...);
    f("y1", r.y1...);
    f("x2", r.x2...);
    f("y2", r.y2...);
    f("fo", r.fo...);
    f("st", r.st...);
}

template <class F, class... R>
requires RecordsOf<TJwwEntPnt, R...>
constexpr void VisitFields(F&& f, R&... r) {
    f("att", r.att...);
    f("px", r.px...);
    f("py", r.py...);
}

template <class F, class... R>
requires RecordsOf<TJwwEntMark, R...>
constexpr void VisitFields(F&& f, R&... r) {
    f("att", r.att...);
    f("px", r.px...);
    f("py", r.py...);
    f("bai", r.bai...);
    f("ang", r.ang...);
    f("cod", r.cod...);
}

template <class F, class... R>
requires RecordsOf<TJwwEntDim, R...>
constexpr void VisitFields(F&& f, R&... r) {
    f("att", r.att...);
    f("lin", r.lin...);
    f("txt", r.txt...);
}

template <class F, class... R>
requires RecordsOf<TJwwEntBlk, R...>
constexpr void VisitFields(F&& f, R&... r) {
    f("att", r.att...);
    f("px", r.px...);
    f("py", r.py...);
    f("nam", r.nam...);
}

template <class F, class... R>
requires RecordsOf<TJwwEntSld2, R...>
constexpr void VisitFields(F&& f, R&... r) {
    f("att", r.att...);
    f("Color", r.Color...);
    f("x1", r.x1...);
    f("y1", r.y1...);
    f("x2", r.x2...);
    f("y2", r.y2...);
}

template <class F, class... R>
requires RecordsOf<TJwwEntSld3, R...>
constexpr void VisitFields(F&& f, R&... r) {
    f("att", r.att...);
    f("Color", r.Color...);
    f("x1", r.x1...);
    f("y1", r.y1...);
    f("x2", r.x2...);
    f("y2", r.y2...);
    f("x3", r.x3...);
    f("y3", r.y3...);
}

template <class F, class... R>
requires RecordsOf<TJwwEntSld4, R...>
constexpr void VisitFields(F&& f, R&... r) {
    f("att", r.att...);
    f("Color", r.Color...);
    f("x1", r.x1...);
    f("y1", r.y1...);
    f("x2", r.x2...);
    f("y2", r.y2...);
    f("x3", r.x3...);
    f("y3", r.y3...);
    f("x4", r.x4...);
    f("y4", r.y4...);
}

template <class F, class... R>
requires RecordsOf<TJwwEntSldC, R...>
constexpr void VisitFields(F&& f, R&... r) {
    f("att", r.att...);
    f("Color", r.Color...);
    f("cx", r.cx...);
    f("cy", r.cy...);
    f("cr", r.cr...);
    f("he", r.he...);
    f("ka", r.ka...);
    f("sa", r.sa...);
    f("da", r.da...);
    f("fl", r.fl...);
}

template <class F, class... R>
requires RecordsOf<TJwwEntSldD, R...>
constexpr void VisitFields(F&& f, R&... r) {
    f("att", r.att...);
    f("Color", r.Color...);
    f("cx", r.cx...);
    f("cy", r.cy...);
    f("cr", r.cr...);
    f("he", r.he...);
    f("ka", r.ka...);
    f("sa", r.sa...);
    f("da", r.da...);
    f("ri", r.ri...);
}

// The entries of the store's tables of index points and text styles.
template <class F, class... R>
requires RecordsOf<TJwwIndPoint, R...>
constexpr void VisitFields(F&& f, R&... r) {
    f("flg", r.flg...);
    f("x", r.x...);
    f("y", r.y...);
    f("sta", r.sta...);
}

template <class F, class... R>
requires RecordsOf<TJwwMojisyu, R...>
constexpr void VisitFields(F&& f, R&... r) {
    f("W", r.W...);
    f("H", r.H...);
    f("D", r.D...);
    f("C", r.C...);
}

// A type VisitFields lists the fields of: a member that f should go into
// rather than take as one value.
template <class T>
concept FieldRecord = requires(T& t) {
    VisitFields([](const char*, const auto&) {}, t);
};

}  // namespace jww
