/*
 * Checks how callbacks compare, call their targets, skip dead ones and chain into lists, and how
 * boxed arguments are read back. Tests bind a method, free function or lambda, call it with an
 * Args list and read a counter or string to see what ran. The free-function and Listener counters
 * are static and never reset, so their exact expected values need those targets to be called
 * nowhere else. Tests with nodes use the engine fixture and run a frame after Destroy before they
 * expect the target to be gone.
 */
#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "framework/callback.h"
#include "fw_support.h"

namespace {

struct Counter {
    int hits = 0;
    void Hit(const Args&) { ++hits; }
    void Other(const Args&) { hits += 100; }
    int Twice(const Args& a) { return 2 * ArgInt(a, 0); }
};

int g_freeHits = 0;
void FreeHit(const Args&) {
    ++g_freeHits;
}
void FreeOther(const Args&) {}

TEST(CallbackTest, EqualityIsTargetPlusRoutine) {
    Counter a, b;
    auto hitA = Callback::Of<&Counter::Hit>(&a);
    // The two lambdas have the same body but are separate objects, so they must differ, while a
    // copy keeps the identity of its source.
    Callback lambda([](const Args&) {});
    Callback sameBody([](const Args&) {});
    Callback lambdaCopy = lambda;

    struct Case {
        Callback x, y;
        bool equal;
        const char* what;
    };
    const Case cases[] = {
        {hitA, Callback::Of<&Counter::Hit>(&a), true, "same method, same target"},
        {hitA, Callback::Of<&Counter::Other>(&a), false, "other method"},
        {hitA, Callback::Of<&Counter::Hit>(&b), false, "other target"},
        {Callback::Of<&FreeHit>(), Callback::Of<&FreeHit>(), true, "same free routine"},
        {Callback::Of<&FreeHit>(), Callback::Of<&FreeOther>(), false, "other free routine"},
        {lambda, lambdaCopy, true, "a wrapped callable and its copy"},
        {lambda, sameBody, false, "two wrapped callables"},
        {Callback(), Callback(), true, "two empty callbacks"},
        {Callback(), hitA, false, "empty and bound"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.x == c.y, c.equal) << c.what;
}

TEST(CallbackTest, CallsReachTheirTargetAndEmptyCallbacksDoNothing) {
    Counter a;
    Callback::Of<&Counter::Hit> (&a)({});
    Callback::Of<&FreeHit>()({});
    Callback()({});
    EXPECT_EQ(a.hits, 1);
    EXPECT_EQ(g_freeHits, 1);

    EXPECT_EQ(CallbackR<int>::Of<&Counter::Twice>(&a)({21}), 42);
    EXPECT_EQ(CallbackR<int>([](const Args&) { return 7; })({}), 7);
    // With no routine to run, the result is a zero int rather than an error.
    EXPECT_EQ(CallbackR<int>()({}), 0);
}

TEST(CallbackTest, ExplicitLifeTokenSkipsAGoneTarget) {
    Counter a;
    auto token = std::make_shared<char>(0);
    auto cb = Callback::Of<&Counter::Hit>(&a, std::weak_ptr<char>(token));
    cb({});
    // Drops the only owner of the token. Counter a is still alive, so it is the token alone that
    // makes the callback expire and skip the second call.
    token.reset();
    EXPECT_TRUE(cb.Expired());
    cb({});
    EXPECT_EQ(a.hits, 1);
}

class Listener : public eng::Component {
  public:
    // Static, so the count can still be read after the component is destroyed.
    static inline int hits = 0;
    void OnPing(const Args&) { ++hits; }
};

using CallbackEngineTest = EngineTest;

TEST_F(CallbackEngineTest, ComponentTargetsAreWatchedAndSkippedOnceDestroyed) {
    eng::Node* n = eng::Node::Create("Listener");
    auto* l = n->AddComponent<Listener>();
    // No token or handle is passed here, yet this callback must expire too, because its target is
    // a component.
    auto cb = Callback::Of<&Listener::OnPing>(l);
    auto viaHandle = Callback::Of<&Listener::OnPing>(l, n->handle());
    cb({});
    viaHandle({});
    EXPECT_EQ(Listener::hits, 2);

    eng::Node::Destroy(n);
    eng::Engine::RunFrame();
    EXPECT_TRUE(cb.Expired());
    cb({});
    viaHandle({});
    EXPECT_EQ(Listener::hits, 2);
}

TEST(MulticastCallbackTest, CallsInOrderAndRemovesTheLastEqualEntry) {
    std::string order;
    Callback a([&](const Args&) { order += 'a'; });
    Callback b([&](const Args&) { order += 'b'; });
    MulticastCallback list;
    list.Add(a);
    list.Add(b);
    list.Add(a);
    list({});
    EXPECT_EQ(order, "aba");

    // Removing the last match turns a, b, a into a, b; removing the first would give "ba".
    EXPECT_TRUE(list.Remove(a));
    order.clear();
    // Wraps the whole list as a single callback that keeps the order.
    list.ToCallback()({});
    EXPECT_EQ(order, "ab");
    EXPECT_FALSE(list.Remove(Callback([](const Args&) {})));
}

TEST(ArgsTest, BoxedValuesConvertToTheRequestedType) {
    // The getters take an index into this list. A value that can't be converted, or an index past
    // the end, gives the fallback passed by the caller, or false for ArgBool without one.
    const Args args{5, int64_t{7}, 2.9, true, std::string("12"), "text", 0.5f, std::string("nope")};
    EXPECT_EQ(ArgInt(args, 0), 5);
    EXPECT_EQ(ArgInt(args, 1), 7);
    EXPECT_EQ(ArgInt(args, 2), 2);  // truncated
    EXPECT_EQ(ArgInt(args, 3), 1);
    EXPECT_EQ(ArgInt(args, 4), 12);
    EXPECT_EQ(ArgInt(args, 7, -1), -1);   // not a number
    EXPECT_EQ(ArgInt(args, 99, -1), -1);  // missing
    EXPECT_EQ(ArgInt64(args, 1), 7);
    EXPECT_TRUE(ArgBool(args, 3));
    EXPECT_TRUE(ArgBool(args, 0));
    EXPECT_FALSE(ArgBool(args, 99));
    EXPECT_FLOAT_EQ(ArgFloat(args, 2), 2.9f);
    EXPECT_FLOAT_EQ(ArgFloat(args, 4), 12.0f);
    EXPECT_EQ(ArgString(args, 5), "text");
    EXPECT_EQ(ArgString(args, 6), "0.5");
    EXPECT_EQ(ArgString(args, 3), "true");
    EXPECT_EQ(ArgString(args, 99, "none"), "none");
}

TEST_F(CallbackEngineTest, NodesTravelAsHandlesAndReadNullOnceDestroyed) {
    eng::Node* n = eng::Node::Create("Pop");
    // The list holds a handle, not a pointer, so the same Args can be read again after the node is
    // destroyed and then gives null. The int at index 1 is no node and also reads as null.
    const Args args{n->handle(), 3};
    EXPECT_EQ(ArgNode(args, 0), n);
    EXPECT_EQ(ArgNode(args, 1), nullptr);
    eng::Node::Destroy(n);
    eng::Engine::RunFrame();
    EXPECT_EQ(ArgNode(args, 0), nullptr);

    auto shared = std::make_shared<Counter>();
    // A shared pointer and a raw pointer to the same object must both unbox to the same address.
    const Args ptrs{shared, shared.get()};
    EXPECT_EQ(ArgPtr<Counter>(ptrs, 0), shared.get());
    EXPECT_EQ(ArgPtr<Counter>(ptrs, 1), shared.get());
    EXPECT_EQ(ArgPtr<Counter>(args, 1), nullptr);
}

}  // namespace
