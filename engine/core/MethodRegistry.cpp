/*
 * Keeps one process-wide list of callable methods, where a repeated name and class overwrites in
 * place and lookup takes the first entry accepting the target.
 */
#include "engine/core/MethodRegistry.h"

namespace engine {
namespace {

std::vector<MethodEntry>& Entries() {
  static std::vector<MethodEntry> entries;
  return entries;
}

}  // namespace

void MethodRegistry::Store(MethodEntry entry) {
  // Registering twice (every test fixture registers its modules) replaces.
  for (MethodEntry& e : Entries()) {
    if (e.name == entry.name && std::string_view(e.className) == entry.className) {
      e = std::move(entry);
      return;
    }
  }
  Entries().push_back(std::move(entry));
}

// The returned pointer refers into the vector, so a later Store that grows it leaves it dangling.
const MethodEntry* MethodRegistry::Find(Object* target, std::string_view name) {
  if (!target) return nullptr;
  for (const MethodEntry& e : Entries())
    if (e.name == name && e.accepts(target)) return &e;
  return nullptr;
}

}  // namespace engine
