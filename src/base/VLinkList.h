#pragma once

// The support model's linked lists (outline loops, wall base lines) are circular and
// doubly linked; this is their node. It carries a pointer to its item and never owns
// it: deleting a node leaves the item alone. Kinds of node derive from it, so the
// destructor is virtual.
namespace BaseType {

template <typename T>
class VLinkList
{
public:
    VLinkList() = default;
    explicit VLinkList(T *item) : m_item(item) {}
    virtual ~VLinkList() = default;
    VLinkList(const VLinkList &) = delete;
    VLinkList &operator=(const VLinkList &) = delete;

    T *item() const { return m_item; }
    void setItem(T *item) { m_item = item; }
    VLinkList *next() const { return m_next; }
    void setNext(VLinkList *next) { m_next = next; }
    VLinkList *previous() const { return m_previous; }
    void setPrevious(VLinkList *previous) { m_previous = previous; }

private:
    T *m_item = nullptr;
    VLinkList *m_next = nullptr;
    VLinkList *m_previous = nullptr;
};

// Deletes every node reached from start along next until the walk comes back to start
// or runs out; the items stay.
template <typename T>
void deleteRing(VLinkList<T> *start)
{
    VLinkList<T> *node = start;
    while (node) {
        VLinkList<T> *next = node->next();
        delete node;
        node = next == start ? nullptr : next;
    }
}

} // namespace BaseType
