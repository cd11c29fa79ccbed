// Shared ownership of bitmaps and views: a new object holds one reference, remember() adds
// one, forget() drops one and deletes the object with the last. Used on the user-interface
// thread only.
#pragma once

class CReferenceCounter
{
public:
    CReferenceCounter() = default;
    virtual ~CReferenceCounter() = default;
    CReferenceCounter(const CReferenceCounter&) = delete;
    CReferenceCounter& operator=(const CReferenceCounter&) = delete;

    void remember() { ++references; }
    void forget()
    {
        if (--references == 0) {
            delete this;
        }
    }
    int getNbReference() const { return references; }

private:
    int references = 1;
};
