// Persistent objects that build their user interface through a separate
// factory object. The builder holds the data and is serialized; the factory
// knows how to turn that data into toolkit elements and can be replaced or
// dropped without touching the data.
#pragma once

#include "base/render/objects/tyrnundo.h"
#include "platform/export/zyqapi.h"

class TYRNFactory;

class ZYQ_API TYRNFactoryBuilder : public TYRNUndo {
 public:
  TYRNFactoryBuilder(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "TYRNFactoryBuilder"; }
  void DestroyRespond() override;

  // A new factory bound to this builder, or null when none can be made.
  virtual TYRNFactory* CreateFactory() = 0;

  // The factory held, made through CreateFactory when there is none.
  TYRNFactory* GetFactory();
  // Releases the factory held (unless it is this one) and keeps the new
  // one, following its destruction so that a factory destroyed elsewhere
  // is made again at the next GetFactory.
  void SetFactory(TYRNFactory* factory);
  // Stops following the factory and destroys it at once.
  void ReleaseFactory();
  TYRNFactory* GetFactoryRef() const { return factory; }

 protected:
  // A factory of the registered class, made through its create function
  // and bound to this builder; null while no such class is registered
  // (the user-interface side registers its factories later).
  TYRNFactory* CreateRegisteredFactory(const char* className);

 private:
  static void FactoryGoneCB(XOMEvent* event);

  TYRNFactory* factory = nullptr;
};

class ZYQ_API TYRNFactory : public TYRNObject {
 public:
  TYRNFactory(TYRNFactoryBuilder* builder, const char* name);
  const char* GetClassName() const override { return "TYRNFactory"; }
  void DestroyRespond() override;

  // Binds the factory to the builder through the builder's SetFactory.
  virtual void SetBuilder(TYRNFactoryBuilder* builder);
  virtual TYRNFactoryBuilder* GetBuilder() const { return builder; }

 private:
  friend class TYRNFactoryBuilder;
  TYRNFactoryBuilder* builder = nullptr;
};
