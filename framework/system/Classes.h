#pragma once
// The root of the objects that raise events, and the plain event type.
//
// Fields in the class library: a private or protected data member starts
// with F (FWidth), and a public one, which forms read and write as a
// form's designed property, goes by its plain name (Align, Cursor, OnClick).
#include <functional>

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject*)>;
