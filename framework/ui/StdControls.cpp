#include "framework/ui/StdControls.h"

void TLabel::CreateParams(TCreateParams& params)
{
    TChildControl::CreateParams(params);
    params.WindowClassName = L"STATIC";
    params.SystemClass = true;
    params.Style |= SS_LEFT;
}

void TCheckBox::CreateParams(TCreateParams& params)
{
    TChildControl::CreateParams(params);
    params.WindowClassName = L"BUTTON";
    params.SystemClass = true;
    params.Style |= BS_AUTOCHECKBOX | WS_TABSTOP;
}

void TCheckBox::CreateWnd()
{
    TChildControl::CreateWnd();
    (void)SendMessageW(FHandle, BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0); // always 0
}

void TCheckBox::SetChecked(bool checked)
{
    if (checked == FChecked) return;
    // The box shows the state before anyone hears of it.
    if (FHandle) (void)SendMessageW(FHandle, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    Changed(checked);
}

void TCheckBox::Changed(bool checked)
{
    FChecked = checked;
    if (OnClick) OnClick(this);
}

void TCheckBox::WndProc(TMessage& message)
{
    // The box has toggled itself (a click, the space bar) and tells its
    // parent; the parent hands the news back here.
    if (message.Msg == CN_COMMAND) {
        if (HIWORD(message.WParam) == BN_CLICKED) {
            const bool checked = SendMessageW(FHandle, BM_GETCHECK, 0, 0) == BST_CHECKED;
            if (checked != FChecked) Changed(checked);
        }
        return;
    }
    TChildControl::WndProc(message);
}
