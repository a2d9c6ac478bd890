/*
 * Keeps the table that resolves type names to descriptors, and derives a type's default name from
 * its RTTI.
 */
#include "engine/core/ComponentType.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

namespace detail {
std::string DemangledName(const std::type_info& info) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(info.name(), nullptr, nullptr, &status), std::free);
  std::string s = status == 0 && name ? name.get() : info.name();
  // Data files name types without namespaces.
  const auto colon = s.rfind("::");
  // Only the part after the last "::" is kept: "engine::Transform" becomes "Transform".
  return colon == std::string::npos ? s : s.substr(colon + 2);
}
}  // namespace detail

std::map<std::string, const ComponentType*, std::less<>>& TypeRegistry::Types() {
  // Built on the first call, so registering a type works even during static initialisation.
  static std::map<std::string, const ComponentType*, std::less<>> types;
  return types;
}

const ComponentType* TypeRegistry::Find(std::string_view name) {
  auto it = Types().find(name);
  return it == Types().end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::Names() {
  std::vector<std::string> names;
  for (const auto& [n, t] : Types()) names.push_back(n);
  return names;
}

}  // namespace engine
