// Walking the engine's intrusive lists: a head has type 0, and a walk runs from head.next until
// it meets a node of type 0.
#pragma once

#include <string>
#include <vector>

#include "qe.h"

namespace kit {

// The objects on a list, first to last.
template <class T>
std::vector<T*> listed(const qeListBase& head) {
  std::vector<T*> out;
  for (qeListBase* n = head.next; n->type != 0; n = n->next) out.push_back(static_cast<T*>(n));
  return out;
}

inline int listCount(const qeListBase& head) {
  return static_cast<int>(listed<qeListBase>(head).size());
}

// What is wrong with a list named what whose nodes all have the given type: a lost head type,
// a node the accept test refuses, a node of another type, a link that does not lead back, or
// no way back to the head. Empty when the list is sound; its nodes are then counted in count.
template <class Accept>
std::string listFault(const qeListBase& head, int type, const char* what, int* count,
                      Accept accept) {
  if (head.type != 0) return std::string(what) + " head lost its type";
  *count = 0;
  for (const qeListBase* node = head.next; node != &head; node = node->next) {
    if (!accept(node)) return std::string("dangling or foreign node on ") + what;
    if (node->type != type) return std::string("node of wrong type on ") + what;
    if (node->next->prev != node || node->prev->next != node)
      return std::string("broken back link on ") + what;
    if (++*count > 1000000) return std::string(what) + " does not come back to its head";
  }
  return "";
}

inline std::string listFault(const qeListBase& head, int type, const char* what, int* count) {
  return listFault(head, type, what, count, [](const qeListBase*) { return true; });
}

}  // namespace kit
