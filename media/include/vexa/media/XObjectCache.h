// A small cache of objects that are expensive to build, kept by what they cost to build: when the cache is
// full, a new entry replaces the most expensive one only if it cost no less; otherwise it is handed out
// without being kept. Not locked: one thread uses a cache at a time.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace vx {

// A cached value shared by reference count: it lives as long as its entry or any holder.
template <class T>
using IXManagedContainer = std::shared_ptr<T>;

// The bookkeeping of one entry. Times and costs are ticks of the cache's clock.
struct TXCacheAlgorithm {
    uint32_t UseCount = 0;
    // How often UseCount ran over its maximum and started again at 0.
    uint32_t OverflowCount = 0;
    int64_t LastUse = 0;
    int64_t Cost = 0;

    void Use(int64_t now) {
        if (UseCount == std::numeric_limits<uint32_t>::max()) {
            UseCount = 0;
            ++OverflowCount;
        } else {
            ++UseCount;
        }
        LastUse = now;
    }
};

// Orders bookkeeping records by build cost, cheapest first.
struct TXCacheLTEComparer {
    bool operator()(const TXCacheAlgorithm& a, const TXCacheAlgorithm& b) const { return a.Cost < b.Cost; }
};

// Orders entries for eviction by their records: the last one is the first to go.
struct TXCacheExpiryComparer {
    template <class Entry>
    bool operator()(const Entry& a, const Entry& b) const {
        return TXCacheLTEComparer()(a.Algorithm, b.Algorithm);
    }
};

// Nanoseconds of the steady clock.
inline int64_t SteadyTicks() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

template <class K, class V>
class TXObjectCache {
public:
    using Container = IXManagedContainer<V>;
    using Factory = std::function<Container(const K&)>;
    using Clock = std::function<int64_t()>;

    struct Entry {
        K Key;
        Container Value;
        TXCacheAlgorithm Algorithm;
    };

    static constexpr int kDefaultCapacity = 6;

    explicit TXObjectCache(Factory factory, int capacity = kDefaultCapacity, Clock clock = SteadyTicks)
        : m_factory(std::move(factory)), m_clock(std::move(clock)), m_capacity(capacity) {}

    // The value for Key: the cached one (counted as a use), or a new one from the factory, timed while it is
    // built. A null value from the factory is returned and not kept.
    Container Get(const K& key) {
        for (Entry& e : m_entries)
            if (e.Key == key) {
                e.Algorithm.Use(m_clock());
                return e.Value;
            }
        const int64_t start = m_clock();
        Container value = m_factory(key);
        const int64_t now = m_clock();
        if (!value) return value;
        Entry entry{key, value, TXCacheAlgorithm{1, 0, now, now - start}};
        if (m_capacity > 0 && Count() >= m_capacity) {
            SortForExpiry();
            if (m_entries.back().Algorithm.Cost < entry.Algorithm.Cost) return value;
            m_entries.pop_back();
        }
        m_entries.push_back(std::move(entry));
        return value;
    }

    int Capacity() const { return m_capacity; }
    // 0 or less: no limit. Lowering it below the number of entries drops the most expensive ones.
    void SetCapacity(int capacity) {
        m_capacity = capacity;
        if (m_capacity > 0 && Count() > m_capacity) {
            SortForExpiry();
            m_entries.resize(static_cast<size_t>(m_capacity));
        }
    }
    int Count() const { return static_cast<int>(m_entries.size()); }
    bool Contains(const K& key) const { return Find(key) != nullptr; }
    // The bookkeeping of Key's entry, or null.
    const TXCacheAlgorithm* Algorithm(const K& key) const {
        const Entry* e = Find(key);
        return e ? &e->Algorithm : nullptr;
    }
    void Clear() { m_entries.clear(); }

private:
    const Entry* Find(const K& key) const {
        for (const Entry& e : m_entries)
            if (e.Key == key) return &e;
        return nullptr;
    }
    void SortForExpiry() { std::stable_sort(m_entries.begin(), m_entries.end(), TXCacheExpiryComparer()); }

    Factory m_factory;
    Clock m_clock;
    int m_capacity;
    std::vector<Entry> m_entries;
};

}  // namespace vx
