// A tally: the entities of a store grouped by a key (TallyKey.h), each group
// with its count, the total length of its lines, circles and arcs and the
// total area of its filled solids (TallyMeasure.h).
//
// Every group is the set of its entities, the order-list indices kept with
// it: its count is the size of that set, and what a window highlights for
// the group is that set, so the two cannot differ. Which group an entity
// lands in is asked of EntryKey alone.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "count/TallyKey.h"
#include "gaibu/DynArray.h"
#include "gaibu/JwwGaibu.h"

namespace jww::tally {

struct TTallyGroup {
    TTallyKey key;  // its text empty: TTally::Key gives it whole
    uint32_t textAt = 0, textSize = 0;  // the key's text in the tally's own
    int32_t count = 0;
    // Whether some member has a length or an area at all, and the sums over
    // the members whose numbers are finite.
    bool hasLength = false;
    bool hasArea = false;
    double length = 0;
    double area = 0;
    int32_t first = 0;  // where its members begin in the tally's list
};

class TTally {
public:
    TTally() = default;
    // The tally of every entry of the order list, or of the entries of
    // `within` alone (order-list indices, ascending: an area's). The options
    // must be sound (TallyOptionsFault empty); otherwise the tally is empty.
    static TTally Build(const TJGdata& jg, const TTallyOptions& o,
                        const std::vector<int32_t>* within = nullptr);

    const TTallyOptions& Options() const { return options_; }
    // In the order of KeyLess.
    const std::vector<TTallyGroup>& Groups() const { return groups_; }
    // A group's key, its text viewing the tally's own (valid while the
    // tally lives), and its texts, one for each key of the options.
    TTallyKey Key(std::size_t group) const;
    std::vector<std::u16string> KeyTexts(std::size_t group) const;
    // The order-list indices of a group's entities, ascending.
    std::span<const int32_t> Members(std::size_t group) const;
    // The entities in some group.
    int32_t Entities() const { return entities_; }
    // Over every group.
    bool HasLength() const { return hasLength_; }
    bool HasArea() const { return hasArea_; }
    double Length() const { return length_; }
    double Area() const { return area_; }
    // Bytes held, for the benchmarks.
    std::size_t MemoryBytes() const;

private:
    TTallyOptions options_;
    std::vector<TTallyGroup> groups_;
    // Shared by copies: it never changes. The store's kind of array, whose
    // large ones are pages of their own.
    std::shared_ptr<const TDynArray<int32_t>> members_;
    int32_t entities_ = 0;
    std::u16string texts_;  // the groups' key texts, one after another
    bool hasLength_ = false, hasArea_ = false;
    double length_ = 0, area_ = 0;
};

}  // namespace jww::tally
