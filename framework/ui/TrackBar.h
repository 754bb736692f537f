#pragma once
// A horizontal track bar of the common controls: a thumb on a channel, moved
// by the mouse, the arrow keys (LineSize) and Page Up / Page Down (PageSize).
#include "framework/system/Win32.h"

#include "framework/system/Classes.h"
#include "framework/ui/ChildControl.h"

enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };

class TTrackBar : public TChildControl {
public:
    explicit TTrackBar(TComponent* owner);

    // Design properties, read when the window is made.
    int Min = 0;
    int Max = 10;
    int LineSize = 1;
    int PageSize = 2;
    int Frequency = 1; // a tick mark every this many positions
    TTickMark TickMarks = tmBottomRight;

    // The thumb's place: the window's own once there is one, since whoever
    // holds the window can move the thumb without a notification.
    int Position() const;
    // Clamps into Min..Max; OnChange follows only when the position changes.
    void SetPosition(int position);
    // From code, only a change of position. From the user, every scroll
    // notification of the control, end of scroll included, changed or not.
    TNotifyEvent OnChange;

    void WndProc(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;

private:
    void Changed();

    int FPosition = 0;
};
