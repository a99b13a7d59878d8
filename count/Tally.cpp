#include "count/Tally.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>

#include "count/TallyMeasure.h"
#include "count/TallyParts.h"
#include "count/TallyRecords.h"

namespace jww::tally {

namespace {

// A long list is grouped on several processors in two steps: every entry's
// key hashed, part by part; then each of a fixed number of shards (by the
// hash's top bits) groups its own entries in the order of the list. A
// group lives in one shard, and its sums are formed in the list's order by
// one thread, so a tally is the same whatever number of processors formed
// it. A short list is one shard, on the calling thread.
constexpr int32_t kShardBits = 4;
constexpr int32_t kShards = 1 << kShardBits;
constexpr int32_t kPartEntries = 1 << 16;
constexpr int32_t kShortList = 1 << 15;

struct THasher {
    std::size_t operator()(const TTallyKey& k) const { return KeyHash(k); }
};

struct TShardGroup {
    TTallyKey key;      // its text views `text`
    std::u16string text;
    int32_t count = 0;
    bool hasLength = false, hasArea = false;
    double length = 0, area = 0;
};

struct TShard {
    std::deque<TShardGroup> groups;  // stable: the keys view their texts
    std::unordered_map<TTallyKey, uint32_t, THasher> index;
};

uint64_t EntryHash(const TTallyKey& key) {
    // The lowest bit set marks an entry in the tally; 0 one outside it.
    return static_cast<uint64_t>(KeyHash(key)) | 1u;
}

int32_t ShardOf(uint64_t hash) { return static_cast<int32_t>(hash >> (64 - kShardBits)); }

}  // namespace

TTally TTally::Build(const TJGdata& jg, const TTallyOptions& o, const std::vector<int32_t>* within) {
    TTally t;
    t.options_ = o;
    if (!TallyOptionsFault(o).empty()) return t;
    const int32_t listed = ListedEntries(jg);
    const auto entries =
        within ? static_cast<int32_t>(within->size()) : listed;
    auto entry = [&](int32_t k) { return within ? (*within)[static_cast<std::size_t>(k)] : k; };
    const int32_t shards = entries < kShortList ? 1 : kShards;
    const int32_t threads = shards == 1 ? 1 : UsefulThreads(kShards);

    std::vector<uint64_t> hashes;
    if (shards > 1) {
        hashes.resize(static_cast<std::size_t>(entries));
        const int32_t parts = (entries + kPartEntries - 1) / kPartEntries;
        RunParts(parts, threads, [&](int32_t p) {
            std::u16string scratch;
            TTallyKey key;
            const int32_t to = std::min(entries, (p + 1) * kPartEntries);
            for (int32_t k = p * kPartEntries; k < to; ++k)
                hashes[static_cast<std::size_t>(k)] =
                    EntryKey(jg, entry(k), o, key, scratch) ? EntryHash(key) : 0;
        });
    }

    constexpr uint32_t kNone = UINT32_MAX;
    std::vector<uint32_t> groupOf(static_cast<std::size_t>(entries), kNone);
    std::vector<TShard> shard(static_cast<std::size_t>(shards));
    RunParts(shards, threads, [&](int32_t s) {
        TShard& sh = shard[static_cast<std::size_t>(s)];
        std::u16string scratch;
        TTallyKey key;
        const TTallyKey* last = nullptr;  // consecutive entries often share a key
        uint32_t lastId = 0;
        for (int32_t k = 0; k < entries; ++k) {
            if (shards > 1) {
                const uint64_t h = hashes[static_cast<std::size_t>(k)];
                if (h == 0 || ShardOf(h) != s) continue;
            }
            const int32_t m = entry(k);
            if (!EntryKey(jg, m, o, key, scratch)) continue;
            uint32_t id = lastId;
            if (last == nullptr || !(*last == key)) {
                const auto found = sh.index.find(key);
                if (found != sh.index.end()) {
                    id = found->second;
                } else {
                    id = static_cast<uint32_t>(sh.groups.size());
                    TShardGroup& g = sh.groups.emplace_back();
                    g.text.assign(key.text);
                    g.key = key;
                    g.key.text = g.text;
                    sh.index.emplace(g.key, id);
                }
                last = &sh.groups[id].key;
                lastId = id;
            }
            groupOf[static_cast<std::size_t>(k)] = id;
            TShardGroup& g = sh.groups[id];
            ++g.count;
            const TMeasure me = MeasureEntry(jg, m);
            if (me.hasLength) {
                g.hasLength = true;
                if (std::isfinite(me.length)) g.length += me.length;
            }
            if (me.hasArea) {
                g.hasArea = true;
                if (std::isfinite(me.area)) g.area += me.area;
            }
        }
        sh.index = {};  // no longer needed; its memory goes back now
    });

    // The groups of every shard in the order of their keys.
    struct TRef {
        uint32_t shard, local;
    };
    std::vector<TRef> refs;
    std::vector<std::vector<uint32_t>> rank(static_cast<std::size_t>(shards));
    for (int32_t s = 0; s < shards; ++s) {
        const auto n = static_cast<uint32_t>(shard[static_cast<std::size_t>(s)].groups.size());
        rank[static_cast<std::size_t>(s)].resize(n);
        for (uint32_t i = 0; i < n; ++i) refs.push_back({static_cast<uint32_t>(s), i});
    }
    auto groupAt = [&](const TRef& r) -> const TShardGroup& { return shard[r.shard].groups[r.local]; };
    std::sort(refs.begin(), refs.end(), [&](const TRef& x, const TRef& y) {
        return KeyLess(groupAt(x).key, groupAt(y).key, o);
    });
    t.groups_.resize(refs.size());
    std::size_t textSize = 0;
    for (const TRef& r : refs) textSize += groupAt(r).text.size();
    t.texts_.reserve(textSize);
    int32_t first = 0;
    for (std::size_t i = 0; i < refs.size(); ++i) {
        const TShardGroup& g = groupAt(refs[i]);
        rank[refs[i].shard][refs[i].local] = static_cast<uint32_t>(i);
        TTallyGroup& out = t.groups_[i];
        out.key = g.key;
        out.key.text = {};
        out.textAt = static_cast<uint32_t>(t.texts_.size());
        out.textSize = static_cast<uint32_t>(g.text.size());
        t.texts_ += g.text;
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
    shard.clear();

    // Every entity into its group's place, in the order of the list.
    t.members_.resize(static_cast<std::size_t>(first));
    std::vector<int32_t> cursor(t.groups_.size());
    for (std::size_t i = 0; i < t.groups_.size(); ++i) cursor[i] = t.groups_[i].first;
    for (int32_t k = 0; k < entries; ++k) {
        const uint32_t local = groupOf[static_cast<std::size_t>(k)];
        if (local == kNone) continue;
        const int32_t s = shards > 1 ? ShardOf(hashes[static_cast<std::size_t>(k)]) : 0;
        const uint32_t g = rank[static_cast<std::size_t>(s)][local];
        t.members_[static_cast<std::size_t>(cursor[g]++)] = entry(k);
    }
    return t;
}

std::span<const int32_t> TTally::Members(std::size_t group) const {
    if (group >= groups_.size()) return {};
    const TTallyGroup& g = groups_[group];
    return {members_.data() + g.first, static_cast<std::size_t>(g.count)};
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
    return sizeof(*this) + members_.capacity() * sizeof(int32_t) +
           groups_.capacity() * sizeof(TTallyGroup) + (texts_.capacity() + 1) * sizeof(char16_t);
}

}  // namespace jww::tally
