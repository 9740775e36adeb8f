// Move-to-front search over the per-file record lists that drivers keep.
#pragma once

// Each record type begins with `next` and then `handle`. When the list
// holds a record of the handle, that record is moved to the front and 1 is
// answered; otherwise the list is left as it was and 0 is answered. The
// move keeps the handle in use at the head, so repeated calls about the
// same file find it at once.
template <class Record>
int Promote(const void* handle, Record** head) {
  Record* prev = nullptr;
  for (Record* r = *head; r; prev = r, r = r->next) {
    if (r->handle != handle) continue;
    if (prev) {
      prev->next = r->next;
      r->next = *head;
      *head = r;
    }
    return 1;
  }
  return 0;
}
