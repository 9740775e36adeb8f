// The builder's hold on its factory and the factory's on its builder, each let go when the other is
// destroyed, and the making of a factory registered by class name.
#include "cv/mapmodel/factorybuilder.h"

#include "base/render/objects/tyrnregistry.h"

TYRNFactoryBuilder::TYRNFactoryBuilder(TYRNObject* parent, const char* name) : TYRNUndo(parent, name) {
  mcRegisterTYRNClass("TYRNFactoryBuilder", "TYRNUndo", nullptr);
}

void TYRNFactoryBuilder::DestroyRespond() {
  ReleaseFactory();
  TYRNUndo::DestroyRespond();
}

TYRNFactory* TYRNFactoryBuilder::GetFactory() {
  if (!factory) SetFactory(CreateFactory());
  return factory;
}

// The former factory is let go before the new one is taken, and null simply leaves the builder
// without one. The destroy callback carries this builder as its target, which is how
// ReleaseFactory and FactoryGoneCB later remove it.
void TYRNFactoryBuilder::SetFactory(TYRNFactory* newFactory) {
  if (newFactory == factory) return;
  ReleaseFactory();
  factory = newFactory;
  if (!factory) return;
  factory->builder = this;
  factory->AddCallback(WObjectDestroyEvent::Code, FactoryGoneCB, EvImmediate, this, nullptr);
}

void TYRNFactoryBuilder::ReleaseFactory() {
  if (!factory) return;
  TYRNFactory* going = factory;
  // The callback goes and the field is cleared before DestroyNow, so the destruction neither calls
  // FactoryGoneCB nor finds the factory still held.
  going->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  factory = nullptr;
  going->DestroyNow();
}

void TYRNFactoryBuilder::FactoryGoneCB(XOMEvent* event) {
  auto* builder = static_cast<TYRNFactoryBuilder*>(event->GetTarget());
  if (!builder || !builder->factory) return;
  builder->factory->RemoveCallback(-1, nullptr, EvAny, builder, nullptr);
  builder->factory = nullptr;
}

TYRNFactory* TYRNFactoryBuilder::CreateRegisteredFactory(const char* className) {
  TYRNCreateFunc create = GetTYRNRegistry()->GetCreateFunc(className);
  if (!create) return nullptr;
  TYRNObject* made = create(nullptr, className, nullptr);
  if (!made) return nullptr;
  if (!made->Verify("TYRNFactory")) {
    made->DestroyNow();
    return nullptr;
  }
  auto* madeFactory = static_cast<TYRNFactory*>(made);
  // The base SetBuilder already ends in this builder's SetFactory, so when GetFactory hands the
  // same factory to SetFactory again, the equal pointers make it return at once.
  madeFactory->SetBuilder(this);
  return madeFactory;
}

TYRNFactory::TYRNFactory(TYRNFactoryBuilder* builderOf, const char* name) : TYRNObject(nullptr, name) {
  mcRegisterTYRNClass("TYRNFactory", "TYRNObject", nullptr);
  // During construction this call runs TYRNFactory's own SetBuilder, not an override in a derived
  // class.
  if (builderOf) SetBuilder(builderOf);
}

void TYRNFactory::SetBuilder(TYRNFactoryBuilder* builderOf) {
  if (builderOf) builderOf->SetFactory(this);
}

void TYRNFactory::DestroyRespond() {
  builder = nullptr;
  TYRNObject::DestroyRespond();
}
