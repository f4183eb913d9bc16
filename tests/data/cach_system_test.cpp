/*
 * Checks the pool registry: numbered and named registration, lookup, clearing, removal and the
 * refusal of a taken name. The tests hold their own pointers to pools, so they can still measure
 * one after the registry has let it go. Log output is captured per test, which lets a test assert
 * that an error was or was not reported.
 */
#include <gtest/gtest.h>

#include "data/cach_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "framework/cc_object.h"

namespace {

struct Item : CCStaticObject {
    std::shared_ptr<IReuseObject> CreateSibling() const override { return std::make_shared<Item>(); }
};

std::shared_ptr<CCPool> MakePool(int count = 2) {
    return std::make_shared<CCPool>(std::make_shared<Item>(), count);
}

// Counts idle and active objects together, so 0 means the pool was released and 2 means a default
// MakePool is intact.
size_t Size(const CCPool& p) {
    return p.IdleCount() + p.ActiveCount();
}

class CachSystemTest : public ::testing::Test {
  protected:
    // The registry lasts one run of the engine: each test gets a fresh one.
    void SetUp() override {
        eng::Engine::InitForTests();
        eng::Log::SetQuiet(true);
        eng::Log::Capture(&lines);
    }
    // Capture was given a pointer to lines, so it has to stop before the fixture is destroyed.
    void TearDown() override {
        eng::Log::StopCapture();
        eng::Log::SetQuiet(false);
        eng::Engine::Shutdown();
    }
    std::vector<std::string> lines;
};

TEST_F(CachSystemTest, ClearReleasesEveryPoolNotMarkedPersistentAndNumbersKeepCounting) {
    auto a = MakePool(), b = MakePool(), graphic = MakePool();
    EXPECT_EQ(CachSystem::Add(a), 1);
    EXPECT_EQ(CachSystem::Add(std::make_shared<Item>(), 3), 2);
    EXPECT_EQ(CachSystem::Get(2)->IdleCount(), 3u);
    EXPECT_EQ(CachSystem::Add("GraphicPool", graphic), graphic);

    // Numbers 1 and 2 are taken by now; b joins only after this call, so it gets 3 and keeps its
    // two objects.
    CachSystem::Clear();
    EXPECT_EQ(Size(*a), 0u);  // released
    EXPECT_EQ(Size(*graphic), 0u);
    EXPECT_EQ(CachSystem::NamedCount(), 0u);
    EXPECT_EQ(CachSystem::UnNamedCount(), 0u);
    EXPECT_EQ(CachSystem::Add(b), 3);  // numbers are never reused
    EXPECT_EQ(Size(*b), 2u);
}

TEST_F(CachSystemTest, PersistentNamedPoolsSurviveEveryClear) {
    CachSystem::MarkAsPersistent("GraphicPool");  // before it is registered
    CachSystem::MarkAsPersistent("GraphicPool");
    auto kept = CachSystem::Add("GraphicPool", std::make_shared<Item>(), 2);
    auto dropped = CachSystem::Add("Other", MakePool());
    // Repeated clears show that the persistent mark is not used up by the first one.
    for (int i = 0; i < 3; ++i) CachSystem::Clear();
    EXPECT_EQ(CachSystem::Get("GraphicPool"), kept);
    EXPECT_EQ(Size(*kept), 2u);
    EXPECT_EQ(CachSystem::Get("Other"), nullptr);
    EXPECT_EQ(Size(*dropped), 0u);

    CachSystem::Remove("GraphicPool");  // an explicit removal still releases it
    EXPECT_EQ(Size(*kept), 0u);
    EXPECT_EQ(CachSystem::NamedCount(), 0u);
}

TEST_F(CachSystemTest, ASecondPoolUnderATakenNameIsRefused) {
    auto first = MakePool(), second = MakePool();
    CachSystem::Add("GraphicPool", first);
    // Drops earlier output so that the count of one below covers the refused Add alone.
    lines.clear();
    EXPECT_EQ(CachSystem::Add("GraphicPool", second), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("QIRV-ERROR"), std::string::npos);
    EXPECT_EQ(CachSystem::Get("GraphicPool"), first);
    EXPECT_EQ(Size(*second), 2u);  // untouched
}

TEST_F(CachSystemTest, UnknownNamesAndNumbersAndAnEmptyRegistryAreNoOps) {
    CachSystem::Clear();
    CachSystem::Remove("nothing");
    CachSystem::Remove(42);
    EXPECT_EQ(CachSystem::NamedCount() + CachSystem::UnNamedCount(), 0u);
    // Getting 1 also shows that removing the unknown number 42 did not advance the counter.
    EXPECT_EQ(CachSystem::Add(MakePool()), 1);  // an empty Clear generated nothing
    // Lines containing "Awake" are tolerated; any other captured line fails the test.
    std::erase_if(lines, [](const std::string& l) { return l.find("Awake") != std::string::npos; });
    EXPECT_TRUE(lines.empty());
}

}  // namespace
