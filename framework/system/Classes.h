#pragma once
// The root of the objects that raise events, and the plain event type.
#include <functional>

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject*)>;
