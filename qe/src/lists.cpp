#include "qe.h"
void qeListBase::linkMakeHead() { next = prev = this; type = 0; }
void qeListBase::linkMakeNode(int nodeType) { next = prev = this; type = nodeType; }
void qeListBase::headAddLast(qeListBase*) {}
void qeListBase::linkUnlink() {}
qeListBase* qeListBase::headFirstUnlink() { return nullptr; }
