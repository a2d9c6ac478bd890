#pragma once
/*
 * Data assets: shared, read-only records loaded by reference (settings, AI
 * configurations). A data asset file is
 *   {"type": "GameSettings", "fields": { ... }}
 * and the type must be registered with DataAssetRegistry::Register<T>(name).
 * They support run-time type tests (Ref<DataAsset>::As<T>()) and the
 * liveness test like every engine object.
 */
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace engine {

class DataAsset : public Object {
 public:
  ~DataAsset() override = default;
  const std::string& TypeName() const { return mTypeName; }
  template <class B> static void Reflect(B&) {}

 protected:
  DataAsset() = default;

 private:
  friend class AssetDatabase;
  std::string mTypeName;
};

void FormatValue(std::string& out, const DataAsset& a);

struct DataAssetType {
  std::string name;
  DataAsset* (*create)() = nullptr;
  void* (*self)(DataAsset*) = nullptr;
  FieldList fields;
};

class DataAssetRegistry {
 public:
  template <class T>
  static void Register(std::string name) {
    DataAssetType t;
    t.name = name;
    t.create = []() -> DataAsset* { return new T(); };
    t.self = [](DataAsset* a) -> void* { return static_cast<T*>(a); };
    FieldListBuilder<T> b(t.fields);
    T::Reflect(b);
    Types()[std::move(name)] = std::move(t);
  }
  static const DataAssetType* Find(std::string_view name) {
    auto it = Types().find(name);
    return it == Types().end() ? nullptr : &it->second;
  }

 private:
  static std::map<std::string, DataAssetType, std::less<>>& Types() {
    static std::map<std::string, DataAssetType, std::less<>> types;
    return types;
  }
};

}  // namespace engine
