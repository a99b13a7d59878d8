#include "count/Tally.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <unordered_map>

#include "count/TallyMeasure.h"
#include "count/TallyParts.h"
#include "count/TallyRecords.h"

namespace jww::tally {

namespace {

// A list is grouped in parts of a fixed size, on several processors: each
// part groups its own entries, in the list's order, with sums of its own;
// the parts' groups are then joined in the order of the parts, and each
// part puts its entities into their places. The parts and the order of the
// sums do not depend on the number of processors, so a tally is the same on
// any machine.
constexpr int32_t kPartEntries = 1 << 16;

struct THasher {
    std::size_t operator()(const TTallyKey& k) const { return KeyHash(k); }
};

struct TPartGroup {
    TTallyKey key;  // its text views `text`
    std::u16string text;
    int32_t count = 0;
    bool hasLength = false, hasArea = false;
    double length = 0, area = 0;
    uint32_t global = 0;  // the tally's group, once joined
    int32_t cursor = 0;   // where its next entity goes in the tally's list
};

struct TPart {
    std::deque<TPartGroup> groups;  // stable: the keys view their texts
};

constexpr uint32_t kNone = UINT32_MAX;

// `local` receives each entry's group in the part, kNone for none.
void GroupPart(const TJGdata& jg, const TTallyOptions& o, const std::vector<int32_t>* within,
               int32_t from, int32_t to, TPart& part, uint32_t* local) {
    std::unordered_map<TTallyKey, uint32_t, THasher> index;
    std::u16string scratch;
    TTallyKey key;
    TMeasure me;
    const TTallyKey* last = nullptr;  // consecutive entries often share a key
    uint32_t lastId = 0;
    for (int32_t k = from; k < to; ++k) {
        const int32_t m = within ? (*within)[static_cast<std::size_t>(k)] : k;
        uint32_t& slot = local[k];
        if (!EntryKey(jg, m, o, key, scratch, &me)) {
            slot = kNone;
            continue;
        }
        uint32_t id = lastId;
        if (last == nullptr || !(*last == key)) {
            const auto found = index.find(key);
            if (found != index.end()) {
                id = found->second;
            } else {
                id = static_cast<uint32_t>(part.groups.size());
                TPartGroup& g = part.groups.emplace_back();
                g.text.assign(key.text);
                g.key = key;
                g.key.text = g.text;
                index.emplace(g.key, id);
            }
            last = &part.groups[id].key;
            lastId = id;
        }
        slot = id;
        TPartGroup& g = part.groups[id];
        ++g.count;
        if (me.hasLength) {
            g.hasLength = true;
            if (std::isfinite(me.length)) g.length += me.length;
        }
        if (me.hasArea) {
            g.hasArea = true;
            if (std::isfinite(me.area)) g.area += me.area;
        }
    }
}

}  // namespace

TTally TTally::Build(const TJGdata& jg, const TTallyOptions& o, const std::vector<int32_t>* within) {
    TTally t;
    t.options_ = o;
    if (!TallyOptionsFault(o).empty()) return t;
    const int32_t entries = within ? static_cast<int32_t>(within->size()) : ListedEntries(jg);
    const int32_t partCount = std::max(1, (entries + kPartEntries - 1) / kPartEntries);
    const int32_t threads = partCount == 1 ? 1 : UsefulThreads(partCount);
    std::vector<TPart> parts(static_cast<std::size_t>(partCount));
    auto partFrom = [&](int32_t p) { return std::min(entries, p * kPartEntries); };
    // The store's own arrays: fresh memory of a few megabytes in large
    // pages, which a fault at every 4 KB page would cost several times the
    // grouping itself.
    TDynArray<uint32_t> local;
    local.SetLength(static_cast<std::size_t>(entries));
    RunParts(partCount, threads, [&](int32_t p) {
        GroupPart(jg, o, within, partFrom(p), partFrom(p + 1), parts[static_cast<std::size_t>(p)],
                  local.data());
    });

    // The parts' groups joined, in the order of the parts: the sums of a
    // group are added in the list's order.
    struct TJoined {
        const TPartGroup* first;  // the key's first part's group, for its key and text
        int32_t count = 0;
        bool hasLength = false, hasArea = false;
        double length = 0, area = 0;
    };
    std::vector<TJoined> joined;
    {
        std::unordered_map<TTallyKey, uint32_t, THasher> index;
        for (TPart& part : parts) {
            for (TPartGroup& g : part.groups) {
                const auto [it, fresh] =
                    index.try_emplace(g.key, static_cast<uint32_t>(joined.size()));
                g.global = it->second;
                if (fresh) joined.push_back({&g});
                TJoined& into = joined[it->second];
                into.count += g.count;
                into.hasLength = into.hasLength || g.hasLength;
                into.hasArea = into.hasArea || g.hasArea;
                into.length += g.length;
                into.area += g.area;
            }
        }
    }
    // In the order of their keys.
    std::vector<uint32_t> order(joined.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
        return KeyLess(joined[x].first->key, joined[y].first->key, o);
    });
    std::vector<int32_t> start(joined.size());
    std::size_t textSize = 0;
    for (const TJoined& g : joined) textSize += g.first->text.size();
    t.texts_.reserve(textSize);
    t.groups_.resize(joined.size());
    int32_t first = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const TJoined& g = joined[order[i]];
        start[order[i]] = first;
        TTallyGroup& out = t.groups_[i];
        out.key = g.first->key;
        out.key.text = {};
        out.textAt = static_cast<uint32_t>(t.texts_.size());
        out.textSize = static_cast<uint32_t>(g.first->text.size());
        t.texts_ += g.first->text;
        out.count = g.count;
        out.hasLength = g.hasLength;
        out.hasArea = g.hasArea;
        out.length = g.length;
        out.area = g.area;
        out.first = first;
        first += g.count;
        t.hasLength_ = t.hasLength_ || g.hasLength;
        t.hasArea_ = t.hasArea_ || g.hasArea;
        t.length_ += g.length;
        t.area_ += g.area;
    }
    // Where each part's entities of each group go: after those of the
    // parts before it.
    for (TPart& part : parts) {
        for (TPartGroup& g : part.groups) {
            g.cursor = start[g.global];
            start[g.global] += g.count;
        }
    }
    auto members = std::make_shared<TDynArray<int32_t>>();
    members->SetLength(static_cast<std::size_t>(first));
    int32_t* const out = members->data();
    t.members_ = std::move(members);
    t.entities_ = first;
    RunParts(partCount, threads, [&](int32_t p) {
        TPart& part = parts[static_cast<std::size_t>(p)];
        const int32_t from = partFrom(p), to = partFrom(p + 1);
        for (int32_t k = from; k < to; ++k) {
            const uint32_t id = local[static_cast<std::size_t>(k)];
            if (id == kNone) continue;
            out[static_cast<std::size_t>(part.groups[id].cursor++)] =
                within ? (*within)[static_cast<std::size_t>(k)] : k;
        }
    });
    return t;
}

std::span<const int32_t> TTally::Members(std::size_t group) const {
    if (group >= groups_.size()) return {};
    const TTallyGroup& g = groups_[group];
    return {members_->data() + g.first, static_cast<std::size_t>(g.count)};
}

TTallyKey TTally::Key(std::size_t group) const {
    if (group >= groups_.size()) return {};
    const TTallyGroup& g = groups_[group];
    TTallyKey k = g.key;
    k.text = std::u16string_view(texts_).substr(g.textAt, g.textSize);
    return k;
}

std::vector<std::u16string> TTally::KeyTexts(std::size_t group) const {
    return jww::tally::KeyTexts(Key(group), options_);
}

std::size_t TTally::MemoryBytes() const {
    return sizeof(*this) + static_cast<std::size_t>(entities_) * sizeof(int32_t) +
           groups_.capacity() * sizeof(TTallyGroup) + (texts_.capacity() + 1) * sizeof(char16_t);
}

}  // namespace jww::tally
