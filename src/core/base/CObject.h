#pragma once

// Root of every object held in a CVector. Objects are deleted through the
// virtual destructor by the lists that own them.
class CObject {
public:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
    virtual ~CObject() = default;
};
