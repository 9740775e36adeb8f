/*
 * Checks the ownership between a builder and the factory it holds: made on first request, reused
 * after that, made anew once the old one is destroyed, released when another is set, and destroyed
 * with the builder. The first test takes one builder through these steps in order, each starting
 * from the state the last one left.
 */
#include "cv/mapmodel/factorybuilder.h"

#include <gtest/gtest.h>

#include "base/render/objects/tyrnregistry.h"

namespace factorybuilder_test {

namespace {

class CountingBuilder : public TYRNFactoryBuilder {
 public:
  CountingBuilder() : TYRNFactoryBuilder(nullptr, "Builder") {}
  TYRNFactory* CreateFactory() override {
    ++made;
    return new TYRNFactory(this, "Factory");
  }
  // Tells a reused factory from a new one that happens to get the old one's address.
  int made = 0;
};

TEST(TYRNFactoryBuilder, KeepsOneFactoryAndReplacesOneDestroyedFromOutside) {
  TYRNOwned<CountingBuilder> builder(new CountingBuilder);
  TYRNFactory* first = builder->GetFactory();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(builder->GetFactory(), first);
  EXPECT_EQ(builder->made, 1);
  EXPECT_EQ(first->GetBuilder(), builder.get());

  // Setting the factory already held keeps it and its destroy callback.
  builder->SetFactory(first);
  first->DestroyNow();
  // GetFactoryRef looks without creating; GetFactory here would make a new factory and hide the
  // cleared pointer.
  EXPECT_EQ(builder->GetFactoryRef(), nullptr);

  TYRNFactory* second = builder->GetFactory();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(builder->made, 2);
  EXPECT_EQ(second->GetBuilder(), builder.get());

  // Another factory replaces it; the one released is destroyed at once.
  TYRNFactory* third = new TYRNFactory(nullptr, "Other");
  builder->SetFactory(third);
  EXPECT_FALSE(GetTYRNRegistry()->Verify(second, "TYRNFactory"));
  EXPECT_EQ(builder->GetFactory(), third);
  EXPECT_EQ(third->GetBuilder(), builder.get());

  // The builder going takes its factory with it.
  builder.reset();
  EXPECT_FALSE(GetTYRNRegistry()->Verify(third, "TYRNFactory"));
}

TEST(TYRNFactoryBuilder, AFactoryClassThatIsNotRegisteredGivesNone) {
  class UnboundBuilder : public TYRNFactoryBuilder {
   public:
    UnboundBuilder() : TYRNFactoryBuilder(nullptr, "Unbound") {}
    TYRNFactory* CreateFactory() override { return CreateRegisteredFactory("FCTRY_NotRegisteredUI"); }
  };
  TYRNOwned<UnboundBuilder> builder(new UnboundBuilder);
  EXPECT_EQ(builder->GetFactory(), nullptr);
}

}  // namespace

}  // namespace factorybuilder_test
