/*
 * Out-of-line parts of the rectangle helper and the pointer array; the array's index-taking
 * methods check bounds and answer a bad index with null or false instead of touching the vector.
 */
#include "platform/dui/core/UIDefs.h"

#include <utility>

namespace DuiLib {

// Grows edge by edge to cover rc, even an empty one: {0,0,10,10} joined with {5,5,5,20} gives
// {0,0,10,20}.
void CDuiRect::Join(const RECT& rc) {
    if (rc.left < left)
        left = rc.left;
    if (rc.top < top)
        top = rc.top;
    if (rc.right > right)
        right = rc.right;
    if (rc.bottom > bottom)
        bottom = rc.bottom;
}

void CDuiRect::Normalize() {
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

LPVOID CStdPtrArray::GetAt(int index) const {
    if (index < 0 || index >= GetSize())
        return nullptr;
    return items_[static_cast<std::size_t>(index)];
}
int CStdPtrArray::Find(LPVOID item) const {
    for (int i = 0; i < GetSize(); ++i)
        if (items_[static_cast<std::size_t>(i)] == item)
            return i;
    return -1;
}
bool CStdPtrArray::Add(LPVOID item) {
    items_.push_back(item);
    return true;
}
bool CStdPtrArray::InsertAt(int index, LPVOID item) {
    // Unlike the other checks, this one allows an index equal to the size, which appends.
    if (index < 0 || index > GetSize())
        return false;
    items_.insert(items_.begin() + index, item);
    return true;
}
bool CStdPtrArray::SetAt(int index, LPVOID item) {
    if (index < 0 || index >= GetSize())
        return false;
    items_[static_cast<std::size_t>(index)] = item;
    return true;
}
bool CStdPtrArray::Remove(int index) {
    if (index < 0 || index >= GetSize())
        return false;
    items_.erase(items_.begin() + index);
    return true;
}

} // namespace DuiLib
