#ifndef FRAMEWORK_PV_ZOLVAR_ARRAYOFMIXINLIST_H
#define FRAMEWORK_PV_ZOLVAR_ARRAYOFMIXINLIST_H

#include <cstddef>
#include <cstdint>

// Intrusive doubly linked lists, one per index of a fixed array, whose elements
// are mix-in bases of the listed objects. An element is in at most one list at a
// time and knows the container that holds it, so destroying either side unlinks
// the other. No allocation: the links live in the element.
namespace ArrayOfMixinList {

template <class T>
class Element
{
public:
    /// Holds elements; remove() unlinks one (a no-op for an element it does
    /// not hold). Implementations decide the locking.
    class Container
    {
    public:
        virtual void remove(Element* element) = 0;
        virtual ~Container() = default;
    };

    /// N lists without locking. Callers serialise every use.
    template <std::size_t N>
    class ArrayOfLists : public Container
    {
    public:
        ArrayOfLists()
        {
            for (Element*& head : heads_)
                head = nullptr;
        }
        ArrayOfLists(ArrayOfLists const&) = delete;
        ArrayOfLists& operator=(ArrayOfLists const&) = delete;

        ~ArrayOfLists() override { clearAll(); }

        void remove(Element* element) override { unlink(element); }

        static constexpr std::size_t size() { return N; }

        Element* head(std::size_t index) const { return heads_[index]; }

        /// Puts an element that is in no list at the head of list index.
        void insertHead(std::size_t index, Element* element)
        {
            element->container_ = this;
            element->index_ = index;
            element->previous_ = nullptr;
            element->next_ = heads_[index];
            if (heads_[index] != nullptr)
                heads_[index]->previous_ = element;
            heads_[index] = element;
        }

    protected:
        void unlink(Element* element)
        {
            if (element->container_ != this)
                return;
            if (element->previous_ != nullptr)
                element->previous_->next_ = element->next_;
            else
                heads_[element->index_] = element->next_;
            if (element->next_ != nullptr)
                element->next_->previous_ = element->previous_;
            element->clearLinks();
        }

        /// Unlinks every element of every list.
        void clearAll()
        {
            for (Element*& head : heads_) {
                while (head != nullptr) {
                    Element* const next = head->next_;
                    head->clearLinks();
                    head = next;
                }
            }
        }

    private:
        Element* heads_[N];
    };

    Element() = default;
    Element(Element const&) = delete;
    Element& operator=(Element const&) = delete;

    /// Leaves the list it is in, through its container (which may lock).
    virtual ~Element() { leave(); }

    void leave()
    {
        if (container_ != nullptr)
            container_->remove(this);
    }

    bool listed() const { return container_ != nullptr; }
    Container* container() const { return container_; }
    Element* next() const { return next_; }
    Element* previous() const { return previous_; }
    std::uint64_t index() const { return index_; }

    T* object() { return static_cast<T*>(this); }

private:
    void clearLinks()
    {
        container_ = nullptr;
        next_ = nullptr;
        previous_ = nullptr;
    }

    Container* container_ = nullptr;
    Element* next_ = nullptr;
    Element* previous_ = nullptr;
    std::uint64_t index_ = 0;
};

}  // namespace ArrayOfMixinList

#endif
