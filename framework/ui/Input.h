#pragma once
// The user's input as the class library hands it to a form: which mouse
// button, which keys and buttons are held (the shift state), the pointer's
// shape over a control, and the events that carry them.
#include "framework/system/Win32.h"

#include <functional>

#include "framework/system/Classes.h"

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Shift state bits, in the order the class library numbers them.
using TShiftState = unsigned;
enum : TShiftState { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };

// The pointer's shape: the window's own, none, or one of the system's.
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crHandPoint = -21;

using TKeyEvent = std::function<void(TObject*, WORD&, TShiftState)>;
using TMouseEvent = std::function<void(TObject*, TMouseButton, TShiftState, int, int)>;
using TMouseMoveEvent = std::function<void(TObject*, TShiftState, int, int)>;
