/*
 * Puts the common controls' track bar behind a child control. The design properties become window
 * styles and, once the window exists, messages to it. From then on the window holds the thumb's
 * place, and FPosition serves as the value while there is none. Code moves the thumb through
 * SetPosition, the user through CN_HSCROLL, and both paths end in Changed.
 */
#include "framework/ui/TrackBar.h"

#include <commctrl.h>

#include <algorithm>

#include "framework/system/Exceptions.h"

TTrackBar::TTrackBar(TComponent* owner) : TChildControl(owner)
{
    // The track bar class exists only once the common controls are asked for
    // it; a second call does nothing.
    INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_BAR_CLASSES};
    if (!InitCommonControlsEx(&classes)) throw Exception(L"The track bar control is not available");
}

void TTrackBar::CreateParams(TCreateParams& params)
{
    TChildControl::CreateParams(params);
    params.WindowClassName = TRACKBAR_CLASSW;
    params.SystemClass = true;
    params.Style |= WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS;
    switch (TickMarks) {
    case tmBottomRight:
        params.Style |= TBS_BOTTOM;
        break;
    case tmTopLeft:
        params.Style |= TBS_TOP;
        break;
    case tmBoth:
        params.Style |= TBS_BOTH;
        break;
    }
}

void TTrackBar::CreateWnd()
{
    // The window must exist before it takes messages, and the range goes in before the position,
    // which the control holds inside the range it has at that moment.
    TChildControl::CreateWnd();
    // These messages answer nothing worth checking.
    (void)SendMessageW(FHandle, TBM_SETRANGEMIN, FALSE, Min);
    (void)SendMessageW(FHandle, TBM_SETRANGEMAX, FALSE, Max);
    (void)SendMessageW(FHandle, TBM_SETLINESIZE, 0, LineSize);
    (void)SendMessageW(FHandle, TBM_SETPAGESIZE, 0, PageSize);
    (void)SendMessageW(FHandle, TBM_SETTICFREQ, Frequency, 0);
    (void)SendMessageW(FHandle, TBM_SETPOS, TRUE, FPosition);
}

int TTrackBar::Position() const
{
    if (!FHandle) return FPosition;
    return int(SendMessageW(FHandle, TBM_GETPOS, 0, 0));
}

void TTrackBar::SetPosition(int position)
{
    // std::clamp needs ordered bounds, so a Max below Min counts as Min: with Min 5 and Max 3 the
    // position is 5.
    position = std::clamp(position, Min, std::max(Min, Max));
    if (position == Position()) return;
    FPosition = position;
    // Moving the thumb from code sends no notification.
    if (FHandle) (void)SendMessageW(FHandle, TBM_SETPOS, TRUE, FPosition);
    Changed();
}

void TTrackBar::Changed()
{
    if (OnChange) OnChange(this);
}

void TTrackBar::WndProc(TMessage& message)
{
    if (message.Msg == CN_HSCROLL) {
        FPosition = Position();
        Changed();
        return;
    }
    TChildControl::WndProc(message);
}
