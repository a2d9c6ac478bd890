#pragma once
/*
 * Raising events: every event of the game is raised through SafeInvoke. An
 * event without subscribers is skipped; otherwise each subscriber runs in
 * subscription order with the given arguments. Subscriber exceptions are not
 * caught.
 */
#include <type_traits>

#include "engine/core/Event.h"

struct ActionExtentions {
  static void SafeInvoke(engine::Event<>& action) {
    if (action.HasSubscribers()) action.Invoke();
  }
  template <class P>
  static void SafeInvoke(engine::Event<P>& action, std::type_identity_t<P> p) {
    if (action.HasSubscribers()) action.Invoke(p);
  }
  template <class P1, class P2>
  static void SafeInvoke(engine::Event<P1, P2>& action, std::type_identity_t<P1> p1, std::type_identity_t<P2> p2) {
    if (action.HasSubscribers()) action.Invoke(p1, p2);
  }
};
