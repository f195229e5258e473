// Intrusive circular lists. A node off every list links to itself, so unlinking twice, or
// unlinking a node that was never added, changes nothing.
#include "qe.h"

void qeListBase::linkMakeHead() {
  next = prev = this;
  type = 0;
}

void qeListBase::linkMakeNode(int nodeType) {
  next = prev = this;
  type = nodeType;
}

void qeListBase::headAddLast(qeListBase* node) {
  if (!node || node == this) return;
  node->linkUnlink();  // a node on another list would otherwise corrupt both
  node->prev = prev;
  node->next = this;
  prev->next = node;
  prev = node;
}

void qeListBase::linkUnlink() {
  // Zero-filled storage (a node never made) has null links: treat it as off every list.
  if (next && prev && next != this) {
    prev->next = next;
    next->prev = prev;
  }
  next = prev = this;
}

qeListBase* qeListBase::headFirstUnlink() {
  if (!next || next == this) return nullptr;
  qeListBase* node = next;
  node->linkUnlink();
  return node;
}
