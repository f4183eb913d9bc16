#pragma once
// MsgSystem: the message bus (Observer). Handlers are registered under a text key and run at
// once, in registration order, when the key is dispatched. Keys are case-sensitive; most are
// enum keys (the value's declared name, "UPDATE_COIN"), which the enum overloads build.
//
//   MsgSystem::Add(CCConfig::MsgKey::UPDATE_COIN, Callback::Of<&ShopUI::OnCoin>(this));
//   MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_COIN);
//
// A dispatch runs the list as it was when the dispatch began: handlers added or removed meanwhile
// count from the next dispatch. A handler that throws ends the dispatch; nothing is caught.
// Misuse (removing from an unknown key) is logged at error level and otherwise ignored.
#include <string>
#include <vector>

#include "framework/callback.h"
#include "framework/cs_extensions.h"

class MsgSystem {
  public:
    /// Appends `handler` under `eventType`; the same handler may be added twice (runs twice).
    static void Add(const std::string& eventType, const Callback& handler);
    /// Removes the last registration equal to `handler`; the key goes when its list empties.
    static void Remove(const std::string& eventType, const Callback& handler);
    /// Calls every handler of `eventType` with `arg`; a key nobody listens to is silent.
    static void Dispatch(const std::string& eventType, const Args& arg = {});

    template <NamedEnum E>
    static void Add(E key, const Callback& handler) {
        Add(CSExtensions::EnumToString(key), handler);
    }
    template <NamedEnum E>
    static void Remove(E key, const Callback& handler) {
        Remove(CSExtensions::EnumToString(key), handler);
    }
    template <NamedEnum E>
    static void Dispatch(E key, const Args& arg = {}) {
        Dispatch(CSExtensions::EnumToString(key), arg);
    }

    /// Keeps `eventType` (with its handlers) through Clear.
    static void MarkAsPersistent(const std::string& eventType);
    /// Drops every key not marked persistent.
    static void Clear();
    /// Logs the table, one line per key.
    static void PrintEventTable();
    /// Nothing to do: the table exists from first use.
    static void Init();

    /// Number of registrations under `eventType` (0 when the key is absent).
    static size_t ListenerCount(const std::string& eventType);
    static bool HasKey(const std::string& eventType);
};
