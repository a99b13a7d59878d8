// The field lists of include/gaibu/JwwFields.h against the records of
// JwwRecords.h, checked when the library is compiled: a record that gains a
// member its list lacks (or a list that names a member twice) stops the
// build here, rather than leaving the member out of every dump, every
// comparison of two stores and every test that goes through VisitFields.
//
// A record's members are counted as the number of initializers its
// aggregate initialization takes (a record inside a record, such as att,
// takes one); its list's members are counted by visiting a record, and they
// must be as many and each a different member.
#include <array>
#include <cstddef>
#include <utility>

#include "gaibu/JwwFields.h"

namespace {

// Converts to any member's type, so that T{TAny{}, ...} is well formed for
// up to as many initializers as T has members. Only ever named in an
// unevaluated requirement.
struct TAny {
    template <class U>
    constexpr operator U() const noexcept;
};

template <class T, std::size_t... I>
constexpr bool TakesInitializers(std::index_sequence<I...>) {
    return requires { T{(void(I), TAny{})...}; };
}

// The number of members of the aggregate T.
template <class T, std::size_t N = 0>
constexpr std::size_t MemberCount() {
    if constexpr (TakesInitializers<T>(std::make_index_sequence<N + 1>{}))
        return MemberCount<T, N + 1>();
    else
        return N;
}

// Whether T's list names exactly MemberCount<T>() members, no one twice.
template <class T>
constexpr bool ListIsWhole() {
    constexpr std::size_t kMembers = MemberCount<T>();
    T record{};
    std::array<const void*, kMembers + 1> seen{};
    std::size_t listed = 0;
    bool distinct = true;
    jww::VisitFields(
        [&](const char*, const auto& member) {
            const void* at = &member;
            for (std::size_t i = 0; i < listed && i < seen.size(); ++i)
                if (seen[i] == at) distinct = false;
            if (listed < seen.size()) seen[listed] = at;
            ++listed;
        },
        record);
    return distinct && listed == kMembers;
}

// clang before 15 cannot evaluate libstdc++'s std::u16string in a constant
// expression (the fuzz build's compiler here); GCC, which builds every other
// build, checks every record.
#if !defined(__clang__) || __clang_major__ >= 15
static_assert(ListIsWhole<TJwwEntAttr>(), "TJwwEntAttr: a member is missing from its list");
static_assert(ListIsWhole<TJwwEntLine>(), "TJwwEntLine: a member is missing from its list");
static_assert(ListIsWhole<TJwwEntCircle>(), "TJwwEntCircle: a member is missing from its list");
static_assert(ListIsWhole<TJwwEntArc>(), "TJwwEntArc: a member is missing from its list");
static_assert(ListIsWhole<TJwwEntText>(), "TJwwEntText: a member is missing from its list");
static_assert(ListIsWhole<TJwwEntPnt>(), "TJwwEntPnt: a member is missing from its list");
static_assert(ListIsWhole<TJwwEntMark>(), "TJwwEntMark: a member is missing from its list");
static_assert(ListIsWhole<TJwwEntDim>(), "TJwwEntDim: a member is missing from its list");
static_assert(ListIsWhole<TJwwEntBlk>(), "TJwwEntBlk: a member is missing from its list");
static_assert(ListIsWhole<TJwwEntSld2>(), "TJwwEntSld2: a member is missing from its list");
static_assert(ListIsWhole<TJwwEntSld3>(), "TJwwEntSld3: a member is missing from its list");
static_assert(ListIsWhole<TJwwEntSld4>(), "TJwwEntSld4: a member is missing from its list");
static_assert(ListIsWhole<TJwwEntSldC>(), "TJwwEntSldC: a member is missing from its list");
static_assert(ListIsWhole<TJwwEntSldD>(), "TJwwEntSldD: a member is missing from its list");
static_assert(ListIsWhole<TJwwIndPoint>(), "TJwwIndPoint: a member is missing from its list");
static_assert(ListIsWhole<TJwwMojisyu>(), "TJwwMojisyu: a member is missing from its list");
#endif

}  // namespace
