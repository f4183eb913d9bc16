#pragma once
// Wrappers that carry a list or a map through JSON serialisation (nlohmann to_json / from_json).
// A map travels as two parallel lists, "keys" and "values".
#include <algorithm>
#include <map>
#include <vector>

#include "engine/core/json.h"

template <class... T>
struct Serialization;

/// A list, as {"target": [...]}.
template <class T>
struct Serialization<T> {
    std::vector<T> target;

    Serialization() = default;
    explicit Serialization(std::vector<T> list) : target(std::move(list)) {}
    const std::vector<T>& ToList() const { return target; }

    friend void to_json(eng::Json& j, const Serialization& s) { j = eng::Json{{"target", s.target}}; }
    friend void from_json(const eng::Json& j, Serialization& s) {
        s.target = j.value("target", std::vector<T>{});
    }
};

/// A map, as {"keys": [...], "values": [...]}.
template <class K, class V>
struct Serialization<K, V> {
    std::map<K, V> target;
    std::vector<K> keys;
    std::vector<V> values;

    Serialization() = default;
    explicit Serialization(std::map<K, V> map) : target(std::move(map)) {}
    const std::map<K, V>& ToDictionary() const { return target; }

    /// Fills the two lists from the map, in the map's order.
    void OnBeforeSerialize() {
        keys.clear();
        values.clear();
        for (const auto& [k, v] : target) {
            keys.push_back(k);
            values.push_back(v);
        }
    }
    /// Rebuilds the map from the first min(keys, values) pairs.
    void OnAfterDeserialize() {
        target.clear();
        const size_t n = std::min(keys.size(), values.size());
        for (size_t i = 0; i < n; ++i) target[keys[i]] = values[i];
    }

    friend void to_json(eng::Json& j, const Serialization& s) {
        Serialization copy = s;
        copy.OnBeforeSerialize();
        j = eng::Json{{"keys", copy.keys}, {"values", copy.values}};
    }
    friend void from_json(const eng::Json& j, Serialization& s) {
        s.keys = j.value("keys", std::vector<K>{});
        s.values = j.value("values", std::vector<V>{});
        s.OnAfterDeserialize();
    }
};
